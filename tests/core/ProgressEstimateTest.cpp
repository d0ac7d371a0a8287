// How far a count has got: the estimate against simulated runs whose every candidate costs
// a + b·(its divisions), so that the true share of the run's time is known at every reading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/ProgressEstimate.h"

namespace arvelon::core {
namespace {

// The least divisor above 1 of every number up to `limit`.
std::vector<std::uint32_t> LeastDivisors(std::uint64_t limit) {
    std::vector<std::uint32_t> least(limit + 1, 0);
    for (std::uint64_t i = 2; i <= limit; ++i) {
        if (least[i] != 0) {
            continue;
        }
        for (std::uint64_t k = i; k <= limit; k += i) {
            if (least[k] == 0) {
                least[k] = static_cast<std::uint32_t>(i);
            }
        }
    }
    return least;
}

std::uint64_t FloorRoot(std::uint64_t n) {
    auto root = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (root * root > n) {
        --root;
    }
    while ((root + 1) * (root + 1) <= n) {
        ++root;
    }
    return root;
}

struct Trace {
    const char* name;
    Method method;
    std::uint64_t limit;
    // The cost of every candidate besides its divisions, and of one division.
    double perCandidateNs;
    double perDivisionNs;
};

// A simulated run of `trace`: the time after each candidate, its candidates walked as the count
// walks them, each costing exactly what the trace says its divisions cost.
class SimulatedRun {
  public:
    explicit SimulatedRun(const Trace& trace) : trace_(trace) {
        if (trace.method == Method::Slow) {
            least_ = LeastDivisors(trace.limit);
        }
        for (std::uint64_t x = 3; x <= trace.limit; x += Step()) {
            totalNs_ += Cost(x);
        }
    }

    double TotalNs() const { return totalNs_; }

    // Feeds the estimate a reading every `readings`-th of the run's time, as the window's timer
    // does, and calls check(estimate, true share) after each.
    template <class Check>
    void Replay(ProgressEstimate& estimate, int readings, Check check) const {
        double spentNs = 0;
        int next = 0;
        for (std::uint64_t x = 3; x <= trace_.limit; x += Step()) {
            while (spentNs >= totalNs_ * next / readings && next < readings) {
                Read(estimate, spentNs, x);
                check(estimate, spentNs / totalNs_);
                ++next;
            }
            spentNs += Cost(x);
        }
        Read(estimate, totalNs_, trace_.limit + 1);
        check(estimate, 1.0);
    }

  private:
    std::uint64_t Step() const { return trace_.method == Method::Slow ? 1 : 2; }

    double Divisions(std::uint64_t x) const {
        if (trace_.method != Method::Slow) {
            return static_cast<double>(FloorRoot(x) - 1);
        }
        return least_[x] == x ? static_cast<double>(x - 2) : static_cast<double>(least_[x] - 1);
    }

    double Cost(std::uint64_t x) const {
        return trace_.perCandidateNs + trace_.perDivisionNs * Divisions(x);
    }

    // The engine reports whole milliseconds.
    static void Read(ProgressEstimate& estimate, double spentNs, std::uint64_t reached) {
        estimate.Add(static_cast<std::int64_t>(spentNs / 1e6), reached);
    }

