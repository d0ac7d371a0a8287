// Dispatcher: the hand-over of calls from worker threads to the user-interface thread. The program
// makes one on its user-interface thread and passes it to whoever hands work to the window; tests
// and benchmarks make their own.
//
// Why not Qt::BlockingQueuedConnection: each queued call allocates an event, and the worker's last
// step must reach the window even when memory has run out; here the waiting worker's own request
// is the queue's link, so a hand-over allocates nothing. It also keeps the core free of Qt: the
// program's dispatcher wakes Qt's event loop, the tests' and benchmarks' a plain loop.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace arvelon::platform {

// Raised in a worker whose call could not run because the user interface is shutting down.
class DispatcherClosed : public std::runtime_error {
  public:
    DispatcherClosed() : std::runtime_error("The user interface has closed") {}
};

class Dispatcher {
  public:
    virtual ~Dispatcher() = default;

    // Runs `step` on the user-interface thread and returns once it has run: at once when called
    // there, through RunAndWait from any other thread.
    void RunOnUiThreadAndWait(const std::function<void()>& step) {
        if (IsUiThread()) {
            step();
        } else {
            RunAndWait(step);
        }
    }

    // Runs `call` on the user-interface thread and returns once it has run; calls from one
    // thread run in the order they were made. An exception thrown by `call` is rethrown here.
    virtual void RunAndWait(const std::function<void()>& call) = 0;
    virtual bool IsUiThread() const = 0;
};

// A dispatcher that queues each call for the user-interface thread and blocks the caller until
// it has run. The queue is guarded by a standard mutex, so the hand-over is visible to thread
// checkers even where the toolkit's own locks are not. Close() releases every waiting worker
// with DispatcherClosed and refuses new calls, so that no call reaches a window after shutdown
// has begun.
class BlockingDispatcher : public Dispatcher {
  public:
    void RunAndWait(const std::function<void()>& call) final;
    void Close();

  protected:
    // Runs the queued calls on the user-interface thread. After a call it waits a few
    // microseconds for the worker's next one, which usually follows at once, and serves that
    // too, so a busy worker does not pay for waking this thread at every step. A burst ends
    // after a few milliseconds so that the event loop can paint and take input.
    void ServePending();
    // Tells the user-interface thread that a call is queued; called on the worker's thread.
    virtual void Wake() = 0;

  private:
    struct Request {
        const std::function<void()>* call = nullptr;
        std::exception_ptr error;
        // Set last, with release order: once the worker sees it, `error` is complete and the
        // user-interface thread no longer touches the request.
        std::atomic<bool> done{false};
        // The queue links the waiting workers' own requests, so queueing a call allocates
        // nothing: a worker that ran out of memory can still hand over its last step.
        Request* next = nullptr;
    };

    // Spins a little for `done` before the worker goes to sleep: a step usually runs within
    // microseconds, much sooner than a sleeping thread is woken again.
    static bool AwaitBriefly(const Request& request);

    // The next call to serve, or null when the burst ends; `waitForMore` lets it linger for a
    // call not yet queued.
    Request* NextRequest(std::chrono::steady_clock::time_point burstEnd, bool waitForMore);
    // The queue's two ends; called with the lock held.
    void Enqueue(Request& request);
    Request* Dequeue();
    void Serve(Request& request);

    std::mutex mutex_;
    std::condition_variable served_;
    bool closed_ = false;
    // True while the user-interface thread lingers for the next call, which then needs no wake.
    bool serving_ = false;
    Request* first_ = nullptr;
    Request* last_ = nullptr;
    // Whether a request is queued, read without the lock while lingering.
    std::atomic<bool> queued_{false};
};

}  // namespace arvelon::platform
