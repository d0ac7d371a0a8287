// Mouse events at given screen points, delivered the way the application delivers them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace arvelon::testing {

// Sends `type` for `button` to `target` as if the cursor were at `screenPoint` (for a move,
// `button` is the one held down). An ignored event travels on to the parents, as real input does.
inline void SendMouse(QWidget* target, QEvent::Type type, QPoint screenPoint,
                      Qt::MouseButton button) {
    const bool move = type == QEvent::MouseMove;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, target->mapFromGlobal(QPointF(screenPoint)), QPointF(screenPoint),
                      move ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Presses on `from` at `start`, moves over `over` by `travel` in two steps, releases there.
inline void Drag(QWidget* from, QWidget* over, QPoint start, QPoint travel,
                 Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(from, QEvent::MouseButtonPress, start, button);
    SendMouse(over, QEvent::MouseMove, start + travel / 2, button);
    SendMouse(over, QEvent::MouseMove, start + travel, button);
    SendMouse(over, QEvent::MouseButtonRelease, start + travel, button);
}

}  // namespace arvelon::testing
