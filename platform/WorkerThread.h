// WorkerThread: a worker thread whose body is Run(). A worker that hands work to the window does so
// through the Dispatcher it was given (Dispatcher::RunOnUiThreadAndWait).
//
// Why not QThread with a blocking queued invocation: the counting core and its workers use no Qt,
// so that they build and are tested on their own (and for other processors); and a worker that
// has run out of memory must still hand over its last step, which a queued call (an allocated
// event) cannot promise. The hand-over itself is the Dispatcher's.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

namespace arvelon::platform {

class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread();

    // Starts Run() on a new thread that the caller waits for with Join().
    void Start();
    // Starts `thread`, which deletes itself when Run() returns; nobody may touch it after.
    // When no thread can be made, throws std::system_error, and `thread` is destroyed.
    static void StartDetached(std::unique_ptr<WorkerThread> thread);
    // Waits for Run() to return; only for a thread made with Start().
    void Join();

    // Waits until every started thread has finished Run(); false on timeout.
    static bool WaitForAll(std::chrono::milliseconds timeout);

  protected:
    WorkerThread() = default;
    // An exception that escapes Run() ends the thread silently.
    virtual void Run() = 0;

  private:
    void ThreadMain();

    // Runs Run() on a new thread, detached when the thread is to delete itself.
    void Launch(bool detached);

    std::thread thread_;
    bool deletesItself_ = false;
};

}  // namespace arvelon::platform
