// A count whose display steps are served by Qt's event loop through the Qt dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "EventWaits.h"
#include "RecordingView.h"
#include "core/CountingRun.h"
#include "platform/WorkerThread.h"
#include "platformqt/QtDispatcher.h"

namespace arvelon::core {
namespace {

using namespace std::chrono_literals;

class QtDispatcherTest : public ::testing::Test {
  protected:
    void TearDown() override {
        dispatcher.Close();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
        EXPECT_EQ(view.foreignThreadCalls, 0);
    }

    int argc = 1;
    char name[8] = "test";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    platformqt::QtDispatcher dispatcher;
    test::RecordingView view;
    std::shared_ptr<CountingRun> run = CountingRun::Create(view, dispatcher, ",");
};

TEST_F(QtDispatcherTest, AFastCountRunsThroughTheEventLoop) {
    run->PressCountButton(RunRequest{Method::Fast, false, "100000", true});
    ASSERT_TRUE(
        test::ProcessEventsUntil([this] { return run->State() == RunState::Idle; }, 120000));
    EXPECT_EQ(view.lastPrime, "99991");
    EXPECT_EQ(view.count, "9592");
    EXPECT_EQ(run->KeptPrimes().size(), 9592u);
    // "2" from the start step, then every other prime as it is found.
    EXPECT_EQ(view.lastPrimeHistory.size(), 9592u);
    // The user's decimal separator, when the run lasted long enough to need one.
    EXPECT_EQ(view.elapsed.find('.'), std::string::npos) << view.elapsed;
}

// Hands over empty steps back to back until told to stop.
class EndlessStepper : public platform::WorkerThread {
  public:
    explicit EndlessStepper(platform::Dispatcher& dispatcher) : dispatcher_(dispatcher) {}

    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};

  protected:
    void Run() override {
        while (!stop.load()) {
            dispatcher_.RunOnUiThreadAndWait([this] { steps.fetch_add(1); });
        }
    }

  private:
    platform::Dispatcher& dispatcher_;
};

// The user-interface thread serves a busy worker's steps in bursts; between them the event loop
// must still get its turns, or the window would freeze for as long as the worker keeps stepping.
// The steps counted at each tick show the worker stepping all along, not idle while timers fire.
TEST_F(QtDispatcherTest, TimersStillFireWhileAWorkerStepsWithoutPause) {
    constexpr int kTicks = 20;
    std::vector<long> stepsAtTick;
    QTimer timer;
    timer.setInterval(10);
    EndlessStepper stepper(dispatcher);
    QObject::connect(&timer, &QTimer::timeout,
                     [&] { stepsAtTick.push_back(stepper.steps.load()); });
    timer.start();
    stepper.Start();
    const bool ticked =
        test::ProcessEventsUntil([&] { return stepsAtTick.size() >= kTicks; }, 10000);
    stepper.stop = true;
    dispatcher.Close();  // releases a step posted after the last turn of the loop
    stepper.Join();
    ASSERT_TRUE(ticked) << "the steps kept the user-interface thread busy";
    EXPECT_GE(stepsAtTick.back() - stepsAtTick.front(), kTicks - 1)
        << "the worker's steps were not served between the ticks";
}

TEST_F(QtDispatcherTest, ClosingWhileAStepIsQueuedEndsTheWorker) {
    run->PressCountButton(RunRequest{Method::Slow, true, "", false});
    run->Stop();
    dispatcher.Close();
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    const auto shown = view.lastPrimeHistory.size();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.lastPrimeHistory.size(), shown) << "no step runs after the close";
}

}  // namespace
}  // namespace arvelon::core
