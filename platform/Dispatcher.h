// Dispatcher: the hand-over of calls from worker threads to the user-interface thread.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace arvelon::platform {

// Raised in a worker whose call could not run because the user interface is shutting down.
class DispatcherClosed : public std::runtime_error {
  public:
    DispatcherClosed() : std::runtime_error("The user interface has closed") {}
};

class Dispatcher {
  public:
    virtual ~Dispatcher() = default;

    // Runs `call` on the user-interface thread and returns once it has run; calls from one
    // thread run in the order they were made. An exception thrown by `call` is rethrown here.
    virtual void RunAndWait(const std::function<void()>& call) = 0;
    virtual bool IsUiThread() const = 0;
};

// The dispatcher that TThread::Synchronize uses; the program installs one at start.
void InstallDispatcher(Dispatcher* dispatcher);
Dispatcher* InstalledDispatcher();

// A dispatcher that posts each call to the user-interface thread and blocks the caller until
// it has run. Close() releases every waiting worker with DispatcherClosed and refuses new
// calls, so that no call reaches a window after shutdown has begun.
class BlockingDispatcher : public Dispatcher {
  public:
    BlockingDispatcher();
    void RunAndWait(const std::function<void()>& call) final;
    void Close();

  protected:
    // Delivers `serve` to the user-interface thread, which must run it exactly once.
    virtual void Post(std::function<void()> serve) = 0;

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable served;
        bool closed = false;
    };
    struct Request {
        const std::function<void()>* call = nullptr;
        bool done = false;
        std::exception_ptr error;
    };
    static void Serve(Shared& shared, Request& request);

    // Shared with the posted closures, which may outlive this object in an event queue.
    std::shared_ptr<Shared> shared_;
};

}  // namespace arvelon::platform
