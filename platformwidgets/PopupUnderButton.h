// PopupUnderButton: drops a menu down from under a button, without reopening it on the very
// click that closed it.
#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>

class QAbstractButton;
class QMenu;

namespace arvelon::widgets {

// Milliseconds of a monotonic clock, 32 bits wide, wrapping around.
using MillisecondClock = std::function<std::uint32_t()>;
std::uint32_t WrappingMilliseconds();

// The last popup: its button and menu, and the tick at which the menu closed. Kept by the window
// that owns the button.
struct PopupMemory {
    QPointer<QObject> button;
    QPointer<QObject> menu;
    std::uint32_t tick = 0;
};

// A click within this many milliseconds after the same button's menu closed only closes it.
inline constexpr std::uint32_t kPopupGuardMs = 100;

// True when `button` and `menu` are the last popup's and its menu closed less than
// kPopupGuardMs before `now` (a 32-bit difference, so the clock may wrap); the memory is then
// forgotten, so that the next click opens the menu again.
bool PopupGuardSwallows(PopupMemory& memory, QObject* button, QObject* menu, std::uint32_t now);

// Pops `menu` up with its top-left corner at the bottom-left corner of `button` and returns
// when the menu has closed, unless the guard swallows the click. `memory` is the button's
// last popup, and `clock` times the guard.
void PopupUnderButton(QAbstractButton* button, QMenu* menu, PopupMemory& memory,
                      const MillisecondClock& clock = WrappingMilliseconds);

}  // namespace arvelon::widgets
