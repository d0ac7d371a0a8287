// SessionPlatform: the platform choice and the environment it reads and writes.
#include "app/SessionPlatform.h"

#include <cstdlib>

namespace arvelon::app {

namespace {

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset name, and a std::string must not be built from null.
    return value != nullptr ? value : "";
}

bool IsWaylandSession(const SessionEnvironment& session) {
    return !session.waylandDisplay.empty() || session.sessionType == "wayland";
}

}  // namespace

SessionEnvironment CurrentSession() {
    return {Variable("QT_QPA_PLATFORM"), Variable("WAYLAND_DISPLAY"), Variable("XDG_SESSION_TYPE"),
            Variable("DISPLAY")};
}

std::string PreferredPlatform(const SessionEnvironment& session) {
    // With WAYLAND_DISPLAY "wayland-0", DISPLAY ":0" and no QT_QPA_PLATFORM the list is returned;
    // take DISPLAY away and the result is empty.
    if (!session.qtPlatform.empty() || !IsWaylandSession(session) || session.x11Display.empty()) {
        return {};
    }
    return "xcb;wayland";
}

void ApplyPreferredPlatform() {
    const std::string platform = PreferredPlatform(CurrentSession());
    // Here the variable was unset or set to nothing; the overwrite flag 1 is needed for the second
    // case.
    if (!platform.empty()) {
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    }
}

}  // namespace arvelon::app
