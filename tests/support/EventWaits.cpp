// EventWaits: short slices of event processing against a monotonic timer.
#include "EventWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace arvelon::test {

bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

void ProcessEventsFor(int ms) {
    ProcessEventsUntil([] { return false; }, ms);
}

}  // namespace arvelon::test
