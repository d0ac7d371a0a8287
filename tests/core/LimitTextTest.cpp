// How the limit text is read.
#include <gtest/gtest.h>

#include "core/LimitText.h"

namespace arvelon::core {
namespace {

// Blanks, one plus sign and a hex prefix may come before the digits, in that order, so "+$10"
// reads as 16. A stray character anywhere voids the whole text: "42abc" gives 0, not 42.
TEST(LimitTextTest, ReadsWhatTheFieldHolds) {
    const struct {
        const char* text;
        // Zero is both a typed zero and the result for refused text. 2^64 would also wrap to 0, so
        // only the row of nines tells refusal from wrapping.
        std::uint64_t limit;
    } cases[] = {
        {"100000", 100000},
        {"0", 0},
        {"007", 7},
        {"   42", 42},
        {"\t42", 42},
        {"+42", 42},
        {"$ff", 255},
        {"x1F", 31},
        {"X1f", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"+$10", 16},
        {"4294967296", 4294967296},  // beyond the field's range: used as typed
        {"18446744073709551615", 18446744073709551615u},
        {"$FFFFFFFFFFFFFFFF", 18446744073709551615u},
        {"", 0},
        {"   ", 0},
        {"-5", 0},
        {"-0", 0},
        {"42 ", 0},
        {"4 2", 0},
        {"+ 42", 0},
        {"++42", 0},
        {"+-42", 0},
        {"42abc", 0},
        {"1e3", 0},
        {"$", 0},
        {"0x", 0},
        {"$-1", 0},
        {"$+1", 0},
        {"18446744073709551616", 0},
        {"$10000000000000000", 0},
        {"99999999999999999999999", 0},
    };
    for (const auto& c : cases) {
        // The quotes make blanks in the failing text visible.
        EXPECT_EQ(ReadLimitText(c.text), c.limit) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace arvelon::core
