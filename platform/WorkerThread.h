// WorkerThread: a worker thread whose body is Run(). A worker that hands work to the window does so
// through the Dispatcher it was given (Dispatcher::RunOnUiThreadAndWait).
//
// Why not QThread with a blocking queued invocation: the counting core and its workers use no Qt,
// so that they build and are tested on their own (and for other processors); and a worker that
// has run out of memory must still hand over its last step, which a queued call (an allocated
// event) cannot promise. The hand-over itself is the Dispatcher's. Why pthread_create and not
// std::thread: a std::thread's stack cannot be sized, and a worker started once a processor must
// not map the default one each.
#pragma once

#include <pthread.h>

#include <chrono>
#include <cstddef>
#include <memory>

namespace arvelon::platform {

class WorkerThread {
  public:
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    virtual ~WorkerThread();

    // Both starts bound the allocator's arenas first (BoundAllocationArenas), so that no program
    // that starts workers gives each its own.
    //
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
    // A thread with the C library's default stack: as large as the stack limit (`ulimit -s`,
    // commonly 8 MiB), all of it address space that RLIMIT_AS counts from the start.
    WorkerThread() = default;
    // A thread whose stack holds `stackBytes` (rounded up to whole pages), for a worker that
    // measured what it needs and is started once a processor, so that many of them fit where one
    // default stack each would not. Under a sanitizer the stack is four times that: instrumented
    // frames are larger, and a sanitizer's report runs on the thread that it reports.
    explicit WorkerThread(std::size_t stackBytes) : stackBytes_(stackBytes) {}

    // An exception that escapes Run() ends the thread silently.
    virtual void Run() = 0;

  private:
    void ThreadMain();

    // Runs Run() on a new thread, detached when the thread is to delete itself.
    void Launch(bool detached);
    static void* Entry(void* thread);

    // 0: the C library's default.
    const std::size_t stackBytes_ = 0;
    pthread_t thread_{};
    // Made by Start() and not yet joined.
    bool joinable_ = false;
    bool deletesItself_ = false;
};

}  // namespace arvelon::platform
