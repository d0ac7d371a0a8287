// Reply bodies decoded by the charset parameter of their media type.
#include "online/ReplyText.h"

#include <QList>
#include <QStringDecoder>

namespace arvelon::online {

namespace {

QByteArray CharsetOf(const QByteArray& contentType) {
    const QList<QByteArray> parts = contentType.split(';');
    // Part 0 is the media type itself, so parameters start at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray parameter = parts[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") {
            continue;
        }
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // A lone quote both starts and ends the value; the size check keeps it from being stripped
        // as a pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
        }
        return value;
    }
    return {};
}

}  // namespace

QString ReplyText(const QByteArray& body, const QByteArray& contentType) {
    // Without a charset the name is empty, which matches no encoding, so the decoder is invalid
    // and UTF-8 takes over.
    QStringDecoder decoder(CharsetOf(contentType).constData());
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    // Malformed bytes become replacement characters; decoding does not throw.
    return decoder.decode(body);
}

}  // namespace arvelon::online
