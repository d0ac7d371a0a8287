// QtDispatcher: wakes the user-interface thread through an event counter that a socket
// notifier watches.
#include "platformqt/QtDispatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "platform/OsError.h"

namespace arvelon::platformqt {

namespace {

// The event counter's descriptor, closed after the notifier that watches it is gone.
class EventCounter {
  public:
    EventCounter() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (fd_ < 0) {
            throw platform::OsError(errno);
        }
    }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    ~EventCounter() { ::close(fd_); }

    int Descriptor() const { return fd_; }

  private:
    int fd_;
};

}  // namespace

// A wake-up is a write to the counter: unlike a posted event it needs no memory, so a worker
// that ran out of memory can still wake this thread for its last step.
class QtDispatcher::Waker : public QObject {
  public:
    explicit Waker(QtDispatcher& dispatcher)
        : dispatcher_(dispatcher), notifier_(counter_.Descriptor(), QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this] { Serve(); });
    }

    void Wake() const {
        // Fails only when the counter is full, and then a wake-up is pending anyway.
        ::eventfd_write(counter_.Descriptor(), 1);
    }

  private:
    // The counter is emptied before serving: a call queued after this point writes it again.
    void Serve() {
        eventfd_t wakes = 0;
        ::eventfd_read(counter_.Descriptor(), &wakes);
        dispatcher_.ServePending();
    }

    QtDispatcher& dispatcher_;
    EventCounter counter_;
    QSocketNotifier notifier_;
};

QtDispatcher::QtDispatcher()
    : uiThread_(std::this_thread::get_id()), waker_(std::make_unique<Waker>(*this)) {}

QtDispatcher::~QtDispatcher() = default;

// No call into Qt: on a thread that has made none, Qt would allocate its per-thread data, and a
// worker out of memory must still reach the user-interface thread.
bool QtDispatcher::IsUiThread() const {
    return std::this_thread::get_id() == uiThread_;
}

void QtDispatcher::Wake() {
    waker_->Wake();
}

}  // namespace arvelon::platformqt
