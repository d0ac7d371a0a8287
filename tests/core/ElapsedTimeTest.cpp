// How elapsed time is written.
#include <gtest/gtest.h>

#include "core/ElapsedTime.h"

namespace arvelon::core {
namespace {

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
    const auto future = RunClock::now() + std::chrono::seconds(5);
    EXPECT_GE(ElapsedMilliseconds(future), 4000);
}

}  // namespace
}  // namespace arvelon::core
