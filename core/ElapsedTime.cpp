// Elapsed-time measurement and its text.
#include "core/ElapsedTime.h"

#include <charconv>
#include <cstdlib>

namespace arvelon::core {

std::int64_t ElapsedMilliseconds(RunClock::time_point start) {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(RunClock::now() - start);
    return std::llabs(elapsed.count());
}

std::string FormatSeconds(std::int64_t ms, std::string_view decimalSeparator) {
    // The general format writes plain notation up to 10^15 s, far beyond any run.
    char buffer[32];
    const double seconds = static_cast<double>(ms) / 1000.0;
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::general, 15).ptr;
    std::string text(buffer, end);
    if (const auto point = text.find('.'); point != std::string::npos) {
        text.replace(point, 1, decimalSeparator);
    }
    return text;
}

}  // namespace arvelon::core
