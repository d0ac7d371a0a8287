// The limit text reader.
#include "core/LimitText.h"

#include <charconv>

namespace arvelon::core {

namespace {

// Turns typed text into a 64-bit limit by stripping blanks, a plus sign and a hex prefix in that
// order, then requiring from_chars to consume all that remains; a rejected text gives the same 0
// as a typed zero.
bool StartsWithHexPrefix(std::string_view text, std::size_t& prefixLength) {
    if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) {
        prefixLength = 1;
        return true;
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        prefixLength = 2;
        return true;
    }
    return false;
}

}  // namespace

std::uint64_t ReadLimitText(std::string_view text) {
    const auto firstNonBlank = text.find_first_not_of(" \t");
    if (firstNonBlank == std::string_view::npos) {
        return 0;
    }
    text.remove_prefix(firstNonBlank);
    if (text.starts_with('-')) {
        return 0;
    }
    if (text.starts_with('+')) {
        text.remove_prefix(1);
    }
    int base = 10;
    std::size_t prefixLength = 0;
    // "$1F" loses one character and "0x1F" two; both leave "1F", read as 31.
    if (StartsWithHexPrefix(text, prefixLength)) {
        base = 16;
        text.remove_prefix(prefixLength);
    }
    // from_chars accepts no sign or prefix of its own here, so the digits must start at once.
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // For "12x" parsing stops at the x, so end falls short of the text's end and 12 is dropped.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return 0;
    }
    return value;
}

}  // namespace arvelon::core
