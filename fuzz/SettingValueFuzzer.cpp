// Fuzzes the reading of integer settings against a reference that reads digit by digit.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "fuzz/FuzzCheck.h"
#include "online/SettingValue.h"

namespace {

// An optional "-", then one or more ASCII digits and nothing else, within 32 bits.
std::optional<int> ReferenceInteger(const QString& text) {
    const bool negative = text.startsWith(u'-');
    const qsizetype first = negative ? 1 : 0;
    if (text.size() == first) {
        return std::nullopt;
    }
    // The magnitude of the most negative value is one beyond the largest positive one.
    const std::int64_t limit = std::int64_t{std::numeric_limits<int>::max()} + (negative ? 1 : 0);
    std::int64_t magnitude = 0;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - u'0');
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    arvelon::fuzz::Check(arvelon::online::ParseSettingInteger(text) == ReferenceInteger(text),
                         "the setting reader agrees with the reference reading");
    return 0;
}
