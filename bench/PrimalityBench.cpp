// The primality tests beside plain loops with 64-bit `%`, timed on the same work in one run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>

#include "core/Primality.h"

namespace {

using arvelon::core::InstructionSet;
using arvelon::core::IsPrimeFast;
using arvelon::core::IsPrimeSlow;
using Test = bool (*)(std::uint64_t);

// The baselines: the tests' portable path, plain loops with the 64-bit remainder operator.
bool PlainFast(std::uint64_t n) {
    return IsPrimeFast(n, InstructionSet::kPortable);
}

bool PlainSlow(std::uint64_t m) {
    return IsPrimeSlow(m, InstructionSet::kPortable);
}

// Processor time, so that other work on a busy machine does not count against either side.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// On the machine these figures come from, vector code that follows a few milliseconds of scalar
// code runs at about half its speed for around a millisecond: 64 candidates near 10^9 took 6.2 us
// each right after the plain loop, and 2.0-2.7 us each once the test had run for a millisecond or
// more. So each side first tests `sample`, one of the work's candidates, untimed for at least this
// long, as a run would have.
constexpr double kWarmUpSeconds = 0.002;

// Runs `work` with the program's test and with the plain one in every iteration, each first in
// every other iteration so that neither gains from its place, and each timed only after its warm
// up. The reported time is the program's; `speedup` is the plain time over it. Both must count
// the same primes.
template <class Work>
void Compare(benchmark::State& state, Test tested, Test plain, std::uint64_t sample, Work work) {
    struct Timed {
        std::uint64_t primes;
        double seconds;
    };
    const auto run = [&work, sample](Test test) {
        for (const double warmUpStart = CpuSeconds();
             CpuSeconds() - warmUpStart < kWarmUpSeconds;) {
            benchmark::DoNotOptimize(test(sample));
        }
        const double start = CpuSeconds();
        const std::uint64_t primes = work(test);
        return Timed{primes, CpuSeconds() - start};
    };
    double testedSeconds = 0;
    double plainSeconds = 0;
    bool plainFirst = false;
    for (auto _ : state) {
        const Timed before = run(plainFirst ? plain : tested);
        const Timed after = run(plainFirst ? tested : plain);
        const Timed& testedRun = plainFirst ? after : before;
        const Timed& plainRun = plainFirst ? before : after;
        if (testedRun.primes != plainRun.primes) {
            state.SkipWithError("the tests disagree");
            break;
        }
        state.SetIterationTime(testedRun.seconds);
        testedSeconds += testedRun.seconds;
        plainSeconds += plainRun.seconds;
        state.counters["primes"] = static_cast<double>(testedRun.primes);
        plainFirst = !plainFirst;
    }
    state.counters["plain_s"] =
        benchmark::Counter(plainSeconds, benchmark::Counter::kAvgIterations);
    state.counters["speedup"] = testedSeconds > 0 ? plainSeconds / testedSeconds : 0;
}

// `count` odd candidates from `base` (made odd), each tested on its own.
void FastPerCandidate(benchmark::State& state, std::uint64_t base, int count) {
    Compare(state, IsPrimeFast, PlainFast, base | 1, [base, count](Test test) {
        std::uint64_t primes = 0;
        for (int i = 0; i < count; ++i) {
            primes += test((base | 1) + 2 * static_cast<std::uint64_t>(i));
        }
        return primes;
    });
    state.SetItemsProcessed(state.iterations() * count);
}

// The Slow method's work up to `limit`: every integer from 3.
void SlowUpTo(benchmark::State& state, std::uint64_t limit) {
    Compare(state, IsPrimeSlow, PlainSlow, limit, [limit](Test test) {
        std::uint64_t primes = 0;
        for (std::uint64_t m = 3; m <= limit; ++m) {
            primes += test(m);
        }
        return primes;
    });
}

// The Fastest method's tests over the odd integers of [`first`, `end`), without the run's clock
// and texts: from 3, a whole count; from 10^9, the candidates a long run spends its time on.
void FastestOver(benchmark::State& state, std::uint64_t first, std::uint64_t end) {
    Compare(state, IsPrimeFast, PlainFast, (end - 1) | 1, [first, end](Test test) {
        std::uint64_t primes = 0;
        for (std::uint64_t n = first | 1; n < end; n += 2) {
            primes += test(n);
        }
        return primes;
    });
}

constexpr std::uint64_t kTwoTo40 = std::uint64_t{1} << 40;
constexpr std::uint64_t kTwoTo60 = std::uint64_t{1} << 60;

}  // namespace

BENCHMARK_CAPTURE(FastPerCandidate, near_1e9, 1000000000, 64)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastPerCandidate, near_2to40, kTwoTo40, 8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FastPerCandidate, near_2to60, kTwoTo60, 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(SlowUpTo, 1e5, 100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(FastestOver, below_1e7, 3, 10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(FastestOver, 1e9_plus_2e6, 1000000000, 1002000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
