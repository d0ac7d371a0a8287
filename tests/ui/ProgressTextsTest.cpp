// What a long count tells outside its window: the progress description, durations and the notice
// of its end.
#include <gtest/gtest.h>

#include <limits>

#include "ui/CountProgress.h"
#include "ui/ProgressTexts.h"

namespace arvelon::ui {
namespace {

// Pins the exact wording that the functions of ui/ProgressTexts.h give for literal inputs, so a
// change of unit, rounding or phrase fails here. Estimates of the time left are rounded and leave
// out zero units, while elapsed times are cut to whole seconds and keep the zeros after their
// largest unit. The last test checks the decision to announce an end rather than a text.
TEST(ProgressTextsTest, DescriptionsRoundThePercentageDownAndTheTimeLeftAsAnEstimate) {
    const struct {
        double fraction;
        // Without a value the text ends after the percentage, while 0 ms still reads as about 5 s.
        // Below a minute the estimate goes to the nearest 5 s: 42 s gives 40, 43 s gives 45, and
        // 58 s gives 60, which carries into 1 min. The same carry turns 23 h 59 min 45 s into 1 d.
        std::optional<std::int64_t> msLeft;
        const char* text;
    } cases[] = {
        {0.0, std::nullopt, "0% done"},
        {0.37, std::nullopt, "37% done"},
        {0.999, std::nullopt, "99% done"},
        {1.0, std::nullopt, "100% done"},
        {0.37, 0, "37% done, about 5 s left"},
        {0.37, 42'000, "37% done, about 40 s left"},
        {0.37, 43'000, "37% done, about 45 s left"},
        {0.37, 55'000, "37% done, about 55 s left"},
        {0.37, 57'000, "37% done, about 55 s left"},
        {0.37, 58'000, "37% done, about 1 min left"},
        {0.37, 61'000, "37% done, about 1 min left"},
        {0.37, 130'000, "37% done, about 2 min left"},
        {0.5, 3'569'000, "50% done, about 59 min left"},
        {0.5, 3'580'000, "50% done, about 1 h left"},
        {0.5, 3'900'000, "50% done, about 1 h 5 min left"},
        {0.1, 23 * 3'600'000 + 59 * 60'000 + 45'000, "10% done, about 1 d left"},
        {0.1, 26 * 3'600'000, "10% done, about 1 d 2 h left"},
        {0.1, 197 * 3'600'000 + 23 * 60'000, "10% done, about 8 d 5 h left"},
        {0.01, 364 * 86'400'000LL + 23 * 3'600'000, "1% done, about 364 d 23 h left"},
        {0.01, 365 * 86'400'000LL, "1% done, about more than a year left"},
        {0.0, std::numeric_limits<std::int64_t>::max(), "0% done, about more than a year left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressDescription(c.fraction, c.msLeft).toStdString(), c.text);
    }
}

TEST(ProgressTextsTest, ACountWithoutEndSaysTheNumberItHasPassedAndTheTime) {
    // 2^32 is the first number that 32 bits cannot hold, so a narrowed count would show up here.
    EXPECT_EQ(EndlessDescription(4294967296, 192'000).toStdString(),
              "Counting: past 4294967296 after 3 min 12 s");
    EXPECT_EQ(EndlessDescription(std::numeric_limits<std::uint64_t>::max() - 1, 3 * 86'400'000LL)
                  .toStdString(),
              "Counting: past 18446744073709551614 after 3 d 0 h 0 min 0 s");
}

TEST(ProgressTextsTest, TheEndsNoticeSaysWhatTheLabelsSayAndHowLongItTook) {
    EXPECT_EQ(EndSummary(core::RunEnding::Completed), "Count finished");
    EXPECT_EQ(EndSummary(core::RunEnding::Failed), "Count stopped");
    EXPECT_EQ(EndBody("50847534", 1000000000, "999999937", 192'345).toStdString(),
              "50847534 primes up to 1000000000; the last is 999999937. Time: 3 min 12 s.");
    // The last 999 ms are dropped, not rounded up to 11 s.
    EXPECT_EQ(EndBody("4", 10, "7", 10'999).toStdString(),
              "4 primes up to 10; the last is 7. Time: 10 s.");
    // A count without a limit leaves out the "up to" part.
    EXPECT_EQ(EndBody("1306", std::nullopt, "10781", 3'600'000 + 5'000).toStdString(),
              "1306 primes; the last is 10781. Time: 1 h 0 min 5 s.");
    EXPECT_EQ(EndBody("1306", std::nullopt, "10781", 72 * 3'600'000 + 5'000).toStdString(),
              "1306 primes; the last is 10781. Time: 3 d 0 h 0 min 5 s.");
    // 9223372036854775807 ms are 9223372036854775 whole seconds; the largest input must not
    // overflow on its way to days.
    EXPECT_EQ(ExactDuration(std::numeric_limits<std::int64_t>::max()).toStdString(),
              "106751991167 d 7 h 12 min 55 s");
}

TEST(ProgressTextsTest, OnlyALongCountThatWasNotStoppedIsAnnouncedAndOnlyWhileTheUserIsAway) {
    using enum core::RunEnding;
    // The length limit is inclusive: 10,000 ms is announced, 9,999 ms is not.
    const struct {
        core::RunEnding ending;
        std::int64_t elapsedMs;
        bool windowActive;
        bool announced;
    } cases[] = {
        {Completed, 10'000, false, true}, {Failed, 600'000, false, true},
        {Completed, 9'999, false, false}, {Completed, 600'000, true, false},
        {Stopped, 600'000, false, false}, {Failed, 600'000, true, false},
    };
    for (const auto& c : cases) {
        // The streamed values identify the failing row, which the loop would otherwise hide.
        EXPECT_EQ(AnnouncesEnd({c.ending, c.elapsedMs, 100}, c.windowActive), c.announced)
            << static_cast<int>(c.ending) << " " << c.elapsedMs << " " << c.windowActive;
    }
}

}  // namespace
}  // namespace arvelon::ui
