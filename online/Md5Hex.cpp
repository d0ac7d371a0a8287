// Md5Hex: byte rule and digest.
#include "online/Md5Hex.h"

#include <QCryptographicHash>

namespace arvelon::online {

QString Md5Hex(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar unit : text) {
        bytes.append(unit.unicode() <= 127 ? static_cast<char>(unit.unicode()) : '?');
    }
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())
        .toUpper();
}

}  // namespace arvelon::online
