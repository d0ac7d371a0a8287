// The primality tests beside plain loops with 64-bit `%`, timed on the same work in one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>

#include "primality/Primality.h"
#include "primality/ReducedDivisorTable.h"

namespace {

using arvelon::primality::InstructionSet;
using arvelon::primality::IsPrimeFast;
using arvelon::primality::IsPrimeSlow;
using arvelon::primality::IsSupported;
using arvelon::primality::SetName;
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

struct Timed {
    std::uint64_t primes;
    double seconds;
};

// The least of the times so far, 0 standing for none yet.
double Best(double best, double seconds) {
    return best == 0 ? seconds : std::min(best, seconds);
}

// On the machine these figures come from, vector code that follows a few milliseconds of scalar
// code runs at about half its speed for around a millisecond: 64 candidates near 10^9 took 6.2 us
// each right after the plain loop, and 2.0-2.7 us each once the test had run for a millisecond or
// more. So each side first tests `sample`, one of the work's candidates, untimed for at least this
// long, as a run would have.
constexpr double kWarmUpSeconds = 0.002;

// `work` run with `test` and timed, after `test` has warmed up on `sample`.
template <class Work>
Timed TimeAfterWarmUp(Test test, std::uint64_t sample, const Work& work) {
    for (const double warmUpStart = CpuSeconds(); CpuSeconds() - warmUpStart < kWarmUpSeconds;) {
        benchmark::DoNotOptimize(test(sample));
    }
    const double start = CpuSeconds();
    const std::uint64_t primes = work(test);
    return Timed{primes, CpuSeconds() - start};
}

// Runs `work` with the program's test and with the plain one in every iteration, each first in
// every other iteration so that neither gains from its place, and each timed only after its warm
// up. The reported time is the program's; `speedup` is the plain side's best time over the
// program's best. Both must count the same primes, which checks the program's answers wherever
// it is timed.
template <class Work>
void Compare(benchmark::State& state, Test tested, Test plain, std::uint64_t sample, Work work) {
    double testedBest = 0;
    double plainBest = 0;
    bool plainFirst = false;
    for (auto _ : state) {
        const Timed before = TimeAfterWarmUp(plainFirst ? plain : tested, sample, work);
        const Timed after = TimeAfterWarmUp(plainFirst ? tested : plain, sample, work);
        const Timed& testedRun = plainFirst ? after : before;
        const Timed& plainRun = plainFirst ? before : after;
        if (testedRun.primes != plainRun.primes) {
            state.SkipWithError("the tests disagree");
            break;
        }
        state.SetIterationTime(testedRun.seconds);
        testedBest = Best(testedBest, testedRun.seconds);
        plainBest = Best(plainBest, plainRun.seconds);
        state.counters["primes"] = static_cast<double>(testedRun.primes);
        plainFirst = !plainFirst;
    }
    state.counters["plain_s"] = plainBest;
    state.counters["speedup"] = testedBest > 0 ? plainBest / testedBest : 0;
}

// The primes among `count` numbers from `first`, two apart, each tested on its own.
std::uint64_t CountPrimes(Test test, std::uint64_t first, int count) {
    std::uint64_t primes = 0;
    for (int i = 0; i < count; ++i) {
        primes += test(first + 2 * static_cast<std::uint64_t>(i));
    }
    return primes;
}

// The table a count past every table's reach makes on kSet, null where it makes none.
template <InstructionSet kSet>
const arvelon::primality::ReducedDivisorTable* TableOfACount() {
    static const auto table = [] {
        const std::uint64_t bound =
            arvelon::primality::FastTestTableBound(std::uint64_t{1} << 48, kSet);
        return bound > 0 ? std::make_unique<const arvelon::primality::ReducedDivisorTable>(bound)
                         : nullptr;
    }();
    return table.get();
}

// The Fast test on one set fixed when compiled, which FastTestOn picks, as a count runs it.
template <InstructionSet kSet>
bool FastOn(std::uint64_t n) {
    return IsPrimeFast(n, kSet, TableOfACount<kSet>());
}

// `count` odd candidates from `base` (made odd), with the fastest set this processor runs.
void FastPerCandidate(benchmark::State& state, std::uint64_t base, int count) {
    Compare(state, IsPrimeFast, PlainFast, base | 1,
            [base, count](Test test) { return CountPrimes(test, base | 1, count); });
    state.SetItemsProcessed(state.iterations() * count);
}

// The Fast test on a vector set, as a plain function that Compare can time.
Test FastTestOn(InstructionSet set) {
    switch (set) {
        case InstructionSet::kAvx512Ifma:
            return FastOn<InstructionSet::kAvx512Ifma>;
        case InstructionSet::kAvx512:
            return FastOn<InstructionSet::kAvx512>;
        default:
            return FastOn<InstructionSet::kAvx2Fma>;
    }
}

// The same with one vector set, where this processor runs it.
void FastOnSet(benchmark::State& state, InstructionSet set, std::uint64_t base, int count) {
    if (!IsSupported(set)) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    Compare(state, FastTestOn(set), PlainFast, base | 1,
            [base, count](Test test) { return CountPrimes(test, base | 1, count); });
    state.SetItemsProcessed(state.iterations() * count);
}

// The Fast test on `count` odd numbers from `base` (made odd) and on the even number after each,
// best of the iterations each: `even_over_odd` is the even numbers' time over the odd ones'.
// Every divisor is tried for both, so the two should cost the same.
void FastEvenAgainstOdd(benchmark::State& state, InstructionSet set, std::uint64_t base,
                        int count) {
    if (!IsSupported(set)) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const std::uint64_t odd = base | 1;
    double oddBest = 0;
    double evenBest = 0;
    bool evenFirst = false;
    for (auto _ : state) {
        const auto timeFrom = [set, count](std::uint64_t first) {
            return TimeAfterWarmUp(FastTestOn(set), first, [first, count](Test test) {
                return CountPrimes(test, first, count);
            });
        };
        const Timed before = timeFrom(evenFirst ? odd + 1 : odd);
        const Timed after = timeFrom(evenFirst ? odd : odd + 1);
        const Timed& oddRun = evenFirst ? after : before;
        const Timed& evenRun = evenFirst ? before : after;
        state.SetIterationTime(oddRun.seconds);
        oddBest = Best(oddBest, oddRun.seconds);
        evenBest = Best(evenBest, evenRun.seconds);
        evenFirst = !evenFirst;
    }
    state.counters["even_over_odd"] = oddBest > 0 ? evenBest / oddBest : 0;
}

// The divisors the Fast test tries for `count` numbers from `first`, two apart.
double DivisorsTried(std::uint64_t first, int count) {
    double divisors = 0;
    for (int i = 0; i < count; ++i) {
        divisors += static_cast<double>(
            arvelon::primality::LastFastDivisor(first + 2 * static_cast<std::uint64_t>(i)) - 1);
    }
    return divisors;
}

// Where a divisor's cost above 2^32 is compared: the odd numbers just below it.
constexpr int kBelowTwoTo32Count = 256;
constexpr std::uint64_t kBelowTwoTo32 = (std::uint64_t{1} << 32) - 2 * kBelowTwoTo32Count - 1;

// The cost of a divisor tried on `set`, in nanoseconds, for `count` odd numbers from `base` (made
// odd), for the even number after each, and for the odd numbers just below 2^32, each the best of
// the iterations, timed in turn in every iteration and each first in one of every three:
// `ns_per_divisor` (the odd numbers'), `over_below_2to32` (that over the cost below 2^32, which is
// `below_2to32_ns`) and `even_over_odd`.
void FastPerDivisor(benchmark::State& state, InstructionSet set, std::uint64_t base, int count) {
    if (!IsSupported(set)) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const struct {
        std::uint64_t first;
        int count;
    } runs[] = {{base | 1, count}, {(base | 1) + 1, count}, {kBelowTwoTo32, kBelowTwoTo32Count}};
    double best[3] = {0, 0, 0};
    int firstRun = 0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const int r = (firstRun + i) % 3;
            const auto& run = runs[r];
            const Timed timed = TimeAfterWarmUp(FastTestOn(set), run.first, [&run](Test test) {
                return CountPrimes(test, run.first, run.count);
            });
            if (r == 0) {
                state.SetIterationTime(timed.seconds);
            }
            best[r] = Best(best[r], timed.seconds * 1e9 / DivisorsTried(run.first, run.count));
        }
        firstRun = (firstRun + 1) % 3;
    }
    state.counters["ns_per_divisor"] = best[0];
    state.counters["below_2to32_ns"] = best[2];
    state.counters["over_below_2to32"] = best[2] > 0 ? best[0] / best[2] : 0;
    state.counters["even_over_odd"] = best[0] > 0 ? best[1] / best[0] : 0;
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

