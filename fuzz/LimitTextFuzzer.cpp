// Fuzzes the limit text reader against a reference that applies its rules one character at a time.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "core/LimitText.h"
#include "fuzz/FuzzCheck.h"

namespace {

std::optional<unsigned> DigitValue(char c, unsigned base) {
    unsigned value = 0;
    if (c >= '0' && c <= '9') {
        value = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
        value = static_cast<unsigned>(c - 'a') + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = static_cast<unsigned>(c - 'A') + 10;
    } else {
        return std::nullopt;
    }
    return value < base ? std::optional(value) : std::nullopt;
}

// Blanks and tabs, an optional "+", a hexadecimal prefix or none, then digits only; anything
// else, a minus sign included, and every value beyond 64 bits read as 0.
std::uint64_t ReferenceLimit(std::string_view text) {
    while (text.starts_with(' ') || text.starts_with('\t')) {
        text.remove_prefix(1);
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return 0;
    }
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const std::optional<unsigned> digit = DigitValue(c, base);
        if (!digit || value > (kMax - *digit) / base) {
            return 0;
        }
        value = value * base + *digit;
    }
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    arvelon::fuzz::Check(arvelon::core::ReadLimitText(text) == ReferenceLimit(text),
                         "the limit reader agrees with the reference reading");
    return 0;
}
