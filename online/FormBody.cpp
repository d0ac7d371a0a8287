// application/x-www-form-urlencoded bodies, byte for byte.
#include "online/FormBody.h"

namespace arvelon::online {

namespace {

// Qt leaves "-._~" and the letters and digits as they are; the form keeps "*" too but escapes
// "~". The space passes here only to become "+": a "+" of the text itself is escaped by then.
void AppendEncoded(QByteArray& body, const QString& text) {
    body.append(text.toUtf8().toPercentEncoding("* ", "~").replace(' ', '+'));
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