constexpr std::uint64_t kTwoTo31 = std::uint64_t{1} << 31;
constexpr std::uint64_t kTwoTo32 = std::uint64_t{1} << 32;
constexpr std::uint64_t kTwoTo40 = std::uint64_t{1} << 40;
constexpr std::uint64_t kTwoTo60 = std::uint64_t{1} << 60;

}  // namespace

// Each vector set this processor runs, near 10^9, where long runs spend their time; just below
// 2^31, where every level of the odd parts shares its comparisons; and just below 2^32, the last
// odd parts, whose first level compares lane by lane. Best of 5, of 256 candidates against the
// plain loop, and of 1024 odd against 1024 even ones: a tenth of a millisecond or more each, well
// above the processor clock's steps.
const bool kEachSetRegistered = [] {
    const struct {
        const char* name;
        std::uint64_t base;
    } places[] = {{"near_1e9", 1000000000},
                  {"near_2to31", kTwoTo31 - 2 * 1024 - 1},
                  {"near_2to32", kTwoTo32 - 2 * 1024 - 2}};
    const struct {
        const char* name;
        void (*bench)(benchmark::State&, InstructionSet, std::uint64_t, int);
        int count;
    } benches[] = {{"FastOnSet", FastOnSet, 256}, {"FastEvenAgainstOdd", FastEvenAgainstOdd, 1024}};
    for (const auto& bench : benches) {
        for (const InstructionSet set :
             {InstructionSet::kAvx2Fma, InstructionSet::kAvx512, InstructionSet::kAvx512Ifma}) {
            for (const auto& place : places) {
                const std::string name =
                    std::string(bench.name) + "/" + SetName(set) + "/" + place.name;
                benchmark::RegisterBenchmark(name.c_str(), bench.bench, set, place.base,
                                             bench.count)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(5);
            }
        }
    }
    return true;
}();

