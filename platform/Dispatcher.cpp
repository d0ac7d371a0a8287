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

BlockingDispatcher::BlockingDispatcher() : shared_(std::make_shared<Shared>()) {}

void BlockingDispatcher::RunAndWait(const std::function<void()>& call) {
    auto request = std::make_shared<Request>();
    request->call = &call;
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed) {
            throw DispatcherClosed();
        }
    }
    Post([shared = shared_, request] { Serve(*shared, *request); });

    std::unique_lock lock(shared_->mutex);
    shared_->served.wait(lock, [&] { return request->done || shared_->closed; });
    if (!request->done) {
        throw DispatcherClosed();
    }
    if (request->error) {
        std::rethrow_exception(request->error);
    }
}

void BlockingDispatcher::Serve(Shared& shared, Request& request) {
    {
        std::lock_guard lock(shared.mutex);
        if (shared.closed) {
            return;
        }
    }
    // The worker is blocked until `done`, so its `call` is still alive here.
    try {
        (*request.call)();
    } catch (...) {
        request.error = std::current_exception();
    }
    {
        std::lock_guard lock(shared.mutex);
        request.done = true;
    }
    shared.served.notify_all();
}

void BlockingDispatcher::Close() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closed = true;
    }
    shared_->served.notify_all();
}

}  // namespace arvelon::platform
