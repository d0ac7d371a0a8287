// Placement: a control at its place in a window's fixed layout, in logical pixels.
#pragma once

#include <QRect>
#include <QWidget>
#include <utility>

namespace arvelon::widgets {

// Creates a Widget(args..., parent) with the given geometry.
template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, QRect geometry, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setGeometry(geometry);
    return widget;
}

// Moves a window to the centre of the work area of the screen that `near` is on, or of the
// primary screen when `near` is null.
void CentreOnScreen(QWidget* window, const QWidget* near = nullptr);

}  // namespace arvelon::widgets
