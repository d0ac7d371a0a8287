// Placement: a control at its place in a window's fixed layout, in logical pixels.
#pragma once

#include <QRect>
#include <QWidget>
#include <utility>

namespace arvelon::platform {

// Creates a Widget(args..., parent) with the given geometry.
template <typename Widget, typename... Args>
Widget* Place(QWidget* parent, QRect geometry, Args&&... args) {
    auto* widget = new Widget(std::forward<Args>(args)..., parent);
    widget->setGeometry(geometry);
    return widget;
}

}  // namespace arvelon::platform
