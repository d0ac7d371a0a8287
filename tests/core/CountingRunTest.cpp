// Counting runs through the real workers, with display steps served by a dispatcher loop.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "FileBytes.h"
#include "FixtureTree.h"
#include "RecordingView.h"
#include "ScopedLoopDispatcher.h"
#include "Sieve.h"
#include "TemporaryFolder.h"
#include "core/CountingRun.h"
#include "core/PrimeListFile.h"
#include "core/ProgressEstimate.h"
#include "platform/WorkerThread.h"
#include "primality/Primality.h"
#include "primality/ReducedDivisorTable.h"

namespace arvelon::core {
namespace {

using namespace std::chrono_literals;
using test::ReadBytes;
using test::RecordingView;
using test::TemporaryFolder;

// Hands every display step to the loop and counts the workers at work: from a worker's first
// step until its last one, the step that returns the run to Idle, has returned to it.
class WorkerCountingDispatcher : public platform::Dispatcher {
  public:
    WorkerCountingDispatcher(platform::LoopDispatcher& loop, const RecordingView& view)
        : loop_(loop), view_(view) {}

    void RunAndWait(const std::function<void()>& call) override {
        thread_local bool counted = false;
        if (!counted) {
            counted = true;
            const int working = working_.fetch_add(1) + 1;
            int most = most_.load();
            while (working > most && !most_.compare_exchange_weak(most, working)) {
            }
        }
        bool last = false;
        loop_.RunAndWait([&] {
            const int idleShows = view_.idleShows;
            call();
            last = view_.idleShows != idleShows;
        });
        if (last) {
            working_.fetch_sub(1);
        }
    }
    bool IsUiThread() const override { return loop_.IsUiThread(); }

    int MostWorkersAtOnce() const { return most_.load(); }

  private:
    platform::LoopDispatcher& loop_;
    const RecordingView& view_;
    std::atomic<int> working_{0};
    std::atomic<int> most_{0};
};

class CountingRunTest : public ::testing::Test {
  protected:
    void TearDown() override {
        ASSERT_TRUE(dispatcher.CloseAndWaitForWorkers());
        EXPECT_EQ(view.foreignThreadCalls, 0);
    }
    // A new engine on the test's view and steps.
    std::shared_ptr<CountingRun> Engine(ListMemory memory = {}, FastestSharing sharing = {}) {
        return CountingRun::Create(view, steps, ".", std::move(memory), std::move(sharing));
    }

    void Press(Method method, std::string limit, bool infinite = false, bool save = true) {
        run->PressCountButton(RunRequest{method, infinite, std::move(limit), save});
        estimate.reset();
    }
    void Count(Method method, std::string limit, bool save = true) {
        Press(method, std::move(limit), false, save);
        WaitForEnd();
    }
    void WaitForEnd() {
        ASSERT_TRUE(dispatcher.PumpUntil([this] { return run->State() == RunState::Idle; }, 120s));
    }
    // Serves display steps until the count has shown at least `primes` primes.
    void PumpUntilCount(std::uint64_t primes) {
        ASSERT_TRUE(dispatcher.PumpUntil(
            [&] {
                return !view.count.empty() && view.count != kLoadingText &&
                       std::stoull(view.count) >= primes;
            },
            60s));
    }

    // Waits for `done` without serving steps, as a Fastest run hands over none until its end.
    static bool Eventually(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        return done();
    }
    // The kept list is every prime from 2 up to its last, without a gap, and the window shows its
    // last prime and its length.
    void ExpectAWholeListShown() {
        const PrimeStore& kept = run->KeptPrimes();
        ASSERT_FALSE(kept.empty());
        const std::vector<std::uint64_t> primes = test::PrimesUpTo(kept.back());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), primes.begin(), primes.end()));
        EXPECT_EQ(view.count, std::to_string(kept.size()));
        EXPECT_EQ(view.lastPrime, std::to_string(kept.back()));
    }

    // The running count's progress as the window reads it: the candidate reached, taken with the
    // elapsed time as one more reading of an estimate of the count's own.
    struct Reading {
        std::uint64_t reached = 0;
        std::optional<double> fraction;
        std::optional<std::int64_t> msLeft;
    };
    Reading Read() {
        if (!estimate) {
            estimate.emplace(run->Settings().method, run->Settings().countLimit,
                             run->Settings().endless);
        }
        const std::uint64_t reached = run->Reached();
        estimate->Add(run->ElapsedMs(), reached);
        return {reached, estimate->Fraction(), estimate->MillisecondsLeft()};
    }

    test::ScopedLoopDispatcher dispatcher;
    RecordingView view;
    WorkerCountingDispatcher steps{dispatcher, view};
    std::shared_ptr<CountingRun> run = Engine();
    std::optional<ProgressEstimate> estimate;
};

struct KnownCount {
    Method method;
    const char* limit;
    const char* lastPrime;
    const char* count;
};

TEST_F(CountingRunTest, EveryMethodFindsTheKnownCounts) {
    const KnownCount cases[] = {
        {Method::Slow, "10", "7", "4"},
        {Method::Fast, "10", "7", "4"},
        {Method::Fastest, "10", "7", "4"},
        {Method::Slow, "100", "97", "25"},
        {Method::Fast, "100", "97", "25"},
        {Method::Fastest, "100", "97", "25"},
        {Method::Slow, "100000", "99991", "9592"},
        {Method::Fast, "100000", "99991", "9592"},
        {Method::Fastest, "100000", "99991", "9592"},
        {Method::Fast, "4", "3", "2"},
        {Method::Slow, "4", "3", "2"},
        {Method::Fast, "97", "97", "25"},  // an odd prime limit is itself tested
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "method " << static_cast<int>(c.method) << " to " << c.limit);
        Count(c.method, c.limit);
        EXPECT_EQ(view.lastPrime, c.lastPrime);
        EXPECT_EQ(view.count, c.count);
        EXPECT_EQ(view.state, RunState::Idle);
        EXPECT_EQ(std::to_string(run->KeptPrimes().size()), c.count);
        EXPECT_EQ(std::to_string(run->KeptPrimes().back()), c.lastPrime);
        EXPECT_TRUE(view.elapsed.ends_with(" s")) << view.elapsed;
    }
}

