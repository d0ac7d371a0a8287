// Saving the list of every prime below 10^8 (5,761,455 lines) against one write() of the same
// bytes, each synced to the disk; and replacing an older file with the list below 10^9
// (50,847,534 lines) by a rename, as for a file of the user's own, and in place, as for one with a
// second name. Run it in a folder on the disk a user saves to (not a tmpfs):
//
//   save_bench [folder]      the folder defaults to save-bench/ under the current one
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "Sieve.h"
#include "core/PrimeListFile.h"
#include "core/PrimeStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path& Folder() {
    static fs::path folder = "save-bench";
    return folder;
}

arvelon::core::PrimeStore PrimesBelow(std::uint64_t limit) {
    arvelon::core::PrimeStore primes;
    for (const std::uint64_t prime : arvelon::test::PrimesUpTo(limit)) {
        primes.push_back(prime);
    }
    return primes;
}

const arvelon::core::PrimeStore& PrimesBelowOneHundredMillion() {
    static const arvelon::core::PrimeStore store = PrimesBelow(100'000'000);
    return store;
}

const arvelon::core::PrimeStore& PrimesBelowOneBillion() {
    static const arvelon::core::PrimeStore store = PrimesBelow(1'000'000'000);
    return store;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A new file with `bytes` in one write(), synced as the save syncs its file.
void WriteAndSync(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written =
        fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    const bool synced = written && ::fdatasync(fd) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!synced) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The iteration's time is the save's; "write_ms" is the single write of the same bytes and
// "ratio" the save's time over it. Each makes a new file, with no older one to free.
void SavingTheListAgainstOneWrite(benchmark::State& state) {
    const arvelon::core::PrimeStore& primes = PrimesBelowOneHundredMillion();
    fs::create_directories(Folder());
    const fs::path saved = Folder() / "primes.txt";
    const fs::path single = Folder() / "one-write.txt";
    arvelon::core::WritePrimeListFile(saved.string(), primes);
    const std::string bytes = ReadBytes(saved);
    double saveSeconds = 0;
    double writeSeconds = 0;
    for (auto _ : state) {
        fs::remove(single);
        fs::remove(saved);
        const Clock::time_point writeStart = Clock::now();
        WriteAndSync(single, bytes);
        writeSeconds += SecondsSince(writeStart);

        const Clock::time_point saveStart = Clock::now();
        arvelon::core::WritePrimeListFile(saved.string(), primes);
        const double save = SecondsSince(saveStart);
        saveSeconds += save;
        state.SetIterationTime(save);
    }
    fs::remove(saved);
    fs::remove(single);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["primes"] = static_cast<double>(primes.size());
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["save_ms"] = saveSeconds / iterations * 1e3;
    state.counters["write_ms"] = writeSeconds / iterations * 1e3;
    state.counters["ratio"] = saveSeconds / writeSeconds;
}

// Replaces an older file of the list's size: by a rename (argument 0), or in place (1), which a
// second name of the file asks for. "save_ms" is the whole save.
void ReplacingAnOlderFile(benchmark::State& state) {
    const bool inPlace = state.range(0) != 0;
    const arvelon::core::PrimeStore& primes = PrimesBelowOneBillion();
    fs::create_directories(Folder());
    const fs::path saved = Folder() / "primes.txt";
    const fs::path otherName = Folder() / "other-name.txt";
    arvelon::core::WritePrimeListFile(saved.string(), primes);
    if (inPlace) {
        fs::create_hard_link(saved, otherName);
    }
    double saveSeconds = 0;
    for (auto _ : state) {
        const Clock::time_point saveStart = Clock::now();
        arvelon::core::WritePrimeListFile(saved.string(), primes);
        const double save = SecondsSince(saveStart);
        saveSeconds += save;
        state.SetIterationTime(save);
    }
    if (inPlace && fs::file_size(otherName) != fs::file_size(saved)) {
        state.SkipWithError("the second name did not get the list");
    }
    state.counters["primes"] = static_cast<double>(primes.size());
    state.counters["bytes"] = static_cast<double>(fs::file_size(saved));
    state.counters["save_ms"] = saveSeconds / static_cast<double>(state.iterations()) * 1e3;
    fs::remove(saved);
    fs::remove(otherName);
}

}  // namespace

BENCHMARK(SavingTheListAgainstOneWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK(ReplacingAnOlderFile)
    ->ArgName("in_place")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        Folder() = argv[1];
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
