// Memory of a kept list: bytes per prime at the worst moment of a long run.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>

#include "core/PrimeStore.h"

namespace {

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Appends 5*10^7 values and samples the heap right after every new block, the moment a growing
// list holds the most memory for the primes it has.
void KeptListOfFiftyMillion(benchmark::State& state) {
    constexpr std::size_t kPrimes = 50'000'000;
    double worstHeap = 0;
    double worstOwn = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        arvelon::core::PrimeStore store;
        for (std::size_t i = 0; i < kPrimes; ++i) {
            store.push_back(i);
            if (i % arvelon::core::PrimeStore::kBlockLength == 0 && i > 1'000'000) {
                const double count = static_cast<double>(i + 1);
                worstHeap = std::max(worstHeap, (HeapInUse() - before) / count);
                worstOwn = std::max(worstOwn, store.AllocatedBytes() / count);
            }
        }
        benchmark::DoNotOptimize(store.back());
    }
    state.counters["heap_bytes_per_prime"] = worstHeap;
    state.counters["list_bytes_per_prime"] = worstOwn;
}

}  // namespace

BENCHMARK(KeptListOfFiftyMillion)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
