// WorkerThread and the blocking hand-over: order, blocking, errors, shutdown and self-deletion.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "ScopedLoopDispatcher.h"
#include "platform/WorkerThread.h"

namespace arvelon::platform {
namespace {

using namespace std::chrono_literals;

// Runs a given function as the thread's body, so each test can write its worker in place, and can
// report its own destruction to show that a detached thread was freed.
class LambdaThread : public WorkerThread {
  public:
    // The flag is not owned and has to outlive the object, since the destructor writes to it; null
    // means nobody is told.
    LambdaThread(std::function<void()> body, std::atomic<bool>* destroyed = nullptr)
        : body_(std::move(body)), destroyed_(destroyed) {}
    ~LambdaThread() override {
        if (destroyed_ != nullptr) {
            destroyed_->store(true);
        }
    }

  protected:
    // An exception the body lets out passes through here into WorkerThread.
    void Run() override { body_(); }

  private:
    std::function<void()> body_;
    std::atomic<bool>* destroyed_;
};

class WorkerThreadTest : public ::testing::Test {
  protected:
    // This runs after the test body's locals are gone, so a test whose detached threads use its
    // locals has to wait for them itself. The wait here keeps the dispatcher from being destroyed
    // under a running worker.
    void TearDown() override { EXPECT_TRUE(dispatcher.CloseAndWaitForWorkers()); }
    test::ScopedLoopDispatcher dispatcher;
};

TEST_F(WorkerThreadTest, StepsRunOnTheUserInterfaceThreadInOrderWhileTheWorkerWaits) {
    const auto uiThread = std::this_thread::get_id();
    std::vector<int> order;  // touched only on the user-interface thread
    std::atomic<int> workerProgress{0};
    bool allOnUiThread = true;
    bool workerWaited = true;
    LambdaThread worker([&] {
        for (int i = 0; i < 100; ++i) {
            dispatcher.RunOnUiThreadAndWait([&, i] {
                allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
                // Step 5 must see a progress of 5: the worker stored it after step 4 returned and
                // stores 6 only once step 5 is done. A hand-over that did not block would let the
                // progress run ahead.
                workerWaited = workerWaited && workerProgress.load() == i;
                order.push_back(i);
            });
            workerProgress.store(i + 1);
        }
    });
    worker.Start();
    // The steps run on this thread while it pumps, so pumping has to come before Join; the other
    // way round, each side would wait for the other.
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return order.size() == 100; }, 10s));
    worker.Join();
    EXPECT_TRUE(allOnUiThread);
    EXPECT_TRUE(workerWaited);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
}

TEST_F(WorkerThreadTest, AnErrorInAStepReachesTheWorker) {
    std::string caught;
    bool stepRan = false;
    LambdaThread worker([&] {
        try {
            dispatcher.RunOnUiThreadAndWait([&] {
                // Set before the throw, or the pump below would wait out its ten seconds.
                stepRan = true;
                throw std::runtime_error("label gone");
            });
        } catch (const std::runtime_error& error) {
            caught = error.what();
        }
    });
    worker.Start();
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return stepRan; }, 10s));
    worker.Join();
    EXPECT_EQ(caught, "label gone");
}

TEST_F(WorkerThreadTest, ClosingReleasesWaitingWorkersWithoutRunningTheirSteps) {
    std::atomic<bool> stepRan{false};
    std::atomic<bool> released{false};
    std::atomic<bool> destroyed{false};
    auto worker = std::make_unique<LambdaThread>(
        [&] {
            try {
                dispatcher.RunOnUiThreadAndWait([&] { stepRan = true; });
            } catch (const DispatcherClosed&) {
                released = true;
                // Thrown on so that the exception also leaves Run; the thread must still end and
                // delete itself.
                throw;
            }
        },
        &destroyed);
    WorkerThread::StartDetached(std::move(worker));
    std::this_thread::sleep_for(50ms);  // let the step be posted and the worker wait
    dispatcher.Close();
    // Nothing is pumped between the close and this wait, so only Close() can have released the
    // worker.
    ASSERT_TRUE(WorkerThread::WaitForAll(10s));
    // The condition never holds, so the queue is served for the full 50 ms and a step left in it
    // would have its chance to run.
    dispatcher.PumpUntil([] { return false; }, 50ms);  // the posted step is now dropped
    EXPECT_TRUE(released);
    EXPECT_TRUE(destroyed) << "a detached thread deletes itself";
    EXPECT_FALSE(stepRan);

    // A hand-over begun after the close must throw at once: nobody pumps during this Join, so a
    // step that was queued and waited for would hang the test.
    LambdaThread late([&] {
        EXPECT_THROW(dispatcher.RunOnUiThreadAndWait([&] { stepRan = true; }), DispatcherClosed);
    });
    late.Start();
    late.Join();
    EXPECT_FALSE(stepRan);
}

// A thread that ends at once deletes itself while Start() may still be returning; Start() must
// not touch the object after the thread exists (the sanitizer builds see any such access).
TEST_F(WorkerThreadTest, ThreadsThatFreeThemselvesAtOnceAreNeverTouchedAfterStart) {
    std::atomic<int> ran{0};
    for (int i = 0; i < 200; ++i) {
        WorkerThread::StartDetached(std::make_unique<LambdaThread>([&] { ran.fetch_add(1); }));
    }
    // The threads hold a reference to ran, so all of them have to end before it goes out of scope.
    ASSERT_TRUE(WorkerThread::WaitForAll(10s));
    EXPECT_EQ(ran.load(), 200);
}

TEST_F(WorkerThreadTest, SynchronizeOnTheUserInterfaceThreadRunsAtOnce) {
    bool ran = false;
    // Nothing pumps here, so a step queued from this thread and waited for would never run; it has
    // to be called directly.
    dispatcher.RunOnUiThreadAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace arvelon::platform
