// Placement: where windows open.
#include "platformwidgets/Placement.h"

#include <QGuiApplication>
#include <QScreen>

namespace arvelon::widgets {

void CentreOnScreen(QWidget* window, const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // Subtracting half the window turns the centre into a top-left corner: 800 wide on a
        // 1920-wide area from x 0, 959 - 399 = 560.
        window->move(screen->availableGeometry().center() - window->rect().center());
    }
}

}  // namespace arvelon::widgets
