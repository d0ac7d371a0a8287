// Reads the integer settings, which the store keeps as decimal text.
#pragma once

#include <QString>
#include <optional>

namespace arvelon::online {

// The text as a 32-bit signed decimal number: an optional "-" and at least one digit, nothing
// else (no "+", no blanks); empty when it is not such a number or lies outside the 32-bit range.
std::optional<int> ParseSettingInteger(const QString& text);

}  // namespace arvelon::online