    Trace trace_;
    std::vector<std::uint32_t> least_;
    double totalNs_ = 0;
};

// Hand-over-bound Slow and Fast counts (a few microseconds a candidate, the divisions nearly free
// at small limits), counts where both terms weigh, and division-bound Fastest counts.
const Trace kTraces[] = {
    {"SlowTo1e5HandOverBound", Method::Slow, 100000, 10000, 0.3},
    {"SlowTo1e6BothTerms", Method::Slow, 1000000, 10000, 1.0},
    {"FastTo1e5HandOverBound", Method::Fast, 100000, 8000, 0.05},
    {"FastTo1e7HandOverBound", Method::Fast, 10000000, 8000, 0.2},
    {"FastTo1e7BothTerms", Method::Fast, 10000000, 1000, 1.0},
    {"FastestTo1e7DivisionBound", Method::Fastest, 10000000, 5, 0.05},
    {"FastestTo1e8DivisionBound", Method::Fastest, 100000000, 2, 0.02},
};

class ProgressEstimateTraceTest : public testing::TestWithParam<Trace> {};

// At every tenth of the run's time the estimate lies within a tenth of the time's share (so at half
// the time between 0.4 and 0.6); it starts at 0, ends at 1 and never runs backwards.
TEST_P(ProgressEstimateTraceTest, FractionMovesEvenlyInTime) {
    const Trace& trace = GetParam();
    const SimulatedRun run(trace);
    ProgressEstimate estimate(trace.method, trace.limit + 1, false);
    const int readings = 200;
    int reading = 0;
    double previous = 0;
    run.Replay(estimate, readings, [&](const ProgressEstimate& e, double trueShare) {
        ASSERT_TRUE(e.Fraction().has_value());
        const double fraction = *e.Fraction();
        if (reading == 0) {
            EXPECT_EQ(fraction, 0.0);
        }
        if (reading % (readings / 10) == 0 && reading > 0) {
            EXPECT_NEAR(fraction, trueShare, 0.1) << "at reading " << reading;
        }
        if (reading == readings / 2) {
            EXPECT_GE(fraction, 0.4);
            EXPECT_LE(fraction, 0.6);
        }
        EXPECT_GE(fraction, previous) << "at reading " << reading;
        previous = fraction;
        ++reading;
    });
    EXPECT_EQ(estimate.Fraction(), 1.0);
    EXPECT_EQ(estimate.MillisecondsLeft().value_or(0), 0);
}

// Once it shows, the time left is within a seventh of the run's length; a run of a minute or more
// shows it from its first quarter on.
TEST_P(ProgressEstimateTraceTest, TimeLeftFollowsTheRun) {
    const Trace& trace = GetParam();
    const SimulatedRun run(trace);
    ProgressEstimate estimate(trace.method, trace.limit + 1, false);
    const double totalMs = run.TotalNs() / 1e6;
    run.Replay(estimate, 200, [&](const ProgressEstimate& e, double trueShare) {
        const std::optional<std::int64_t> left = e.MillisecondsLeft();
        if (trueShare * totalMs < 3000) {
            EXPECT_FALSE(left.has_value()) << "after " << trueShare * totalMs << " ms";
        }
        if (left) {
            EXPECT_NEAR(static_cast<double>(*left), (1 - trueShare) * totalMs, totalMs / 7)
                << "at " << trueShare;
        } else if (totalMs >= 60000 && trueShare >= 0.25) {
            ADD_FAILURE() << "no time left at " << trueShare << " of " << totalMs << " ms";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Traces, ProgressEstimateTraceTest, testing::ValuesIn(kTraces),
                         [](const testing::TestParamInfo<Trace>& info) {
                             return std::string(info.param.name);
                         });

TEST(ProgressEstimateTest, AnEndlessCountHasNoFraction) {
    for (const Method method : {Method::Slow, Method::Fast, Method::Fastest}) {
        ProgressEstimate estimate(method, std::numeric_limits<std::uint64_t>::max(), true);
        EXPECT_FALSE(estimate.Fraction().has_value());
        for (std::int64_t ms = 0; ms <= 10000; ms += 250) {
            estimate.Add(ms, 3 + 1000 * static_cast<std::uint64_t>(ms));
        }
        EXPECT_FALSE(estimate.Fraction().has_value());
        EXPECT_FALSE(estimate.MillisecondsLeft().has_value());
    }
}

// The smallest counts that start a worker, readings before any candidate is done or past the
// limit, and a clock that has not moved yet.
TEST(ProgressEstimateTest, EdgesOfTheRangeAndOfTheClock) {
    for (const Method method : {Method::Slow, Method::Fast, Method::Fastest}) {
        ProgressEstimate smallest(method, 5, false);
        EXPECT_EQ(smallest.Fraction(), 0.0);
        smallest.Add(0, 3);
        EXPECT_EQ(smallest.Fraction(), 0.0);
        smallest.Add(0, 4);
        ASSERT_TRUE(smallest.Fraction().has_value());
        EXPECT_GE(*smallest.Fraction(), 0.0);
        EXPECT_LE(*smallest.Fraction(), 1.0);
        smallest.Add(1, 7);
        EXPECT_EQ(smallest.Fraction(), 1.0);

        ProgressEstimate early(method, 1000001, false);
        early.Add(0, 3);
        early.Add(0, 1001);
        ASSERT_TRUE(early.Fraction().has_value());
        EXPECT_GT(*early.Fraction(), 0.0);
        EXPECT_LT(*early.Fraction(), 0.01);
    }
}

// A limit no count reaches in a lifetime still has a time left, however large, never one that
// wrapped past the largest number to nothing. The readings are those of a run whose time goes as
// its divisions, x^1.5, reaching 10^9 in 20 s: the whole run to 2^63 takes some 10^19 ms.
TEST(ProgressEstimateTest, TheTimeLeftOfTheLargestLimitsIsLargeAndNeverWraps) {
    constexpr std::int64_t kYearMs = 365LL * 24 * 3'600'000;
    const double msPerDivision = 20'000 / std::pow(1e9, 1.5);
    for (const Method method : {Method::Slow, Method::Fast, Method::Fastest}) {
        for (const std::uint64_t limit : {std::uint64_t{1} << 48, std::uint64_t{1} << 63,
                                          std::numeric_limits<std::uint64_t>::max() - 1}) {
            ProgressEstimate estimate(method, limit, false);
            for (std::int64_t ms = 0; ms <= 20'000; ms += 250) {
                const double reached = std::pow(static_cast<double>(ms) / msPerDivision, 2.0 / 3);
                estimate.Add(ms, 3 + static_cast<std::uint64_t>(reached));
            }
            const auto left = estimate.MillisecondsLeft();
            ASSERT_TRUE(left.has_value()) << static_cast<int>(method) << " " << limit;
            EXPECT_GT(*left, kYearMs) << static_cast<int>(method) << " " << limit;
        }
    }
}

}  // namespace
}  // namespace arvelon::core
