// Dispatcher: the installed instance and the blocking post-and-wait hand-over.
#include "platform/Dispatcher.h"

#include <atomic>

namespace arvelon::platform {

namespace {
std::atomic<Dispatcher*> installed{nullptr};
}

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

    std::unique_lock lock(mutex_);
    served_.wait(lock, [&] { return request.done || closed_; });
    if (!request.done) {
        throw DispatcherClosed();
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
        {
            std::lock_guard lock(mutex_);
            request->done = true;
        }
        served_.notify_all();
    }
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
