// How elapsed time is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "core/ElapsedTime.h"
#include "platform/TimeStampCounter.h"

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

// Every reading lies between the clock's whole milliseconds just before and just after it, on the
// counter's path (where this processor has it) and on the clock's, for a run that started in the
// past and one whose start lies ahead (as after the clock was set back). Reads are dense across
// some fifty millisecond boundaries, where a stale reading would show.
TEST(ElapsedMillisecondsReaderTest, ReadsAgreeWithTheClockAcrossMillisecondBoundaries) {
    std::vector<bool> paths = {false};
    if (platform::HasInvariantTimeStampCounter()) {
        paths.push_back(true);
    }
    for (const bool useCounter : paths) {
        for (const auto offset : {std::chrono::seconds(-5), std::chrono::seconds(5)}) {
            const RunClock::time_point start = RunClock::now() + offset;
            ElapsedMillisecondsReader reader(start, useCounter);
            const auto end = RunClock::now() + std::chrono::milliseconds(50);
            std::int64_t reads = 0;
            while (RunClock::now() < end) {
                const std::int64_t before = ElapsedMilliseconds(start);
                const std::int64_t read = reader.Read();
                const std::int64_t after = ElapsedMilliseconds(start);
                ++reads;
                ASSERT_GE(read, std::min(before, after)) << useCounter << " read " << reads;
                ASSERT_LE(read, std::max(before, after)) << useCounter << " read " << reads;
            }
        }
    }
}

}  // namespace
}  // namespace arvelon::core
