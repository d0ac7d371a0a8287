// TThread: a worker thread whose body is Execute() and which hands display work to the
// user-interface thread through Synchronize().
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace arvelon::platform {

class TThread {
  public:
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    virtual ~TThread();

    // Starts Execute() on a new thread. With FreeOnTerminate set beforehand the object deletes
    // itself when Execute() returns, and nobody may touch it after Start(). When no thread can
    // be made, throws std::system_error and the caller still owns the object.
    void Start();
    // Waits for Execute() to return; only for threads without FreeOnTerminate.
    void WaitFor();

    // Runs `step` on the user-interface thread through the installed dispatcher and blocks
    // until it has run. On the user-interface thread itself the step runs at once.
    static void Synchronize(const std::function<void()>& step);

    // Waits until every started thread has finished Execute(); false on timeout.
    static bool WaitForAll(std::chrono::milliseconds timeout);

    bool FreeOnTerminate = false;

  protected:
    TThread() = default;
    // An exception that escapes Execute() ends the thread silently.
    virtual void Execute() = 0;

  private:
    void Run();

    std::thread thread_;
};

}  // namespace arvelon::platform
