// Scrambler: the reversible scrambling of the stored download address.
#pragma once

#include <QString>

namespace arvelon::online {

// The text's UTF-8 bytes, each XORed with the high byte of a running 16-bit key that the
// scrambled bytes feed, as upper-case hexadecimal digit pairs.
QString ScrambleToHex(const QString& text);

// The inverse of ScrambleToHex. Digits of either case; an odd last character is ignored; any
// pair that is not two hexadecimal digits gives the empty text.
QString UnscrambleFromHex(const QString& hex);

}  // namespace arvelon::online
