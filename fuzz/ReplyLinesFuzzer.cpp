// Fuzzes the update reply's line splitting and the tag reading applied to each line.
//
// Input: the tag (up to a lone backslash, as FuzzedDataProvider reads strings), then the reply
// as UTF-8; the last byte decides whether the first line is also wrapped in the tag's marks.
#include <fuzzer/FuzzedDataProvider.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "online/ReplyLines.h"
#include "online/UpdateCheck.h"

namespace {

using arvelon::fuzz::Check;
using arvelon::online::SplitReplyLines;
using arvelon::online::TagValue;

QString FromUtf8(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Every break as a lone LF, and one break at the very end dropped.
QString LinesAsJoined(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    if (text.endsWith(u'\n')) {
        text.chop(1);
    }
    return text;
}

void CheckLines(const QString& reply, const QStringList& lines) {
    for (const QString& line : lines) {
        Check(!line.contains(u'\r') && !line.contains(u'\n'), "no line holds a break");
    }
    const QString joined = LinesAsJoined(reply);
    Check(lines.join(u'\n') == joined, "the lines joined by LF give the reply back");
    // The join cannot tell no line from one empty line; the count can.
    const qsizetype expectedCount = reply.isEmpty() ? 0 : joined.count(u'\n') + 1;
    Check(lines.size() == expectedCount, "one line per break, none after a final break");
}

QString AsciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z') {
            c = QChar(c.unicode() + (u'a' - u'A'));
        }
    }
    return text;
}

QString Wrapped(const QString& value, const QString& tag) {
    const QString lowerTag = AsciiLower(tag);
    return "<" + lowerTag + ">" + value + "</" + lowerTag + ">";
}

void CheckTagValue(const QString& line, const QString& tag) {
    const QString value = TagValue(line, tag);
    Check(value.isEmpty() || Wrapped(value, tag) == line,
          "a tag value is its line without the marks");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const QString tag = FromUtf8(provider.ConsumeRandomLengthString());
    const bool wrapFirstLine = provider.ConsumeBool();
    const QString reply = FromUtf8(provider.ConsumeRemainingBytesAsString());

    const QStringList lines = SplitReplyLines(reply);
    CheckLines(reply, lines);
    // The check reads tags from the first two lines only, and a line is as arbitrary as the next.
    for (const QString& line : lines.first(std::min<qsizetype>(lines.size(), 2))) {
        CheckTagValue(line, tag);
    }
    if (wrapFirstLine && !lines.isEmpty()) {
        const QString value = TagValue(Wrapped(lines.front(), tag), tag);
        Check(value == (tag.isEmpty() ? QString() : lines.front()),
              "a line wrapped in the tag's marks gives the line back");
    }
    return 0;
}
