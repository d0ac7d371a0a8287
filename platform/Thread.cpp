// TThread: thread start, self-deletion, the running-thread count and Synchronize.
#include "platform/Thread.h"

#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "platform/Dispatcher.h"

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

TThread::~TThread() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TThread::Start() {
    auto& running = Running();
    {
        std::lock_guard lock(running.mutex);
        ++running.count;
    }
    try {
        if (FreeOnTerminate) {
            // The thread may delete this object at once, so nothing here may touch it afterwards.
            std::thread(&TThread::Run, this).detach();
        } else {
            thread_ = std::thread(&TThread::Run, this);
        }
    } catch (...) {
        std::lock_guard lock(running.mutex);
        --running.count;
        throw;
    }
}

void TThread::WaitFor() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void TThread::Run() {
    try {
        Execute();
    } catch (...) {
    }
    if (FreeOnTerminate) {
        delete this;
    }
    auto& running = Running();
    {
        std::lock_guard lock(running.mutex);
        --running.count;
    }
    running.ended.notify_all();
}

void TThread::Synchronize(const std::function<void()>& step) {
    Dispatcher* dispatcher = InstalledDispatcher();
    if (dispatcher == nullptr) {
        throw std::logic_error("TThread::Synchronize needs an installed dispatcher");
    }
    if (dispatcher->IsUiThread()) {
        step();
    } else {
        dispatcher->RunAndWait(step);
    }
}

bool TThread::WaitForAll(std::chrono::milliseconds timeout) {
    auto& running = Running();
    std::unique_lock lock(running.mutex);
    return running.ended.wait_for(lock, timeout, [&] { return running.count == 0; });
}

}  // namespace arvelon::platform
