// Cost per candidate of the two primality tests, each beside a plain loop with 64-bit `%`.
#include <benchmark/benchmark.h>

#include "core/Primality.h"

namespace {

using arvelon::core::IsPrimeFast;
using arvelon::core::IsPrimeSlow;

// The tests as they read, with nothing but the remainder operator.
bool ReferenceSlow(std::uint64_t m) {
    bool prime = true;
    std::uint64_t d = 2;
    do {
        if (m % d == 0) {
            prime = false;
        }
        ++d;
    } while (d != m && prime);
    return prime;
}

bool ReferenceFast(std::uint64_t n) {
    bool prime = true;
    for (std::uint64_t j = 2; j * j <= n; ++j) {
        if (n % j == 0) {
            prime = false;
        }
    }
    return prime;
}

// Odd candidates of about `state.range(0)`, so both kinds of candidate are measured.
template <bool (*Test)(std::uint64_t)>
void PerCandidate(benchmark::State& state) {
    const auto base = static_cast<std::uint64_t>(state.range(0)) | 1;
    std::uint64_t n = base;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Test(n));
        n = n + 2 > base + 2000 ? base : n + 2;
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(PerCandidate<IsPrimeFast>)->Name("IsPrimeFast")->Arg(100000)->Arg(10000000);
BENCHMARK(PerCandidate<ReferenceFast>)->Name("ReferenceFast")->Arg(100000)->Arg(10000000);
BENCHMARK(PerCandidate<IsPrimeSlow>)->Name("IsPrimeSlow")->Arg(100000);
BENCHMARK(PerCandidate<ReferenceSlow>)->Name("ReferenceSlow")->Arg(100000);
