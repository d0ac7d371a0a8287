// WorkerThread: a worker thread whose body is Execute() and which hands display work to the
// user-interface thread through Synchronize().
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace arvelon::platform {

class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread();

    // Starts Execute() on a new thread that the caller waits for with WaitFor().
    void Start();
    // Starts `thread`, which deletes itself when Execute() returns; nobody may touch it after.
    // When no thread can be made, throws std::system_error, and `thread` is destroyed.
    static void StartDetached(std::unique_ptr<WorkerThread> thread);
    // Waits for Execute() to return; only for a thread made with Start().
    void WaitFor();

    // Runs `step` on the user-interface thread through the installed dispatcher and blocks
    // until it has run. On the user-interface thread itself the step runs at once.
    static void Synchronize(const std::function<void()>& step);

    // Waits until every started thread has finished Execute(); false on timeout.
    static bool WaitForAll(std::chrono::milliseconds timeout);

  protected:
    WorkerThread() = default;
    // An exception that escapes Execute() ends the thread silently.
    virtual void Execute() = 0;

  private:
    void Run();

    // Runs Execute() on a new thread, detached when the thread is to delete itself.
    void Launch(bool detached);

    std::thread thread_;
    bool deletesItself_ = false;
};

}  // namespace arvelon::platform
