// The kept list: its bytes per prime at the worst moment of a long run, and how fast a save
// reads it back.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Sieve.h"
#include "core/PrimeStore.h"
#include "primality/Primality.h"

namespace {

using arvelon::core::PrimeStore;

std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Real primes in the order a count finds them: every prime below 4*10^8, then those around the
// first prime gap over 510 (after 304,599,508,537), which takes the escape.
const std::vector<std::uint64_t>& RealPrimes() {
    static const std::vector<std::uint64_t> primes = [] {
        std::vector<std::uint64_t> found;
        const std::vector<bool> composite = arvelon::test::SieveUpTo(400'000'000);
        for (std::uint64_t n = 2; n < composite.size(); ++n) {
            if (!composite[n]) {
                found.push_back(n);
            }
        }
        for (std::uint64_t n = 304'599'500'001; n < 304'599'520'000; n += 2) {
            if (arvelon::primality::IsPrimeFast(n)) {
                found.push_back(n);
            }
        }
        return found;
    }();
    return primes;
}

// Samples the heap right after every new block, the moment a growing list holds the most memory
// for the primes it has.
void KeptListOfRealPrimes(benchmark::State& state) {
    const std::vector<std::uint64_t>& primes = RealPrimes();
    double worstHeap = 0;
    double worstOwn = 0;
    for (auto _ : state) {
        const std::size_t before = HeapInUse();
        PrimeStore store;
        std::size_t blockBytes = 0;
        for (const std::uint64_t prime : primes) {
            store.push_back(prime);
            if (store.AllocatedBytes() != blockBytes && store.size() > 1'000'000) {
                const double count = static_cast<double>(store.size());
                worstHeap = std::max(worstHeap, (HeapInUse() - before) / count);
                worstOwn = std::max(worstOwn, store.AllocatedBytes() / count);
            }
            blockBytes = store.AllocatedBytes();
        }
        benchmark::DoNotOptimize(store.back());
    }
    state.counters["primes"] = static_cast<double>(primes.size());
    state.counters["heap_bytes_per_prime"] = worstHeap;
    state.counters["list_bytes_per_prime"] = worstOwn;
}

// Reading the whole list, as a save does.
void ReadingTheKeptList(benchmark::State& state) {
    PrimeStore store;
    for (const std::uint64_t prime : RealPrimes()) {
        store.push_back(prime);
    }
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (const std::uint64_t prime : store) {
            sum += prime;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(store.size()));
}

}  // namespace

BENCHMARK(KeptListOfRealPrimes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReadingTheKeptList)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
