// WindowDrag: the drag step and its mouse-event plumbing.
#include "platformwidgets/WindowDrag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace arvelon::widgets {

namespace {

std::optional<WindowDrag::Input> InputOf(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return WindowDrag::Input::Press;
        case QEvent::MouseMove:
            return WindowDrag::Input::Move;
        case QEvent::MouseButtonRelease:
            return WindowDrag::Input::Release;
        default:
            return std::nullopt;
    }
}

// Wayland clients may not place their own windows; the compositor moves them on request.
bool ClientsPlaceWindows() {
    return !QGuiApplication::platformName().startsWith("wayland");
}

}  // namespace

WindowDrag::Step WindowDrag::Apply(const State& state, Input input, Qt::MouseButton button,
                                   QPoint screenPoint) {
    switch (input) {
        case Input::Press:
            if (button == Qt::RightButton) {
                return {state, {}};
            }
            return {{true, screenPoint}, {}};
        case Input::Move:
            if (!state.dragging) {
                return {state, {}};
            }
            return {{true, screenPoint}, screenPoint - state.last};
        case Input::Release:
            return {{false, state.last}, {}};
    }
    return {state, {}};
}

WindowDrag::WindowDrag(QWidget* window, std::initializer_list<QWidget*> handles) : window_(window) {
    for (QWidget* handle : handles) {
        handle->installEventFilter(this);
    }
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    const std::optional<Input> input = InputOf(event->type());
    if (!input) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // A child that ignores a press hands it on to its parent; such a press is not the handle's.
    if (*input == Input::Press &&
        static_cast<QWidget*>(watched)->childAt(mouse->position().toPoint()) != nullptr) {
        return false;
    }
    const Step step = Apply(state_, *input, mouse->button(), mouse->globalPosition().toPoint());
    if (!state_.dragging && step.state.dragging && CompositorMoves()) {
        return false;
    }
    state_ = step.state;
    if (!step.move.isNull()) {
        window_->move(window_->pos() + step.move);
    }
    // The handle keeps its events. A move that reaches a parent handle as well is applied twice
    // at the same screen point, and the second time moves nothing.
    return false;
}

bool WindowDrag::CompositorMoves() const {
    QWindow* handle = window_->windowHandle();
    return !ClientsPlaceWindows() && handle != nullptr && handle->startSystemMove();
}

}  // namespace arvelon::widgets
