// Line splitting of reply texts.
#include "online/ReplyLines.h"

namespace arvelon::online {

namespace {

bool IsBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

}  // namespace

QStringList SplitReplyLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!IsBreak(text[i])) {
            continue;
        }
        lines.append(text.mid(start, i - start));
        // Skipping the LF makes CR LF one break: "a\r\nb" gives "a" and "b" with no empty line
        // between.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
        start = i + 1;
    }
    // For "a\n" start is 2, the size, so nothing is added.
    if (start < text.size()) {
        lines.append(text.mid(start));
    }
    return lines;
}

}  // namespace arvelon::online