// Each vector set this processor runs, from 2^32 to 2^44, against its own cost just below 2^32
// (near 2^40 on both sides of it: the last numbers of the reduced and wide kernels, the first
// ones the stepped kernels take on every set): as many candidates as make some 2^24 divisors, a
// millisecond or more, best of 5.
const bool kPerDivisorRegistered = [] {
    const struct {
        const char* name;
        std::uint64_t base;
        int count;
    } places[] = {{"2to32_plus_1", kTwoTo32 + 1, 256}, {"near_2to34", kTwoTo32 * 4, 128},
                  {"near_2to36", kTwoTo32 * 16, 64},   {"below_2to40", kTwoTo40 - 2 * 16 - 1, 16},
                  {"above_2to40", kTwoTo40 + 1, 16},   {"near_2to44", kTwoTo40 * 16, 4}};
    for (const InstructionSet set :
         {InstructionSet::kAvx2Fma, InstructionSet::kAvx512, InstructionSet::kAvx512Ifma}) {
        for (const auto& place : places) {
            const std::string name =
                std::string("FastPerDivisor/") + SetName(set) + "/" + place.name;
            benchmark::RegisterBenchmark(name.c_str(), FastPerDivisor, set, place.base, place.count)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(5);
        }
    }
    return true;
}();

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