TEST_F(CountingRunTest, LimitsBelowFourAnswerAtOnceWithoutAWorker) {
    const struct {
        const char* limit;
        const char* lastPrime;
        const char* count;
    } cases[] = {{"", "0", "0"},    {"0", "0", "0"}, {"1", "0", "0"}, {"-7", "0", "0"},
                 {"abc", "0", "0"}, {"2", "2", "1"}, {"3", "3", "2"}};
    Count(Method::Fast, "10");  // a list from an earlier run must survive
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        Press(Method::Slow, c.limit);
        EXPECT_EQ(run->State(), RunState::Idle);
        EXPECT_EQ(view.lastPrime, c.lastPrime);
        EXPECT_EQ(view.count, c.count);
        EXPECT_EQ(view.elapsed, "0 s");
        EXPECT_EQ(view.state, RunState::Idle);
        EXPECT_EQ(std::vector<std::uint64_t>(run->KeptPrimes().begin(), run->KeptPrimes().end()),
                  (std::vector<std::uint64_t>{2, 3, 5, 7}));
        EXPECT_TRUE(view.saveEnabled);
    }
}

TEST_F(CountingRunTest, LiveMethodsShowEveryPrimeInOrder) {
    for (const Method method : {Method::Slow, Method::Fast}) {
        Count(method, "30");
        EXPECT_EQ(view.lastPrimeHistory.back(), "29");
        std::vector<std::string> shown(view.lastPrimeHistory.end() - 10,
                                       view.lastPrimeHistory.end());
        EXPECT_EQ(shown, (std::vector<std::string>{"2", "3", "5", "7", "11", "13", "17", "19", "23",
                                                   "29"}));
        view.lastPrimeHistory.clear();
    }
}

TEST_F(CountingRunTest, InfiniteRunStartsAtTwoAndStopsOnTheSecondPress) {
    for (const Method method : {Method::Slow, Method::Fast, Method::Fastest}) {
        SCOPED_TRACE(static_cast<int>(method));
        Press(method, "5", /*infinite=*/true);
        EXPECT_EQ(view.state, RunState::Running);
        if (method != Method::Fastest) {
            EXPECT_EQ(view.lastPrimeHistory.back(), "2");
            EXPECT_EQ(view.countHistory.back(), "1");
            PumpUntilCount(200);  // well past the limit text, which Infinite ignores
        } else {
            std::this_thread::sleep_for(50ms);
        }
        Press(method, "5", true);  // stop
        EXPECT_EQ(view.state, RunState::Stopping);
        EXPECT_TRUE(run->StopRequested());
        WaitForEnd();
        // The list holds 2 and every prime found until the stop, and the window shows it.
        ASSERT_GE(run->KeptPrimes().size(), 2u);
        ExpectAWholeListShown();
    }
}

// Fastest on any number of workers gives what one worker gives: the count, last prime and list of
// a sieve, with segments of their own size and of two candidates. One case for each number of
// workers, as each takes minutes under ThreadSanitizer.
class FastestWorkersTest : public CountingRunTest, public testing::WithParamInterface<unsigned> {};

