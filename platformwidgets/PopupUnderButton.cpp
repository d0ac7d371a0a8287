// PopupUnderButton: the guard against instant reopening and the popup itself.
#include "platformwidgets/PopupUnderButton.h"

#include <QAbstractButton>
#include <QMenu>
#include <chrono>

namespace arvelon::widgets {

std::uint32_t WrappingMilliseconds() {
    const auto elapsed = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so the count starts over at 0 about every 49.7 days.
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

bool PopupGuardSwallows(PopupMemory& memory, QObject* button, QObject* menu, std::uint32_t now) {
    // Unsigned subtraction survives the wrap: closed at 0xFFFFFFF0 and clicked at 0x00000010 gives
    // 32, which is swallowed. A mismatch or a late click leaves the memory as it is.
    if (memory.button != button || memory.menu != menu ||
        static_cast<std::uint32_t>(now - memory.tick) >= kPopupGuardMs) {
        return false;
    }
    memory = {};
    return true;
}

void PopupUnderButton(QAbstractButton* button, QMenu* menu, PopupMemory& memory,
                      const MillisecondClock& clock) {
    if (PopupGuardSwallows(memory, button, menu, clock())) {
        return;
    }
    // The menu's handlers may close the button's window before exec returns.
    const QPointer<QAbstractButton> guardedButton = button;
    const QPointer<QMenu> guardedMenu = menu;
    // exec blocks until the menu closes, so the clock read after it gives the closing time,
    // however long the menu stood open.
    menu->exec(button->mapToGlobal(QPoint(0, button->height())));
    memory = {guardedButton.data(), guardedMenu.data(), clock()};
}

}  // namespace arvelon::widgets
