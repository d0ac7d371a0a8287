// How elapsed time is measured and written.
#include <gtest/gtest.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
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

// The run's clock goes on through a suspend, as the time a user waited does. Checked in a child
// run in a time namespace whose boot time is set 10^6 s past its monotonic time, as a machine
// that has slept for that long sees them; where no such namespace can be made, the reason says so.
TEST(RunClockTest, CountsTheTimeTheMachineSlept) {
    constexpr std::int64_t kSleptSeconds = 1'000'000;
    const auto sinceStart = [](clockid_t clock) {
        timespec now{};
        ::clock_gettime(clock, &now);
        return static_cast<std::int64_t>(now.tv_sec);
    };
    if (std::getenv("ARVELON_IN_TIME_NAMESPACE") != nullptr) {
        const auto run =
            std::chrono::duration_cast<std::chrono::seconds>(RunClock::now().time_since_epoch())
                .count();
        EXPECT_GE(run - sinceStart(CLOCK_MONOTONIC), kSleptSeconds - 10);
        return;
    }
    const std::string filter = "--gtest_filter=RunClockTest.CountsTheTimeTheMachineSlept";
    const std::string command = "ARVELON_IN_TIME_NAMESPACE=1 unshare --time --boottime " +
                                std::to_string(kSleptSeconds) + " /proc/" +
                                std::to_string(::getpid()) + "/exe " + filter + " >/dev/null 2>&1";
    if (std::system("unshare --time --boottime 1 true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no time namespace can be made here (unshare --time needs root and a "
                        "kernel with time namespaces)";
    }
    EXPECT_EQ(std::system(command.c_str()), 0) << "the run's clock left out the time slept";
}

}  // namespace
}  // namespace arvelon::core
