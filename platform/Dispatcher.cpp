// BlockingDispatcher: the blocking post-and-wait hand-over.
#include "platform/Dispatcher.h"

#include <atomic>
#include <thread>

namespace arvelon::platform {

namespace {

// Tells the processor that this is a spin-wait loop.
inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

using Clock = std::chrono::steady_clock;

// How long the user-interface thread serves calls without returning to its event loop.
constexpr auto kBurstLength = std::chrono::milliseconds(4);
// How long it waits for the next call after serving one.
constexpr auto kLingerLength = std::chrono::microseconds(50);
constexpr unsigned kSpinsPerClockRead = 16;
// Lingering only pays when the worker runs on another processor meanwhile.
bool LingerUsable() {
    static const bool usable = std::thread::hardware_concurrency() > 1;
    return usable;
}

}  // namespace

void BlockingDispatcher::RunAndWait(const std::function<void()>& call) {
    Request request;
    request.call = &call;
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        if (closed_) {
            throw DispatcherClosed();
        }
        Enqueue(request);
        wake = !serving_;
    }
    if (wake) {
        Wake();
    }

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
    const auto burstEnd = Clock::now() + kBurstLength;
    bool servedAny = false;
    while (Request* request = NextRequest(burstEnd, servedAny && LingerUsable())) {
        Serve(*request);
        servedAny = true;
    }
}

BlockingDispatcher::Request* BlockingDispatcher::NextRequest(Clock::time_point burstEnd,
                                                             bool waitForMore) {
    const auto lingerEnd = Clock::now() + kLingerLength;
    bool wakeLater = false;
    for (unsigned spin = 0;; ++spin) {
        const bool queued = spin == 0 || queued_.load(std::memory_order_relaxed);
        if (queued || spin % kSpinsPerClockRead == 0) {
            const auto now = Clock::now();
            const bool lingerOver = !waitForMore || now >= lingerEnd;
            if (queued || lingerOver) {
                std::lock_guard lock(mutex_);
                const bool burstOver = now >= burstEnd;
                if (!closed_ && first_ != nullptr && !burstOver) {
                    Request* request = Dequeue();
                    // The call may run a nested event loop (a message box): new calls wake
                    // this thread as usual meanwhile.
                    serving_ = false;
                    return request;
                }
                if (closed_ || burstOver || lingerOver) {
                    serving_ = false;
                    // Calls left at the end of a burst are served after the event loop's turn.
                    wakeLater = !closed_ && first_ != nullptr;
                    break;
                }
            }
        }
        CpuRelax();
    }
    if (wakeLater) {
        Wake();
    }
    return nullptr;
}

void BlockingDispatcher::Serve(Request& request) {
    // The worker waits until `done`, so the request and its call stay alive meanwhile.
    try {
        (*request.call)();
    } catch (...) {
        request.error = std::current_exception();
    }
    {
        // Set under the lock: a worker that found `done` unset under it is waiting by now.
        std::lock_guard lock(mutex_);
        request.done.store(true, std::memory_order_release);
        // From here this thread lingers for the worker's next call, which needs no wake.
        serving_ = true;
    }
    served_.notify_all();
}

void BlockingDispatcher::Enqueue(Request& request) {
    (last_ != nullptr ? last_->next : first_) = &request;
    last_ = &request;
    queued_.store(true, std::memory_order_relaxed);
}

BlockingDispatcher::Request* BlockingDispatcher::Dequeue() {
    Request* request = first_;
    first_ = request->next;
    if (first_ == nullptr) {
        last_ = nullptr;
        queued_.store(false, std::memory_order_relaxed);
    }
    return request;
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
        first_ = nullptr;
        last_ = nullptr;
        queued_.store(false, std::memory_order_relaxed);
    }
    served_.notify_all();
}

}  // namespace arvelon::platform
