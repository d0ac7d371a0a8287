// primality-sweep: every odd number of a range through IsPrimeFast, checked against a sieve.
//
//   primality-sweep [--from N] [--to N] [--threads N] [--set Portable|Avx2Fma|Avx512|Avx512Ifma]
//                   [--table yes|no]
//
// The default range is every odd number from 3 below 2^32, the whole domain of the odd-part
// kernels, on every processor of the machine with the fastest set it runs. A range past 2^32 is
// tested with the table a count of it makes on that set (primality/ReducedDivisorTable.h), as
// Fastest does, or with none (`--table no`), as Fast does and as a count whose memory budget
// refused it.
// Prints the progress, every disagreement, and the number of primes found; exits non-zero on a
// disagreement.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Sieve.h"
#include "primality/InstructionSet.h"
#include "primality/Primality.h"
#include "primality/ReducedDivisorTable.h"

namespace {

using arvelon::primality::InstructionSet;

// Splits the range into segments of 2^24 numbers, which worker threads claim from a shared atomic
// counter until none are left. For each segment a worker sieves the window, runs IsPrimeFast on
// its odd numbers and compares the two answers. The list of sieving primes and the optional
// divisor table are built once, before the threads start, and are only read afterwards. Totals
// gather in atomics, a mutex keeps the workers' output lines in order, and main reports and picks
// the exit code after joining everyone.
constexpr std::uint64_t kSegment = std::uint64_t{1} << 24;

struct Options {
    std::uint64_t from = 3;
    // Exclusive: with the default the last number tested is 4294967295.
    std::uint64_t to = std::uint64_t{1} << 32;
    // The library may return 0 when it cannot tell; ParseOptions then fails unless --threads gives
    // a number.
    unsigned threads = std::thread::hardware_concurrency();
    InstructionSet set = arvelon::primality::FastestSupportedSet();
    bool table = true;
};

// Matches the name exactly, case included, and leaves `set` alone when nothing fits. A set this
// machine cannot run is still accepted here; ParseOptions refuses it at its end.
bool ParseSet(const char* name, InstructionSet& set) {
    for (const InstructionSet candidate : arvelon::primality::kInstructionSets) {
        if (std::strcmp(name, arvelon::primality::SetName(candidate)) == 0) {
            set = candidate;
            return true;
        }
    }
    return false;
}

// Reads flag and value pairs; a repeated flag keeps its last value. On false, `options` may
// already be partly changed, so the caller must not use it.
bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--from") {
            // Base 0 also takes hexadecimal such as 0x100000000. Text that is no number gives 0,
            // which the final check refuses for --from, --to and --threads alike.
            options.from = std::strtoull(value, nullptr, 0);
        } else if (flag == "--to") {
            options.to = std::strtoull(value, nullptr, 0);
        } else if (flag == "--threads") {
            options.threads = static_cast<unsigned>(std::strtoul(value, nullptr, 0));
        } else if (flag == "--table") {
            if (std::strcmp(value, "yes") != 0 && std::strcmp(value, "no") != 0) {
                return false;
            }
            options.table = std::strcmp(value, "yes") == 0;
        } else if (flag == "--set") {
            if (!ParseSet(value, options.set)) {
                return false;
            }
        } else {
            return false;
        }
    }
    // argc counts the program name, so complete pairs make it odd; a flag without its value never
    // enters the loop and is caught here. `from` < `to` also guarantees at least one segment.
    return argc % 2 == 1 && options.from >= 3 && options.from < options.to && options.threads > 0 &&
           arvelon::primality::IsSupported(options.set);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: primality-sweep [--from N>=3] [--to N] [--threads N] "
                     "[--set Portable|Avx2Fma|Avx512|Avx512Ifma (supported)] [--table yes|no]\n");
        // Differs from the 1 of a disagreement, so a script can tell wrong usage from a failed
        // sweep.
        return 2;
    }
    // A composite below `to` has a prime factor no larger than the root of `to`, so one list
    // serves every window.
    const std::vector<std::uint64_t> primes = arvelon::test::PrimesBelowTheRootOf(options.to);
    const std::uint64_t tableBound =
        options.table ? arvelon::primality::FastTestTableBound(options.to, options.set) : 0;
    const auto table =
        tableBound > 0 ? std::make_unique<const arvelon::primality::ReducedDivisorTable>(tableBound)
                       : nullptr;
    // Rounds up so that a partial last segment counts; the default range gives 256.
    const std::uint64_t segments = (options.to - options.from + kSegment - 1) / kSegment;
    std::printf(
        "sweeping the odd numbers of [%llu, %llu) with %s on %u threads, %llu segments, %s\n",
        static_cast<unsigned long long>(options.from), static_cast<unsigned long long>(options.to),
        arvelon::primality::SetName(options.set), options.threads,
        static_cast<unsigned long long>(segments),
        table ? "with the table a count makes" : "without a table");
    std::fflush(stdout);

    std::atomic<std::uint64_t> nextSegment{0};
    std::atomic<std::uint64_t> primesFound{0};
    std::atomic<std::uint64_t> checked{0};
    std::atomic<std::uint64_t> disagreements{0};
    std::mutex output;
    const auto start = std::chrono::steady_clock::now();
    const auto sweep = [&] {
        // fetch_add hands each index to exactly one thread, and a faster thread simply takes more
        // segments. Each worker leaves on its first index past the end.
        for (std::uint64_t s; (s = nextSegment.fetch_add(1)) < segments;) {
            const std::uint64_t first = options.from + s * kSegment;
            // The last segment stops at `to`: by default it starts at 4278190083 and holds
            // 16777213 numbers.
            const std::uint64_t size = std::min(kSegment, options.to - first);
            const std::vector<bool> composite = arvelon::test::SieveWindow(first, size, primes);
            // Counted locally, so the shared atomics are touched once a segment instead of at
            // every number.
            std::uint64_t found = 0;
            std::uint64_t count = 0;
            // An even start moves up by one: from 10, testing begins at 11, which is composite[1]
            // because the window is still indexed from `first`.
            for (std::uint64_t n = first | 1; n < first + size; n += 2) {
                const bool prime = arvelon::primality::IsPrimeFast(n, options.set, table.get());
                found += prime;
                ++count;
                // The flags have opposite meanings, so equal values are the mismatch: for 9 the
                // sieve holds true, and IsPrimeFast must say false.
                if (prime == composite[n - first]) {
                    ++disagreements;
                    const std::lock_guard lock(output);
                    std::printf("DISAGREEMENT at %llu: IsPrimeFast says %s\n",
                                static_cast<unsigned long long>(n), prime ? "prime" : "composite");
                }
            }
            primesFound += found;
            checked += count;
            const std::lock_guard lock(output);
            // Read under the lock, so the printed times never run backwards from one line to the
            // next.
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The number is the segment's place in the range, not how many are done; segments may
            // finish out of order.
            std::printf("segment %llu of %llu done (from %llu), %.0f s\n",
                        static_cast<unsigned long long>(s + 1),
                        static_cast<unsigned long long>(segments),
                        static_cast<unsigned long long>(first), seconds);
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < options.threads; ++t) {
        threads.emplace_back(sweep);
    }
    // The workers use main's locals by reference, and the totals are final only once all have been
    // joined.
    for (std::thread& thread : threads) {
        thread.join();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("checked %llu odd numbers, %llu primes, %llu disagreements, %.0f s\n",
                static_cast<unsigned long long>(checked.load()),
                static_cast<unsigned long long>(primesFound.load()),
                static_cast<unsigned long long>(disagreements.load()), seconds);
    return disagreements.load() == 0 ? 0 : 1;
}