TEST_P(FastestWorkersTest, CountWhatASieveFinds) {
    const std::vector<std::uint64_t> primes = test::PrimesUpTo(10'000'000);
    for (const std::uint64_t segment : {std::uint64_t{0}, std::uint64_t{2}}) {
        run = Engine({}, {GetParam(), segment, {}});
        for (const std::uint64_t limit : {4, 10, 100, 100'000, 1'000'000, 10'000'000}) {
            SCOPED_TRACE(testing::Message()
                         << "segments of " << segment << " candidates, to " << limit);
            Count(Method::Fastest, std::to_string(limit));
            const auto end = std::upper_bound(primes.begin(), primes.end(), limit);
            EXPECT_EQ(view.count, std::to_string(end - primes.begin()));
            EXPECT_EQ(view.lastPrime, std::to_string(*(end - 1)));
            EXPECT_TRUE(view.elapsed.ends_with(" s")) << view.elapsed;
            EXPECT_TRUE(std::equal(run->KeptPrimes().begin(), run->KeptPrimes().end(),
                                   primes.begin(), end));
        }
    }
}

// Across 2^32, where the Fast test's kernels change, the workers still give what a sieve finds:
// 2, then the primes of a window that a run started below 2^32 reaches.
TEST_P(FastestWorkersTest, AcrossTwoTo32CountWhatASieveFinds) {
    constexpr std::uint64_t kFirst = (std::uint64_t{1} << 32) - 4001;
    constexpr std::uint64_t kWidth = 12000;
    run = Engine({}, {GetParam(), 0, {}, kFirst});
    Count(Method::Fastest, std::to_string(kFirst + kWidth - 1));
    const std::vector<bool> composite = test::SieveWindow(kFirst, kWidth);
    std::vector<std::uint64_t> expected = {2};
    for (std::uint64_t n = kFirst; n < kFirst + kWidth; n += 2) {
        if (!composite[n - kFirst]) {
            expected.push_back(n);
        }
    }
    EXPECT_EQ(view.count, std::to_string(expected.size()));
    EXPECT_EQ(view.lastPrime, std::to_string(expected.back()));
    EXPECT_TRUE(std::equal(run->KeptPrimes().begin(), run->KeptPrimes().end(), expected.begin(),
                           expected.end()));
}

INSTANTIATE_TEST_SUITE_P(Workers, FastestWorkersTest, testing::Values(1u, 2u, 3u, 8u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             return std::to_string(info.param);
                         });

// Holds the workers of a Fastest run where a test says, and lets them go on when it says.
class SegmentGate {
  public:
    // A worker that ends a segment for which `holds` is true waits there until Open.
    std::function<void(unsigned, std::uint64_t)> Hook(
        std::function<bool(unsigned worker, std::uint64_t segment)> holds) {
        return [this, holds = std::move(holds)](unsigned worker, std::uint64_t segment) {
            std::unique_lock lock(mutex_);
            ++ended_;
            if (holds(worker, segment)) {
                ++held_;
                changed_.notify_all();
                changed_.wait(lock, [this] { return open_; });
            }
            changed_.notify_all();
        };
    }
    int Held() {
        std::lock_guard lock(mutex_);
        return held_;
    }
    int Ended() {
        std::lock_guard lock(mutex_);
        return ended_;
    }
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    int ended_ = 0;
    bool open_ = false;
};

// The first segment is held back until the texts have been read: a quick count on many
// processors could otherwise end before the press returns.
TEST_F(CountingRunTest, FastestShowsLoadingUntilTheEnd) {
    SegmentGate gate;
    run = Engine({}, {0, 0, gate.Hook([](unsigned, std::uint64_t s) { return s == 0; })});
    Press(Method::Fastest, "100000");
    EXPECT_EQ(view.lastPrime, kLoadingText);
    EXPECT_EQ(view.count, kLoadingText);
    EXPECT_EQ(view.elapsed, kLoadingText);
    EXPECT_EQ(view.repaints, 1);
    gate.Open();
    WaitForEnd();
    // "0 s" and "2" / "1" from the start step, "Loading...", then the final values once.
    EXPECT_EQ(view.lastPrimeHistory, (std::vector<std::string>{"2", kLoadingText.data(), "99991"}));
    EXPECT_EQ(view.countHistory, (std::vector<std::string>{"1", kLoadingText.data(), "9592"}));
    ASSERT_EQ(view.elapsedHistory.size(), 3u);
    EXPECT_TRUE(view.elapsedHistory.back().ends_with(" s"));
}

// A stop takes effect after each worker's candidate in progress; the run keeps and shows the range
// below the first candidate not done. Segments of two candidates: segment s holds 3 + 4s and
// 5 + 4s. Three workers may have 3 * 3 segments out from the first one not handed over: with
// segment 0 held back, the other two end segments 1 to 8 and then wait.
TEST_F(CountingRunTest, AStoppedFastestRunKeepsTheRangeBelowTheFirstCandidateNotDone) {
    const struct {
        const char* name;
        unsigned workers;
        std::uint64_t heldSegment;
        int endedByTheStop;
        const char* lastPrime;
        const char* count;
    } cases[] = {
        {"one worker, stopped once it has ended segment 10", 1, 10, 11, "43", "14"},
        {"three workers, one held back at segment 0 while the others run ahead", 3, 0, 9, "37",
         "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SegmentGate gate;
        run =
            Engine({}, {c.workers, 2,
                        gate.Hook([&c](unsigned, std::uint64_t s) { return s == c.heldSegment; })});
        Press(Method::Fastest, "1000000");
        ASSERT_TRUE(
            Eventually([&] { return gate.Held() == 1 && gate.Ended() == c.endedByTheStop; }));
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(gate.Ended(), c.endedByTheStop)
            << "the workers ran past the waiting segments' cap";
        run->Stop();
        gate.Open();
        WaitForEnd();
        EXPECT_EQ(view.lastPrime, c.lastPrime);
        EXPECT_EQ(view.count, c.count);
        ExpectAWholeListShown();
    }
    for (const unsigned workers : {2u, 8u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers, stopped wherever they are");
        std::atomic<bool> reached{false};
        run = Engine({}, {workers, 0, [&](unsigned worker, std::uint64_t segment) {
                              if (worker == workers - 1 && segment >= 20) {
                                  reached.store(true);
                              }
                          }});
        Press(Method::Fastest, "100000000");
        ASSERT_TRUE(Eventually([&] { return reached.load(); }));
        run->Stop();
        WaitForEnd();
        ExpectAWholeListShown();
    }
}

// Fastest's time is the one at its last candidate, as one worker would show it: with one
// segment's worker held back for a known time, every later candidate is tested after it.
TEST_F(CountingRunTest, FastestShowsTheTimeAtItsLastCandidate) {
    constexpr auto kHeld = 300ms;
    run = Engine({}, {1, 2, [&](unsigned, std::uint64_t segment) {
                          if (segment == 0) {
                              std::this_thread::sleep_for(kHeld);
                          }
                      }});
    Count(Method::Fastest, "1000");
    ASSERT_TRUE(view.elapsed.ends_with(" s")) << view.elapsed;
    const double seconds = std::stod(view.elapsed);
    EXPECT_GE(seconds, 0.3) << view.elapsed;
    EXPECT_LT(seconds, 60.0) << view.elapsed;
}

// Serves the steps through `loop`, each step that writes the elapsed time taking 50 ms more, as a
// busy window would: the time a count ends at then lies well after the time its last candidate
// was shown at.
class SlowElapsedDispatcher : public platform::Dispatcher {
  public:
    SlowElapsedDispatcher(platform::LoopDispatcher& loop, const RecordingView& view)
        : loop_(loop), view_(view) {}

    void RunAndWait(const std::function<void()>& call) override {
        loop_.RunAndWait([&] {
            const std::size_t shown = view_.elapsedHistory.size();
            call();
            if (view_.elapsedHistory.size() != shown) {
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    bool IsUiThread() const override { return loop_.IsUiThread(); }

  private:
    platform::LoopDispatcher& loop_;
    const RecordingView& view_;
};

// The end's time, which the notice of a long count shows, is the one the elapsed label shows: the
// time at the last candidate, not the time the end is handed over at. A Fastest worker held after
// its last segment, and a window slow to show Slow and Fast's times, part the two.
TEST_F(CountingRunTest, TheEndsTimeIsTheOneTheLabelShows) {
    SlowElapsedDispatcher slowSteps(dispatcher, view);
    const struct {
        Method method;
        FastestSharing sharing;
    } cases[] = {
        {Method::Slow, {}},
        {Method::Fast, {}},
        {Method::Fastest,
         {1, 2,
          [](unsigned, std::uint64_t segment) {
              if (segment == 1) {
                  std::this_thread::sleep_for(300ms);
              }
          }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        run = CountingRun::Create(view, slowSteps, ".", {}, c.sharing);
        view.ends.clear();
        Count(c.method, "10");
        ASSERT_EQ(view.ends.size(), 1u);
        EXPECT_EQ(ElapsedText(view.ends[0].elapsedMs, "."), view.elapsed);
    }
}

// Readings of a running count follow the candidates its workers have reached: for Fastest the
// range handed over in order, which stays below a segment held back (segment s holds 3 + 4s and
// 5 + 4s, so ten segments end below 43); the estimate lies strictly between the ends meanwhile,
// and reaches 1 at the limit. Slow and Fast readings never go back and stand at or past the last
// prime the window shows.
TEST_F(CountingRunTest, ProgressFollowsTheCandidatesReached) {
    SegmentGate gate;
    run = Engine({}, {3, 2, gate.Hook([](unsigned, std::uint64_t s) { return s == 10; })});
    Press(Method::Fastest, "100000");
    ASSERT_TRUE(Eventually([&] { return gate.Held() == 1; }));
    std::this_thread::sleep_for(20ms);
    for (int reading = 0; reading < 3; ++reading) {
        const Reading held = Read();
        EXPECT_EQ(held.reached, 43u);
        ASSERT_TRUE(held.fraction.has_value());
        EXPECT_GT(*held.fraction, 0.0);
        EXPECT_LT(*held.fraction, 0.01);
    }
    gate.Open();
    WaitForEnd();
    EXPECT_GE(Read().reached, 100001u);
    EXPECT_EQ(Read().fraction, 1.0);

    for (const Method method : {Method::Slow, Method::Fast}) {
        SCOPED_TRACE(static_cast<int>(method));
        Press(method, "100000");
        std::uint64_t previous = 0;
        for (const std::uint64_t primes : {100u, 1000u, 5000u}) {
            PumpUntilCount(primes);
            // The worker waits in a step at or past the last prime shown.
            const Reading reading = Read();
            EXPECT_GE(reading.reached, previous);
            EXPECT_GE(reading.reached, std::stoull(view.lastPrime));
            previous = reading.reached;
        }
        WaitForEnd();
        EXPECT_EQ(Read().fraction, 1.0);
    }
}

TEST_F(CountingRunTest, AnEndlessCountHasNoFraction) {
    Press(Method::Fast, "", /*infinite=*/true);
    PumpUntilCount(100);
    const Reading reading = Read();
    EXPECT_GE(reading.reached, 541u);  // the hundredth prime
    EXPECT_FALSE(reading.fraction.has_value());
    EXPECT_FALSE(reading.msLeft.has_value());
    run->Stop();
    WaitForEnd();
}

// The view learns how every count that started its workers ended, and with what limit; a limit
// answered at once starts no count and ends none.
TEST_F(CountingRunTest, TheViewLearnsHowEachCountEnded) {
    Count(Method::Fast, "100");
    Count(Method::Fastest, "1000");
    Press(Method::Slow, "3");
    Press(Method::Slow, "", /*infinite=*/true);
    PumpUntilCount(10);
    run->Stop();
    WaitForEnd();
    Press(Method::Fastest, "100000000");
    run->Stop();
    WaitForEnd();
    ASSERT_EQ(view.ends.size(), 4u);
    EXPECT_EQ(view.ends[0].ending, RunEnding::Completed);
    EXPECT_EQ(view.ends[0].limit, 100u);
    EXPECT_EQ(view.ends[1].ending, RunEnding::Completed);
    EXPECT_EQ(view.ends[1].limit, 1000u);
    EXPECT_EQ(view.ends[2].ending, RunEnding::Stopped);
    EXPECT_FALSE(view.ends[2].limit.has_value());
    EXPECT_EQ(view.ends[3].ending, RunEnding::Stopped);
    EXPECT_EQ(view.ends[3].limit, 100000000u);
    for (const RunEnd& end : view.ends) {
        EXPECT_GE(end.elapsedMs, 0);
        EXPECT_LT(end.elapsedMs, 60000);
    }
}

TEST_F(CountingRunTest, APressWhileTheStoppedWorkerFinishesStartsNothing) {
    Press(Method::Slow, "", /*infinite=*/true);
    // The worker now waits for its first display step, which nobody serves yet.
    Press(Method::Slow, "", true);  // stop
    EXPECT_EQ(view.state, RunState::Stopping);
    Press(Method::Fast, "100");  // ignored: the old worker has not finished
    EXPECT_EQ(view.state, RunState::Stopping);
    WaitForEnd();
    EXPECT_EQ(view.state, RunState::Idle);
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    Count(Method::Fast, "100");
    EXPECT_EQ(view.count, "25");
}

// The window learns every state the run enters, when it enters it, and only then.
TEST_F(CountingRunTest, TheViewSeesEachStateTheRunEnters) {
    using enum RunState;
    Count(Method::Fast, "100");
    EXPECT_EQ(view.stateHistory, (std::vector{Running, Idle})) << "a run to its limit";
    view.stateHistory.clear();
    Press(Method::Fast, "3");
    EXPECT_EQ(view.stateHistory, (std::vector{Running, Idle})) << "a limit answered at once";
    view.stateHistory.clear();
    Press(Method::Slow, "", /*infinite=*/true);
    EXPECT_EQ(run->State(), Running);
    Press(Method::Slow, "", true);  // stop
    Press(Method::Slow, "", true);  // ignored while the worker finishes
    run->Stop();                    // nothing left to stop
    EXPECT_EQ(run->State(), Stopping);
    WaitForEnd();
    EXPECT_EQ(run->State(), Idle);
    EXPECT_EQ(view.stateHistory, (std::vector{Running, Stopping, Idle})) << "a stopped run";
}

TEST_F(CountingRunTest, AThousandRapidPressesNeverRunTwoWorkers) {
    for (const Method method : {Method::Slow, Method::Fast, Method::Fastest}) {
        SCOPED_TRACE(static_cast<int>(method));
        for (int press = 0; press < 1000; ++press) {
            Press(method, "", /*infinite=*/true);
            dispatcher.PumpUntil([] { return false; }, std::chrono::milliseconds(press % 3));
        }
        if (view.state == RunState::Running) {
            Press(method, "", true);
        }
        WaitForEnd();
        ASSERT_TRUE(platform::WorkerThread::WaitForAll(10s));
        EXPECT_EQ(steps.MostWorkersAtOnce(), 1);
        EXPECT_EQ(view.state, RunState::Idle);
        EXPECT_EQ(view.count, std::to_string(run->KeptPrimes().size()));
        EXPECT_EQ(view.lastPrime, std::to_string(run->KeptPrimes().back()));
    }
}

TEST_F(CountingRunTest, SaveCommandsFollowTheListAcrossRuns) {
    EXPECT_FALSE(view.saveEnabled);
    Count(Method::Fast, "10", /*save=*/false);
    EXPECT_FALSE(view.saveEnabled);
    EXPECT_TRUE(run->KeptPrimes().empty());
    Count(Method::Fast, "10", /*save=*/true);
    EXPECT_TRUE(view.saveEnabled);
    Press(Method::Fast, "100000", false, /*save=*/false);
    EXPECT_FALSE(view.saveEnabled) << "the list must not be saved while a worker changes it";
    WaitForEnd();
    EXPECT_TRUE(view.saveEnabled) << "enabled once, the save command stays available";
    EXPECT_TRUE(run->KeptPrimes().empty()) << "the unsaved run emptied the list";
}

// A save gives the list of the last count that ran workers, if that count kept one; otherwise it
// starts nothing and the view is told why. A limit below 4 runs no worker and leaves the list
// as it was, whatever the box said.
TEST_F(CountingRunTest, ASaveAfterACountThatKeptNoListStartsNothingAndSaysWhy) {
    struct Press {
        const char* limit;
        bool keep;
    };
    const std::vector<std::uint64_t> upTo10 = {2, 3, 5, 7};
    const struct {
        const char* name;
        std::vector<Press> presses;
        std::optional<std::vector<std::uint64_t>> saved;  // none: refused
    } cases[] = {
        {"kept", {{"10", true}}, upTo10},
        {"kept, then not", {{"10", true}, {"100", false}}, std::nullopt},
        {"kept, then below four without", {{"10", true}, {"3", false}}, upTo10},
        {"not kept, then below four with",
         {{"10", true}, {"100", false}, {"3", true}},
         std::nullopt},
        {"kept again", {{"10", true}, {"100", false}, {"10", true}}, upTo10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run = Engine();
        view.failures.clear();
        for (const Press& press : c.presses) {
            Count(Method::Fast, press.limit, press.keep);
        }
        ASSERT_TRUE(view.saveEnabled);
        SaveStart start = run->BeginSave();
        const PrimeStore* list = start.hold.List();
        if (c.saved) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(std::vector<std::uint64_t>(list->begin(), list->end()), *c.saved);
            EXPECT_TRUE(view.failures.empty());
            EXPECT_TRUE(run->Saving());
            { const SaveHold ended = std::move(start.hold); }
            EXPECT_FALSE(run->Saving()) << "the hold's end ends the save";
        } else {
            EXPECT_EQ(list, nullptr);
            EXPECT_TRUE(start.explained);
            EXPECT_EQ(view.failures,
                      std::vector<std::string>{"The last count kept no list: tick \"Save Prime "
                                               "Number List\" before counting."});
            EXPECT_FALSE(run->Saving());
        }
        EXPECT_TRUE(view.saveEnabled) << "the save command stays on once a list was kept";
    }
}

TEST_F(CountingRunTest, ARunToTenWritesTheKnownFile) {
    Count(Method::Fast, "10");
    const TemporaryFolder folder;
    WritePrimeListFile((folder / "primes.txt").string(), run->KeptPrimes());
    EXPECT_EQ(ReadBytes(folder / "primes.txt"),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");
}

// The kernel's memory figures for a machine or control group of `total` bytes (1 GiB unless told),
// as fixture files that are planted anew as the kept list grows, the way the kernel's own figures
// would follow it.
class SimulatedKernel {
  public:
    enum class Source { SystemMemory, ControlGroupV1, ControlGroupV2 };
    static constexpr std::uint64_t kTotal = std::uint64_t{1} << 30;

    SimulatedKernel(std::filesystem::path root, Source source, std::uint64_t room,
                    std::uint64_t total = kTotal)
        : root_(std::move(root)), source_(source), room_(room), total_(total) {
        std::filesystem::create_directories(root_);
        Reflect(0);
    }
    platform::KernelSources Sources() const { return {root_ / "proc", root_ / "cgroup"}; }

    // Plants the figures with `listBytes` taken from the room given at the start; a Fast run
    // steps at every prime, so figures that have not changed are not planted again.
    void Reflect(std::uint64_t listBytes) {
        if (listBytes == reflected_) {
            return;
        }
        reflected_ = listBytes;
        test::Plant(root_, Figures(total_ - (room_ - listBytes)));
    }

  private:
    test::Files Figures(std::uint64_t used) const {
        const std::string usedText = std::to_string(used) + "\n";
        const std::string totalText = std::to_string(total_) + "\n";
        switch (source_) {
            case Source::SystemMemory:
                return {{"proc/meminfo", "MemTotal: " + std::to_string(total_ / 1024) +
                                             " kB\nMemAvailable: " +
                                             std::to_string((total_ - used) / 1024) + " kB\n"}};
            case Source::ControlGroupV1:
                return {{"proc/self/cgroup", "4:memory:/app\n0::/\n"},
                        {"cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"},
                        {"cgroup/memory/memory.usage_in_bytes", usedText},
                        {"cgroup/memory/app/memory.limit_in_bytes", totalText},
                        {"cgroup/memory/app/memory.usage_in_bytes", usedText}};
            case Source::ControlGroupV2:
                return {{"proc/self/cgroup", "0::/app\n"},
                        {"cgroup/memory.current", usedText},
                        {"cgroup/app/memory.max", totalText},
                        {"cgroup/app/memory.current", usedText}};
        }
        return {};
    }

    std::filesystem::path root_;
    Source source_;
    std::uint64_t room_;
    std::uint64_t total_;
    std::optional<std::uint64_t> reflected_;
};

// A view that lets the simulated kernel catch up with the list at every display step, while the
// worker waits.
class KernelFollowingView : public RecordingView {
  public:
    void SetCountText(std::string_view text) override {
        RecordingView::SetCountText(text);
        if (afterEachStep) {
            afterEachStep();
        }
    }
    std::function<void()> afterEachStep;
};

class ListBudgetTest : public CountingRunTest {
  protected:
    void TearDown() override {
        CountingRunTest::TearDown();
        EXPECT_EQ(budgetView.foreignThreadCalls, 0);
    }
    KernelFollowingView budgetView;
    const TemporaryFolder folder;
    // The simulated kernel's files, made afresh for each case.
    const std::filesystem::path root = folder / "kernel";
};

// Past 2^32 a set whose Fast test reads a table gets one from the start step where the budget
// leaves room for it, and runs without one where it does not: three workers find what a sieve
// finds either way, and the run does not fail.
TEST_F(ListBudgetTest, AFastestRunPastTwoTo32CountsWithTheTableOrWithoutIt) {
    constexpr std::uint64_t kFirst = (std::uint64_t{1} << 32) - 4001;
    constexpr std::uint64_t kWidth = 12000;
    const std::uint64_t tableBytes = primality::ReducedDivisorTable::BytesFor(
        primality::FastTestTableBound(kFirst + kWidth, primality::InstructionSet::kAvx2Fma));
    if (!primality::IsSupported(primality::InstructionSet::kAvx2Fma)) {
        GTEST_SKIP() << "this processor runs no set whose Fast test reads a table";
    }
    // Half the table leaves room for the list's blocks.
    ASSERT_GT(tableBytes, 2 * PrimeStore::kBlockBytes);
    const std::vector<bool> composite = test::SieveWindow(kFirst, kWidth);
    std::uint64_t expected = 1;
    for (std::uint64_t n = kFirst; n < kFirst + kWidth; n += 2) {
        expected += composite[n - kFirst] ? 0 : 1;
    }
    for (const primality::InstructionSet set :
         {primality::InstructionSet::kAvx2Fma, primality::InstructionSet::kAvx512}) {
        if (!primality::IsSupported(set)) {
            continue;
        }
        for (const std::uint64_t room : {tableBytes * 2, tableBytes / 2}) {
            SCOPED_TRACE(testing::Message() << primality::SetName(set) << ", room " << room);
            std::filesystem::remove_all(root);
            SimulatedKernel kernel(root, SimulatedKernel::Source::ControlGroupV2,
                                   platform::MarginFor(SimulatedKernel::kTotal, 0) + room);
            run = CountingRun::Create(budgetView, steps, ".", {kernel.Sources()},
                                      {3, 0, {}, kFirst, set});
            run->PressCountButton(
                RunRequest{Method::Fastest, false, std::to_string(kFirst + kWidth - 1), true});
            WaitForEnd();
            EXPECT_TRUE(budgetView.failures.empty());
            EXPECT_EQ(budgetView.count, std::to_string(expected));
            EXPECT_EQ(run->KeptPrimes().size(), expected);
        }
    }
}

// A budget that leaves room for a few blocks ends the run with the message once they are taken;
// the list keeps every prime found before the refused append, and a save writes them all.
TEST_F(ListBudgetTest, ARunStopsWhenTheKernelLeavesNoRoomForAnotherBlock) {
    using Source = SimulatedKernel::Source;
    const struct {
        const char* name;
        Method method;
        Source source;
        std::size_t blockBytes;
        std::size_t blocksThatFit;
    } cases[] = {
        {"Slow, control group v2", Method::Slow, Source::ControlGroupV2, 256, 3},
        {"Fast, control group v1", Method::Fast, Source::ControlGroupV1, 256, 3},
        {"Fast, available memory", Method::Fast, Source::SystemMemory, 1024, 3},
        {"Fastest, no room at all", Method::Fastest, Source::SystemMemory, 1024, 0},
    };
    const std::vector<std::uint64_t> primes = test::PrimesUpTo(1'000'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        const std::uint64_t room = platform::MarginFor(SimulatedKernel::kTotal, 0) +
                                   c.blocksThatFit * c.blockBytes + c.blockBytes / 2;
        SimulatedKernel kernel(root, c.source, room);
        run = CountingRun::Create(budgetView, steps, ".", {kernel.Sources(), c.blockBytes});
        budgetView.afterEachStep = [&] { kernel.Reflect(run->KeptPrimes().AllocatedBytes()); };
        budgetView.failures.clear();
        run->PressCountButton(RunRequest{c.method, false, "1000000", true});
        WaitForEnd();

        ASSERT_EQ(budgetView.failures.size(), 1u);
        ASSERT_EQ(budgetView.ends.size(), 1u);
        EXPECT_EQ(budgetView.ends[0].ending, RunEnding::Failed);
        budgetView.ends.clear();
        EXPECT_EQ(budgetView.state, RunState::Idle);
        EXPECT_TRUE(budgetView.saveEnabled);
        EXPECT_EQ(run->KeptPrimes().AllocatedBytes() / c.blockBytes, c.blocksThatFit);
        const std::vector<std::uint64_t> kept(run->KeptPrimes().begin(), run->KeptPrimes().end());
        ASSERT_LE(kept.size(), primes.size());
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), primes.begin()));
        // The window shows the prime whose append was refused, one ahead of the list; the message
        // says what the list holds.
        EXPECT_EQ(budgetView.count, std::to_string(kept.size() + 1));
        const std::string stopped =
            "There is not enough memory to keep every prime found, so the "
            "count stopped after " +
            budgetView.count + " primes. ";
        EXPECT_EQ(
            budgetView.failures[0],
            stopped + (kept.empty() ? "The list of primes is empty: there was no memory for "
                                      "it at all."
                                    : "The list holds the first " + std::to_string(kept.size()) +
                                          " of them, up to " + std::to_string(kept.back()) +
                                          ", and can be saved."));

        const auto path = root / "primes.txt";
        WritePrimeListFile(path.string(), run->KeptPrimes());
        std::string expected = "\xEF\xBB\xBF";
        for (const std::uint64_t prime : kept) {
            expected += std::to_string(prime) + "\r\n";
        }
        EXPECT_EQ(ReadBytes(path), expected);
    }
}

// Fastest's waiting segments hold their primes in buffers that answer to the budget too: a budget
// that takes every block of the list but not a buffer's growth ends the run there, with the list
// whole up to the refused prime. One worker with segments of 2^16 candidates: the first segment's
// buffer takes 64 primes, then 64 more, and is refused the 128 after them, at the 130th prime.
TEST_F(ListBudgetTest, AFastestBufferTheBudgetRefusesEndsTheRunWithTheListWhole) {
    // Above 512 bytes and below 1024, counted in bytes as a control group counts them.
    constexpr std::uint64_t kRoomForOneRequest = 1000;
    SimulatedKernel kernel(root, SimulatedKernel::Source::ControlGroupV2,
                           platform::MarginFor(SimulatedKernel::kTotal, 0) + kRoomForOneRequest);
    run = CountingRun::Create(budgetView, steps, ".", {kernel.Sources(), 256},
                              {1, std::uint64_t{1} << 16, {}});
    run->PressCountButton(RunRequest{Method::Fastest, false, "1000000", true});
    WaitForEnd();

    EXPECT_EQ(budgetView.failures.size(), 1u);
    const std::vector<std::uint64_t> kept(run->KeptPrimes().begin(), run->KeptPrimes().end());
    EXPECT_EQ(kept, test::PrimesUpTo(727));  // 2 and the 128 primes the buffer kept
    EXPECT_EQ(budgetView.lastPrime, "733");
    EXPECT_EQ(budgetView.count, "130");
}

// On a large machine with little of it free, a list that stays small keeps every prime; with less
// free than the floor of the margin, the list is refused its first block.
TEST_F(ListBudgetTest, ASmallListGoesOnWhereLittleOfALargeMachineIsFree) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const struct {
        const char* name;
        std::uint64_t available;
        std::size_t primesKept;
    } cases[] = {
        {"8 GiB, 400 MiB available (under 5%)", 400 * kMiB, 78'498},
        {"8 GiB, 60 MiB available (under 64 MiB)", 60 * kMiB, 0},
    };
    const std::vector<std::uint64_t> primes = test::PrimesUpTo(1'000'000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(root);
        SimulatedKernel kernel(root, SimulatedKernel::Source::SystemMemory, c.available,
                               8192 * kMiB);
        run = CountingRun::Create(budgetView, steps, ".", {kernel.Sources()});
        budgetView.afterEachStep = [&] { kernel.Reflect(run->KeptPrimes().AllocatedBytes()); };
        budgetView.failures.clear();
        run->PressCountButton(RunRequest{Method::Fast, false, "1000000", true});
        WaitForEnd();

        EXPECT_EQ(budgetView.failures.size(), c.primesKept == primes.size() ? 0u : 1u);
        const std::vector<std::uint64_t> kept(run->KeptPrimes().begin(), run->KeptPrimes().end());
        ASSERT_EQ(kept.size(), c.primesKept);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), primes.begin()));
    }
}

// The child's part of the test below: an endless Fastest run under a low address-space limit.
void CountUntilTheAddressSpaceRunsShort(const std::filesystem::path& file) {
    test::ScopedLoopDispatcher dispatcher;
    RecordingView view;
    // One worker, whatever the machine: the limit leaves room for the list alone, and a stack that
    // the thread cache did not keep from the first run would take it.
    auto run = CountingRun::Create(view, dispatcher, ".", {}, {1, 0, {}});
    const auto countUntilEnd = [&](const char* limit, bool infinite) {
        run->PressCountButton(RunRequest{Method::Fastest, infinite, limit, true});
        ASSERT_TRUE(dispatcher.PumpUntil([&] { return run->State() == RunState::Idle; }, 120s));
    };
    // A first run makes the worker's stack, which later workers reuse, and grows the one
    // allocation arena to what a run needs besides its list, so that the limit below is left to
    // the list.
    countUntilEnd("1000", false);
    // Its thread has gone, and with it its stack into the cache, once this is the only thread.
    const auto threads = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                             std::filesystem::directory_iterator());
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (threads() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(threads(), 1) << "the first worker has not ended";
    const auto vmSize = platform::ReadProcessLimits("/proc", {~std::uint64_t{0}, std::nullopt});
    ASSERT_EQ(vmSize.size(), 1u);
    const std::uint64_t limit =
        vmSize[0].used + platform::MarginFor(vmSize[0].used, 0) + (1u << 20);
    struct rlimit saved {};
    ::getrlimit(RLIMIT_AS, &saved);
    struct rlimit lowered = saved;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
    countUntilEnd("", true);
    ::setrlimit(RLIMIT_AS, &saved);

    ASSERT_EQ(view.failures.size(), 1u);
    EXPECT_NE(view.failures[0].find("not enough memory"), std::string::npos) << view.failures[0];
    EXPECT_TRUE(view.saveEnabled);
    ASSERT_FALSE(run->KeptPrimes().empty());
    ASSERT_TRUE(WritePrimeListFile(file.string(), run->KeptPrimes()));
    std::string expected = "\xEF\xBB\xBF";
    for (const std::uint64_t prime : test::PrimesUpTo(run->KeptPrimes().back())) {
        expected += std::to_string(prime) + "\r\n";
    }
    EXPECT_EQ(ReadBytes(file), expected);
}

// The real path, without fixtures: the kernel's own figures stop the list before the address
// space runs out, and the list saved afterwards is whole.
TEST(RealMemoryLimitTest, AnEndlessRunUnderALowAddressSpaceLimitKeepsItsListWhole) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve more address space than any low limit allows";
#endif
    constexpr const char* kChildFile = "ARVELON_LIMITED_COUNT_FILE";
    if (const char* file = std::getenv(kChildFile)) {
        CountUntilTheAddressSpaceRunsShort(file);
        return;
    }
    // A fresh copy of this program, in which no thread or arena left by an earlier test is already
    // there; its workers share the one allocation arena (BoundAllocationArenas), so that the
    // list's blocks widen the address space as they are taken.
    const TemporaryFolder folder;
    const auto file = folder / "primes.txt";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv(kChildFile, file.c_str(), 1);
        ::execl("/proc/self/exe", "/proc/self/exe",
                "--gtest_filter=RealMemoryLimitTest."
                "AnEndlessRunUnderALowAddressSpaceLimitKeepsItsListWhole",
                nullptr);
        std::_Exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The child's part of the test below: a Fastest count to 10^8 with its list kept, on `workers`
// workers, under an address-space limit of this process's idle mapping and 300 MiB. The list
// takes under 6 MiB of it, and the memory budget's margin 64 MiB; the workers' stacks and
// allocation arenas must fit in the rest, however many there are.
void CountToAHundredMillionInTheIdleMappingAnd300MiB(unsigned workers) {
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const auto vmSize = platform::ReadProcessLimits("/proc", {~std::uint64_t{0}, std::nullopt});
    ASSERT_EQ(vmSize.size(), 1u);
    const std::uint64_t idle = vmSize[0].used;
    struct rlimit lowered {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &lowered), 0);
    lowered.rlim_cur = idle + 300 * kMiB;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);

    test::ScopedLoopDispatcher dispatcher;
    RecordingView view;
    auto run = CountingRun::Create(view, dispatcher, ".", {}, {workers, 0, {}});
    run->PressCountButton(RunRequest{Method::Fastest, false, "100000000", true});
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return run->State() == RunState::Idle; }, 120s));
    const auto after = platform::ReadProcessLimits("/proc", {~std::uint64_t{0}, std::nullopt});
    std::printf(
        "%u workers: idle VmSize %llu KiB, limit %llu KiB, %s primes up to %s, the list %llu "
        "KiB, VmSize after %llu KiB\n",
        workers, static_cast<unsigned long long>(idle >> 10),
        static_cast<unsigned long long>(lowered.rlim_cur >> 10), view.count.c_str(),
        view.lastPrime.c_str(),
        static_cast<unsigned long long>(run->KeptPrimes().AllocatedBytes() >> 10),
        static_cast<unsigned long long>(after.empty() ? 0 : after[0].used >> 10));

    EXPECT_TRUE(view.failures.empty()) << (view.failures.empty() ? "" : view.failures.front());
    EXPECT_EQ(view.count, "5761455");
    EXPECT_EQ(view.lastPrime, "99999989");
    ASSERT_EQ(run->KeptPrimes().size(), 5'761'455u);
    EXPECT_EQ(run->KeptPrimes().back(), 99'999'989u);
    EXPECT_TRUE(std::is_sorted(run->KeptPrimes().begin(), run->KeptPrimes().end()));
}

