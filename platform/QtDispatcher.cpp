// QtDispatcher: delivery through Qt's queued invocation.
#include "platform/QtDispatcher.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace arvelon::platform {

QtDispatcher::QtDispatcher(QObject* context) : context_(context) {}

bool QtDispatcher::IsUiThread() const {
    return QThread::currentThread() == context_->thread();
}

void QtDispatcher::Post(std::function<void()> serve) {
    QMetaObject::invokeMethod(context_, std::move(serve), Qt::QueuedConnection);
}

}  // namespace arvelon::platform
