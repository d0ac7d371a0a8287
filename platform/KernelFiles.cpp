// KernelFiles: whole-file reads and strict number parsing for /proc and the control groups.
#include "platform/KernelFiles.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>

namespace arvelon::platform {

// Turns small kernel files into numbers: ReadNumberFile loads the text, drops one newline and
// parses the rest, and a failure at any step comes out as nullopt, never as zero.
std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    // Read to the end of the stream, not by file size, because /proc files report a size of 0.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string_view WithoutNewline(std::string_view text) {
    if (!text.empty() && text.back() == '\n') {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::uint64_t> ParseDigits(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only digits get this far, so this catches overflow: 18446744073709551615 passes,
    // 18446744073709551616 does not.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> ReadNumberFile(const std::filesystem::path& path) {
    const auto text = ReadSmallFile(path);
    return text ? ParseDigits(WithoutNewline(*text)) : std::nullopt;
}

}  // namespace arvelon::platform