// The address space a count may take does not shrink with the processors that share it: each
// worker takes what it uses, so that a count that fits on one worker fits on 64.
TEST(RealMemoryLimitTest, AFastestCountFitsTheSameAddressSpaceOnAnyNumberOfWorkers) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' shadow memory takes more address space than any limit allows";
#endif
    constexpr const char* kChildWorkers = "ARVELON_LIMITED_FASTEST_WORKERS";
    if (const char* workers = std::getenv(kChildWorkers)) {
        CountToAHundredMillionInTheIdleMappingAnd300MiB(
            static_cast<unsigned>(std::strtoul(workers, nullptr, 10)));
        return;
    }
    // Each count in a fresh copy of this program, whose idle mapping is that of a program that
    // has counted nothing yet.
    for (const unsigned workers : {1u, 2u, 15u, 64u}) {
        SCOPED_TRACE(testing::Message() << workers << " workers");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv(kChildWorkers, std::to_string(workers).c_str(), 1);
            ::execl("/proc/self/exe", "/proc/self/exe",
                    "--gtest_filter=RealMemoryLimitTest."
                    "AFastestCountFitsTheSameAddressSpaceOnAnyNumberOfWorkers",
                    nullptr);
            std::_Exit(127);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST_F(CountingRunTest, ClosingTheDispatcherReleasesABlockedWorker) {
    Press(Method::Fast, "", /*infinite=*/true);
    run->Stop();
    EXPECT_EQ(view.state, RunState::Stopping);
    EXPECT_TRUE(run->StopRequested());
    dispatcher.Close();  // the window is going away: no display step may run any more
    const auto historyLength = view.countHistory.size();
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    EXPECT_EQ(view.countHistory.size(), historyLength);
}

// The largest limit means "to the end"; the one below it is a limit like any other, which the
// end names and the progress has a share of.
TEST_F(CountingRunTest, TheLargestLimitCountsLikeAnEndlessRunAndTheOneBelowItHasItsLimit) {
    const struct {
        const char* limit;
        std::optional<std::uint64_t> ended;
    } cases[] = {
        {"18446744073709551615", std::nullopt},
        {"18446744073709551614", 18446744073709551614u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        view.ends.clear();
        Press(Method::Fast, c.limit);
        EXPECT_EQ(view.state, RunState::Running);
        EXPECT_EQ(run->Settings().endless, !c.ended.has_value());
        PumpUntilCount(50);
        Press(Method::Fast, "");
        WaitForEnd();
        ASSERT_EQ(view.ends.size(), 1u);
        EXPECT_EQ(view.ends[0].limit, c.ended);
    }
}

}  // namespace
}  // namespace arvelon::core
