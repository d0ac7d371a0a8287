// Reads the limit field's text as the count's upper limit.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvelon::core {

// The text as an unsigned 64-bit number: leading blanks skipped, an optional plus sign,
// decimal digits or hexadecimal ones after "$", "x" or "0x". A minus sign, no digits, any other
// character (a trailing blank too) and a value beyond 64 bits all give 0.
std::uint64_t ReadLimitText(std::string_view text);

}  // namespace arvelon::core
