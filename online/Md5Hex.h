// Md5Hex: the digest that names a product's settings file.
#pragma once

#include <QString>

namespace arvelon::online {

// MD5 of the text taken one byte per UTF-16 code unit (code units above 127 become "?"), as
// 32 upper-case hexadecimal digits.
QString Md5Hex(const QString& text);

}  // namespace arvelon::online
