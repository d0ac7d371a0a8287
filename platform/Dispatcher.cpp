// Dispatcher: the installed instance and the blocking post-and-wait hand-over.
#include "platform/Dispatcher.h"

#include <atomic>
#include <thread>

namespace arvelon::platform {

namespace {

std::atomic<Dispatcher*> installed{nullptr};

// Tells the processor that this is a spin-wait loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

}  // namespace

void InstallDispatcher(Dispatcher* dispatcher) {
    installed.store(dispatcher);
}

Dispatcher* InstalledDispatcher() {
    return installed.load();
}

void BlockingDispatcher::RunAndWait(const std::function<void()>& call) {
    Request request;
    request.call = &call;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            throw DispatcherClosed();
        }
        pending_.push_back(&request);
    }
    Wake();

    if (!AwaitBriefly(request)) {
        std::unique_lock lock(mutex_);
        served_.wait(lock, [&] { return request.done.load(std::memory_order_acquire) || closed_; });
        if (!request.done.load(std::memory_order_acquire)) {
            throw DispatcherClosed();
        }
    }
    if (request.error) {
        std::rethrow_exception(request.error);
    }
}

void BlockingDispatcher::ServePending() {
    for (;;) {
        Request* request = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (closed_ || pending_.empty()) {
                return;
            }
            request = pending_.front();
            pending_.pop_front();
        }
        // The worker waits until `done`, so the request and its call stay alive meanwhile.
        try {
            (*request->call)();
        } catch (...) {
            request->error = std::current_exception();
        }
        request->done.store(true, std::memory_order_release);
        // A worker that found `done` unset under the lock is waiting by now, or will see it set.
        { const std::lock_guard lock(mutex_); }
        served_.notify_all();
    }
}

bool BlockingDispatcher::AwaitBriefly(const Request& request) {
    constexpr int kSpins = 2000;
    for (int spin = 0; spin < kSpins; ++spin) {
        if (request.done.load(std::memory_order_acquire)) {
            return true;
        }
        CpuRelax();
    }
    return false;
}

void BlockingDispatcher::Close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        pending_.clear();
    }
    served_.notify_all();
}

}  // namespace arvelon::platform
