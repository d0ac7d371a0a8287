// How the limit text is read and how elapsed time is written.
#include <gtest/gtest.h>

#include "core/ElapsedTime.h"
#include "core/LimitText.h"

namespace arvelon::core {
namespace {

// A result of 0 stands both for a typed zero and for text that is refused, so callers cannot tell
// the two apart. Blanks and one plus sign may lead, but nothing may follow the digits. The row of
// nines is the one that tells refusal from wrapping: 2^64 itself would wrap to 0 anyway, while the
// nines are odd and would wrap to a nonzero value.
TEST(LimitTextTest, ReadsWhatTheFieldHolds) {
    const struct {
        const char* text;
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
        EXPECT_EQ(ReadLimitText(c.text), c.limit) << '"' << c.text << '"';
    }
}

// Zeros are dropped from the end of the fraction only: 1500 gives "1.5", 7 keeps its inner zeros
// as "0.007", and 2000 loses the separator too.
TEST(FormatSecondsTest, WritesSecondsWithoutTrailingZeros) {
    const struct {
        std::int64_t ms;
        const char* point;
        const char* comma;
    } cases[] = {
        {0, "0", "0"},
        {7, "0.007", "0,007"},
        {16, "0.016", "0,016"},
        {1500, "1.5", "1,5"},
        {2000, "2", "2"},
        {61234, "61.234", "61,234"},
        {86400000, "86400", "86400"},
        {123456789012, "123456789.012", "123456789,012"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatSeconds(c.ms, "."), c.point) << c.ms;
        EXPECT_EQ(FormatSeconds(c.ms, ","), c.comma) << c.ms;
    }
}

TEST(FormatSecondsTest, ElapsedTimeIsNeverNegative) {
    // A start five seconds ahead gives a plain difference near -5000. Expecting at least 4000
    // demands the magnitude rather than a clamp to 0, with a second's leeway for slow runs.
    const auto future = RunClock::now() + std::chrono::seconds(5);
    EXPECT_GE(ElapsedMilliseconds(future), 4000);
}

}  // namespace
}  // namespace arvelon::core
