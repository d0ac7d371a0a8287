// SessionPlatform: which of Qt's windowing platforms the program asks for on the user's desktop.
#pragma once

#include <string>

namespace arvelon::app {

// The environment variables that decide the choice; an unset variable reads as empty.
struct SessionEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM: the user's own choice
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string sessionType;     // XDG_SESSION_TYPE
    std::string x11Display;      // DISPLAY: an X server, on Wayland the compositor's XWayland
};

SessionEnvironment CurrentSession();

// The platform list to ask Qt for, or empty when Qt's own choice stands. Wayland clients may not
// place or move their own windows, which the update notice and the drag of the borderless windows
// need; so on a Wayland session that also offers an X server, and unless the user chose a
// platform, the program runs on X11, with Wayland left as the fallback should the X server refuse.
std::string PreferredPlatform(const SessionEnvironment& session);

// Puts PreferredPlatform(CurrentSession()) into QT_QPA_PLATFORM when it is not empty. Call it
// before the application object is made.
void ApplyPreferredPlatform();

}  // namespace arvelon::app
