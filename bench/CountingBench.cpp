// Whole counts: Fastest to 10^7 with no hand-over beside the plain loop over the same numbers,
// Fastest to 10^8 on every processor against one, Fast to 10^5 through the Qt dispatcher, and the
// bare cost of one blocking hand-over.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/CountingRun.h"
#include "platform/ProcessorCount.h"
#include "platform/WorkerThread.h"
#include "platformqt/QtDispatcher.h"
#include "primality/Primality.h"

namespace {

using namespace arvelon;

// A window that only keeps what the count shows.
class SilentView : public core::RunView {
  public:
    void ShowRunState(core::RunState) override {}
    void SetLastPrimeText(std::string_view text) override { lastPrime = text; }
    void SetCountText(std::string_view text) override { count = text; }
    void SetElapsedText(std::string_view) override {}
    void SetSaveCommandsEnabled(bool) override {}
    void RepaintNow() override {}
    void ShowRunEnd(const core::RunEnd&) override {}
    void ShowRunFailure(std::string_view) override {}

    std::string lastPrime;
    std::string count;
};

// One whole count, served by the event loop; returns its wall-clock seconds.
double CountOnce(core::CountingRun& run, core::Method method, const char* limit) {
    const auto start = std::chrono::steady_clock::now();
    run.PressCountButton(core::RunRequest{method, false, limit, true});
    while (run.State() != core::RunState::Idle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole count on every processor, with its clock reads, elapsed texts and kept list, against
// the plain test (the portable path: 64-bit remainders) alone on one over the same odd numbers in
// the same run; `speedup` is the plain time over the count's.
void FastestToTenMillion(benchmark::State& state, platform::Dispatcher& dispatcher) {
    SilentView view;
    const auto run = core::CountingRun::Create(view, dispatcher, ".");
    double countSeconds = 0;
    std::uint64_t plainPrimes = 1;  // 2, which the count's start step shows
    const auto plainStart = std::chrono::steady_clock::now();
    for (std::uint64_t n = 3; n < 10000000; n += 2) {
        plainPrimes += primality::IsPrimeFast(n, primality::InstructionSet::kPortable);
    }
    const std::chrono::duration<double> plainSeconds =
        std::chrono::steady_clock::now() - plainStart;
    for (auto _ : state) {
        countSeconds += CountOnce(*run, core::Method::Fastest, "10000000");
    }
    state.SetLabel(view.lastPrime + " / " + view.count + ", plain " + std::to_string(plainPrimes));
    state.counters["plain_s"] = plainSeconds.count();
    state.counters["speedup"] =
        plainSeconds.count() * static_cast<double>(state.iterations()) / countSeconds;
}

// Fastest to 10^8 with one worker for each processor this process may use, and with one worker
// alone, in interleaved pairs; `ratio` is the median of the pairs' every-processor time over the
// one-worker time.
void FastestEveryCoreAgainstOne(benchmark::State& state, platform::Dispatcher& dispatcher) {
    SilentView view;
    const auto one = core::CountingRun::Create(view, dispatcher, ".", {}, {1, 0, {}});
    const auto every = core::CountingRun::Create(view, dispatcher, ".");
    std::vector<double> ratios;
    for (auto _ : state) {
        const double oneSeconds = CountOnce(*one, core::Method::Fastest, "100000000");
        const double everySeconds = CountOnce(*every, core::Method::Fastest, "100000000");
        state.SetIterationTime(everySeconds);
        ratios.push_back(everySeconds / oneSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.SetLabel(view.lastPrime + " / " + view.count);
    state.counters["workers"] = platform::UsableProcessors();
    state.counters["ratio"] = ratios[ratios.size() / 2];
}

void FastToOneHundredThousand(benchmark::State& state, platform::Dispatcher& dispatcher) {
    SilentView view;
    const auto run = core::CountingRun::Create(view, dispatcher, ".");
    for (auto _ : state) {
        CountOnce(*run, core::Method::Fast, "100000");
    }
    state.SetLabel(view.lastPrime + " / " + view.count);
}

class HandOverThread : public platform::WorkerThread {
  public:
    HandOverThread(platform::Dispatcher& dispatcher, std::int64_t calls)
        : dispatcher_(dispatcher), calls_(calls) {}

  protected:
    void Run() override {
        for (std::int64_t i = 0; i < calls_; ++i) {
            dispatcher_.RunOnUiThreadAndWait([] {});
        }
    }

  private:
    platform::Dispatcher& dispatcher_;
    std::int64_t calls_;
};

void OneBlockingHandOver(benchmark::State& state, platform::Dispatcher& dispatcher) {
    constexpr std::int64_t kCalls = 20000;
    for (auto _ : state) {
        HandOverThread worker(dispatcher, kCalls);
        worker.Start();
        while (!platform::WorkerThread::WaitForAll(std::chrono::milliseconds(0))) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        worker.Join();
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

}  // namespace

// Every benchmark runs its workers' steps through the program's own dispatcher, made in main.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    platformqt::QtDispatcher dispatcher;
    benchmark::RegisterBenchmark("FastestToTenMillion", FastestToTenMillion, std::ref(dispatcher))
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
    benchmark::RegisterBenchmark("FastestEveryCoreAgainstOne", FastestEveryCoreAgainstOne,
                                 std::ref(dispatcher))
        ->UseManualTime()
        ->Unit(benchmark::kSecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("FastToOneHundredThousand", FastToOneHundredThousand,
                                 std::ref(dispatcher))
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("OneBlockingHandOver", OneBlockingHandOver, std::ref(dispatcher))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dispatcher.Close();
    return 0;
}
