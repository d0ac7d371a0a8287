// WorkerThread: thread start, self-deletion and the running-thread count.
#include "platform/WorkerThread.h"

#include <condition_variable>
#include <mutex>

namespace arvelon::platform {

namespace {

// Never destroyed: a detached thread may still report its end while the process exits.
struct RunningThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

RunningThreads& Running() {
    static auto* running = new RunningThreads;
    return *running;
}

}  // namespace

WorkerThread::~WorkerThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerThread::Start() {
    Launch(false);
}

void WorkerThread::StartDetached(std::unique_ptr<WorkerThread> thread) {
    thread->Launch(true);
    thread.release();  // the thread deletes it when Run() returns
}

void WorkerThread::Launch(bool detached) {
    auto& running = Running();
    {
        std::lock_guard lock(running.mutex);
        ++running.count;
    }
    try {
        deletesItself_ = detached;
        if (detached) {
            // The thread may delete this object at once, so nothing here may touch it afterwards.
            std::thread(&WorkerThread::ThreadMain, this).detach();
        } else {
            thread_ = std::thread(&WorkerThread::ThreadMain, this);
        }
    } catch (...) {
        deletesItself_ = false;
        std::lock_guard lock(running.mutex);
        --running.count;
        throw;
    }
}

void WorkerThread::Join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WorkerThread::ThreadMain() {
    try {
        Run();
    } catch (...) {
    }
    if (deletesItself_) {
        delete this;
    }
    auto& running = Running();
    {
        std::lock_guard lock(running.mutex);
        --running.count;
    }
    running.ended.notify_all();
}

bool WorkerThread::WaitForAll(std::chrono::milliseconds timeout) {
    auto& running = Running();
    std::unique_lock lock(running.mutex);
    return running.ended.wait_for(lock, timeout, [&] { return running.count == 0; });
}

}  // namespace arvelon::platform
