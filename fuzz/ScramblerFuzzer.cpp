// Fuzzes the scrambler: its round trip and the reading of arbitrary text as scrambled digits.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzCheck.h"
#include "online/Scrambler.h"

namespace {

using arvelon::fuzz::Check;
using arvelon::online::ScrambleToHex;
using arvelon::online::UnscrambleFromHex;

// Uses each input text twice: as plain text that must survive scrambling and unscrambling, and as
// supposed hex digits, which the unscrambler must read in whole pairs or answer with the empty
// text. No known digits are compared; the checks cover only form and how the two functions agree.
bool IsUpperHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

bool IsHexDigit(QChar c) {
    return IsUpperHexDigit(c) || (c >= u'a' && c <= u'f');
}

QString SwapAsciiCase(QString text) {
    for (QChar& c : text) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
            // Bit 0x20 is all that separates the cases of an ASCII letter: 'a' is 0x61, 'A' is
            // 0x41.
            c = QChar(c.unicode() ^ 0x20);
        }
    }
    return text;
}

void CheckRoundTrip(const QString& text) {
    const QString hex = ScrambleToHex(text);
    // Counts UTF-8 bytes, not QChars: "é" is one QChar but two bytes, so four digits.
    Check(hex.size() == 2 * text.toUtf8().size(), "two digits per UTF-8 byte");
    Check(std::all_of(hex.begin(), hex.end(), IsUpperHexDigit), "only upper-case digits");
    Check(UnscrambleFromHex(hex) == text, "unscrambling gives the text back");
    Check(UnscrambleFromHex(hex.toLower()) == text, "lower-case digits read alike");
}

void CheckUnscramble(const QString& hex) {
    const QString plain = UnscrambleFromHex(hex);
    // Of "4a7" only "4a" remains; a single character leaves no pair, and all_of then holds for the
    // empty text.
    const QString pairs = hex.left(hex.size() - hex.size() % 2);
    if (!std::all_of(pairs.begin(), pairs.end(), IsHexDigit)) {
        Check(plain.isEmpty(), "a pair that is not two hex digits gives the empty text");
    }
    Check(plain == UnscrambleFromHex(pairs), "an odd last character is ignored");
    Check(plain == UnscrambleFromHex(SwapAsciiCase(hex)), "the digits' case does not matter");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CheckRoundTrip(text);
    CheckUnscramble(text);
    return 0;
}
