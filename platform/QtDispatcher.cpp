// QtDispatcher: wakes the user-interface thread with an event that serves the queued calls.
#include "platform/QtDispatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

namespace arvelon::platform {

// Receives only wake-up events. It never reads them: the event was made on the worker's
// thread and reaches here through the toolkit's own locks.
class QtDispatcher::Waker : public QObject {
  public:
    explicit Waker(QtDispatcher& dispatcher) : dispatcher_(dispatcher) {}

    bool event(QEvent* event) override {
        dispatcher_.ServePending();
        return QObject::event(event);
    }

  private:
    QtDispatcher& dispatcher_;
};

QtDispatcher::QtDispatcher() : waker_(std::make_unique<Waker>(*this)) {}

// Destroying the waker drops any wake-up still queued for it.
QtDispatcher::~QtDispatcher() = default;

bool QtDispatcher::IsUiThread() const {
    return QThread::currentThread() == waker_->thread();
}

void QtDispatcher::Wake() {
    QCoreApplication::postEvent(waker_.get(), new QEvent(QEvent::User));
}

}  // namespace arvelon::platform
