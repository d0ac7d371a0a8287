// WorkerThread: thread start, self-deletion and the running-thread count.
#include "platform/WorkerThread.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>

#include "platform/AllocationArenas.h"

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

// The sanitizers' own thread start also raises a stack smaller than their thread-local state and
// 128 KiB (ThreadSanitizer keeps some 780 KiB there), so the factor is for the frames alone.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kSanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t kSanitizerStackFactor = 4;
#else
constexpr std::size_t kSanitizerStackFactor = 1;
#endif
#else
constexpr std::size_t kSanitizerStackFactor = 1;
#endif

// The attributes of a new thread: detached or joinable, with a stack of `stackBytes` rounded up
// to whole pages and at least the C library's least, or the default one for 0.
class ThreadAttributes {
  public:
    ThreadAttributes(std::size_t stackBytes, bool detached) {
        Check(::pthread_attr_init(&attributes_));
        if (detached) {
            Check(::pthread_attr_setdetachstate(&attributes_, PTHREAD_CREATE_DETACHED));
        }
        if (stackBytes != 0) {
            const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
            std::size_t bytes = std::max(stackBytes * kSanitizerStackFactor,
                                         static_cast<std::size_t>(PTHREAD_STACK_MIN));
            bytes = (bytes + page - 1) / page * page;
            Check(::pthread_attr_setstacksize(&attributes_, bytes));
        }
    }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;
    ~ThreadAttributes() { ::pthread_attr_destroy(&attributes_); }

    const pthread_attr_t* Get() const { return &attributes_; }

    // A pthread call's result as std::thread reports it.
    static void Check(int result) {
        if (result != 0) {
            throw std::system_error(result, std::generic_category(), "pthread_create");
        }
    }

  private:
    pthread_attr_t attributes_{};
};

}  // namespace

WorkerThread::~WorkerThread() {
    Join();
}

void WorkerThread::Start() {
    Launch(false);
}

void WorkerThread::StartDetached(std::unique_ptr<WorkerThread> thread) {
    thread->Launch(true);
    thread.release();  // the thread deletes it when Run() returns
}

void WorkerThread::Launch(bool detached) {
    BoundAllocationArenas();
    auto& running = Running();
    {
        std::lock_guard lock(running.mutex);
        ++running.count;
    }
    try {
        deletesItself_ = detached;
        const ThreadAttributes attributes(stackBytes_, detached);
        pthread_t thread{};
        // A detached thread may delete this object at once, so nothing here may touch it
        // afterwards.
        ThreadAttributes::Check(::pthread_create(&thread, attributes.Get(), &Entry, this));
        if (!detached) {
            thread_ = thread;
            joinable_ = true;
        }
    } catch (...) {
        deletesItself_ = false;
        std::lock_guard lock(running.mutex);
        --running.count;
        throw;
    }
}

void WorkerThread::Join() {
    if (joinable_) {
        ::pthread_join(thread_, nullptr);
        joinable_ = false;
    }
}

void* WorkerThread::Entry(void* thread) {
    static_cast<WorkerThread*>(thread)->ThreadMain();
    return nullptr;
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
