// A worker whose allocations fail, one after another from any point, still ends its run: the
// window comes back to idle with the list saveable, and nothing is left dangling.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <tuple>

#include "EventWaits.h"
#include "FileBytes.h"
#include "RecordingView.h"
#include "Sieve.h"
#include "TemporaryFolder.h"
#include "core/CountingRun.h"
#include "core/PrimeListFile.h"
#include "platform/LoopDispatcher.h"
#include "platform/WorkerThread.h"
#include "platformqt/QtDispatcher.h"

namespace {

// Once armed, every allocation made by a thread other than the test's own fails from the
// `failFrom`-th on; until then they are only counted.
struct AllocationFailures {
    std::atomic<bool> armed{false};
    std::atomic<long> failFrom{0};
    std::atomic<long> seen{0};
};
// Constant-initialised, so that allocations made before this file's statics are set up find it
// ready.
constinit AllocationFailures injected;
constinit thread_local bool onTestThread = false;

void* Allocate(std::size_t size) {
    if (injected.armed.load() && !onTestThread &&
        injected.seen.fetch_add(1) + 1 >= injected.failFrom.load()) {
        throw std::bad_alloc();
    }
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace arvelon::core {
namespace {

using namespace std::chrono_literals;

constexpr long kNever = 1L << 40;

// Arms the failures when the count shows its last prime, after the worker's last search.
class ArmingView : public test::RecordingView {
  public:
    void SetLastPrimeText(std::string_view text) override {
        RecordingView::SetLastPrimeText(text);
        if (text == armAt) {
            injected.armed.store(true);
        }
    }
    std::string armAt;
};

// The two ways a worker reaches the user-interface thread: the program's own, through Qt's event
// loop, and the loop of the tests and benchmarks.
struct DispatcherKind {
    const char* name;  // for the test's name
    std::function<std::unique_ptr<platform::BlockingDispatcher>()> make;
    // Serves the worker's calls until `done` holds; false after ten seconds.
    std::function<bool(platform::BlockingDispatcher&, const std::function<bool()>& done)> serve;
};

const DispatcherKind kDispatchers[] = {
    {"Qt", [] { return std::make_unique<platformqt::QtDispatcher>(); },
     [](platform::BlockingDispatcher&, const std::function<bool()>& done) {
         return test::ProcessEventsUntil(done, 10'000);
     }},
    {"Plain", [] { return std::make_unique<platform::LoopDispatcher>(); },
     [](platform::BlockingDispatcher& dispatcher, const std::function<bool()>& done) {
         return static_cast<platform::LoopDispatcher&>(dispatcher).PumpUntil(done, 10s);
     }},
};

class WorkerAllocationTest : public ::testing::TestWithParam<std::tuple<DispatcherKind, Method>> {
  protected:
    void SetUp() override { onTestThread = true; }
    void TearDown() override {
        injected.armed.store(false);
        dispatcher->Close();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
        std::filesystem::remove(file);
    }

    // Counts to 100 with every worker allocation failing from the `failFrom`-th after arming;
    // returns how many the worker attempted after arming.
    long CountFailingFrom(bool armAtStart, long failFrom) {
        ArmingView view;
        view.armAt = armAtStart ? "" : "97";
        auto run = CountingRun::Create(view, *dispatcher, ".");
        injected.seen.store(0);
        injected.failFrom.store(failFrom);
        injected.armed.store(armAtStart);
        run->PressCountButton(RunRequest{std::get<Method>(GetParam()), false, "100", true});
        const bool ended = kind.serve(*dispatcher, [&] { return run->State() == RunState::Idle; });
        injected.armed.store(false);
        EXPECT_TRUE(ended) << "the window never came back to idle";
        if (ended) {
            ExpectIdleAndSaveable(view, *run);
        }
        return injected.seen.load();
    }

    void ExpectIdleAndSaveable(const test::RecordingView& view, const CountingRun& run) {
        EXPECT_EQ(view.state, RunState::Idle);
        EXPECT_TRUE(view.saveEnabled);
        EXPECT_LE(view.failures.size(), 1u);
        const std::vector<std::uint64_t> kept(run.KeptPrimes().begin(), run.KeptPrimes().end());
        const std::vector<std::uint64_t> primes = test::PrimesUpTo(100);
        ASSERT_LE(kept.size(), primes.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), primes.begin()));
        ASSERT_TRUE(WritePrimeListFile(file.string(), run.KeptPrimes()));
        std::string expected = "\xEF\xBB\xBF";
        for (const std::uint64_t prime : kept) {
            expected += std::to_string(prime) + "\r\n";
        }
        EXPECT_EQ(test::ReadBytes(file), expected);
    }

    const DispatcherKind& kind = std::get<DispatcherKind>(GetParam());
    const std::unique_ptr<platform::BlockingDispatcher> dispatcher = kind.make();
    const test::TemporaryFolder folder;
    const std::filesystem::path file = folder / "primes.txt";
};

// From the worker's start: the list's first block, and whatever measuring the memory budget
// takes. After the last prime: the worker's way out of its run.
TEST_P(WorkerAllocationTest, EveryFailingAllocationStillEndsTheRun) {
    for (const bool armAtStart : {true, false}) {
        SCOPED_TRACE(armAtStart ? "failing from the worker's start"
                                : "failing after the last prime");
        const long attempted = CountFailingFrom(armAtStart, kNever);
        for (long failFrom = 1; failFrom <= attempted + 1; ++failFrom) {
            SCOPED_TRACE(testing::Message()
                         << "from allocation " << failFrom << " of " << attempted);
            CountFailingFrom(armAtStart, failFrom);
        }
    }
}

std::string CaseName(const ::testing::TestParamInfo<WorkerAllocationTest::ParamType>& info) {
    constexpr const char* kMethods[] = {"Slow", "Fast", "Fastest"};
    return std::string(std::get<DispatcherKind>(info.param).name) +
           kMethods[static_cast<int>(std::get<Method>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(EachDispatcherAndMethod, WorkerAllocationTest,
                         ::testing::Combine(::testing::ValuesIn(kDispatchers),
                                            ::testing::Values(Method::Slow, Method::Fast,
                                                              Method::Fastest)),
                         CaseName);

}  // namespace
}  // namespace arvelon::core
