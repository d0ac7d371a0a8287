// Scrambler: a 16-bit running key, advanced by each scrambled byte.
#include "online/Scrambler.h"

#include <QByteArray>
#include <cstdint>

namespace arvelon::online {

namespace {

// Obfuscation only: the address is not secret, it is merely kept from being read at a glance.
constexpr std::uint16_t kInitialKey = 0x5A3C;
constexpr std::uint16_t kMultiplier = 0x6D2B;
constexpr std::uint16_t kAddend = 0x3A91;

class RunningKey {
  public:
    std::uint8_t Mask() const { return static_cast<std::uint8_t>(key_ >> 8); }
    void Advance(std::uint8_t scrambled) {
        key_ = static_cast<std::uint16_t>((key_ + scrambled) * kMultiplier + kAddend);
    }

  private:
    std::uint16_t key_ = kInitialKey;
};

// One character at a time: upper-casing the whole text first would turn "ß" into "SS" and "ﬀ"
// into "FF", shifting the pairs and taking a non-digit for two digits.
int HexDigit(QChar c) {
    if (c >= '0' && c <= '9') {
        return c.unicode() - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c.unicode() - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c.unicode() - 'a' + 10;
    }
    return -1;
}

}  // namespace

QString ScrambleToHex(const QString& text) {
    QByteArray scrambled = text.toUtf8();
    RunningKey key;
    for (char& byte : scrambled) {
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) ^ key.Mask());
        key.Advance(static_cast<std::uint8_t>(byte));
    }
    return QString::fromLatin1(scrambled.toHex()).toUpper();
}

QString UnscrambleFromHex(const QString& hex) {
    QByteArray plain;
    RunningKey key;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigit(hex[i]);
        const int low = HexDigit(hex[i + 1]);
        if (high < 0 || low < 0) {
            return {};
        }
        const auto scrambled = static_cast<std::uint8_t>(high * 16 + low);
        plain.append(static_cast<char>(scrambled ^ key.Mask()));
        key.Advance(scrambled);
    }
    return QString::fromUtf8(plain);
}

}  // namespace arvelon::online
