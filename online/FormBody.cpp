// application/x-www-form-urlencoded bodies, byte for byte.
#include "online/FormBody.h"

namespace arvelon::online {

namespace {

bool PassesUnchanged(char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

void AppendEncoded(QByteArray& body, const QString& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    for (const char byte : text.toUtf8()) {
        if (PassesUnchanged(byte)) {
            body.append(byte);
        } else if (byte == ' ') {
            body.append('+');
        } else {
            const auto value = static_cast<unsigned char>(byte);
            body.append('%').append(kHexDigits[value >> 4]).append(kHexDigits[value & 0x0F]);
        }
    }
}

}  // namespace

QByteArray EncodeFormBody(const QStringList& fields) {
    QByteArray body;
    for (const QString& field : fields) {
        // Every encoded field holds at least its "=", so a non-empty body means a field before.
        if (!body.isEmpty()) {
            body.append('&');
        }
        const qsizetype separator = field.indexOf(u'=');
        AppendEncoded(body, field.left(separator < 0 ? field.size() : separator));
        body.append('=');
        if (separator >= 0) {
            AppendEncoded(body, field.mid(separator + 1));
        }
    }
    return body;
}

}  // namespace arvelon::online
