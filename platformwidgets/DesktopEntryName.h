// DesktopEntryName: tells an X11 desktop which entry a window belongs to, so that its dock shows
// the window under the entry's icon and draws the entry's progress on it.
#pragma once

class QWidget;

namespace arvelon::widgets {

// Puts the application's desktop file id (QGuiApplication::desktopFileName) on the window as
// _KDE_NET_WM_DESKTOP_FILE, which Plasma reads, and _GTK_APPLICATION_ID, which GNOME Shell reads;
// their docks otherwise match by WM_CLASS alone, against StartupWMClass. Makes the window's native
// window if it has none yet; call it before the window is shown. Nothing on other platforms.
void NameDesktopEntry(QWidget& window);

}  // namespace arvelon::widgets
