// Integer setting values parsed from their stored text.
#include "online/SettingValue.h"

#include <QByteArray>
#include <charconv>

namespace arvelon::online {

std::optional<int> ParseSettingInteger(const QString& text) {
    // Characters beyond Latin-1 become "?", which no number holds; from_chars takes neither a
    // "+" nor blanks, and out of range or without digits it fails.
    const QByteArray digits = text.toLatin1();
    int value = 0;
    const auto [end, error] = std::from_chars(digits.begin(), digits.end(), value, 10);
    if (error != std::errc() || end != digits.end()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace arvelon::online
