// SessionPlatform: the windowing platform chosen for each kind of desktop session.
#include "app/SessionPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace arvelon::app {
namespace {

// A preference is expected only when three things meet: a Wayland display name or session type, an
// X display, and no choice by the user. The cases that expect an empty result each lack at least
// one.
TEST(SessionPlatformTest, WaylandSessionsWithAnXServerRunOnX11UnlessTheUserChose) {
    const struct {
        const char* name;
        // Filled by position: the user's own choice, the Wayland display, the session type, then
        // the X display.
        SessionEnvironment session;
        // Empty where nothing is preferred; otherwise a list that Qt tries from left to right, so
        // xcb comes before wayland.
        const char* chosen;
    } cases[] = {
        {"X11 session", {"", "", "x11", ":0"}, ""},
        {"Wayland with XWayland", {"", "wayland-0", "wayland", ":0"}, "xcb;wayland"},
        {"Wayland display without a session type", {"", "wayland-0", "", ":1"}, "xcb;wayland"},
        {"Wayland session type without a display name", {"", "", "wayland", ":0"}, "xcb;wayland"},
        {"Wayland without an X server", {"", "wayland-0", "wayland", ""}, ""},
        {"user chose Wayland", {"wayland", "wayland-0", "wayland", ":0"}, ""},
        {"user chose a list", {"wayland;xcb", "wayland-0", "wayland", ":0"}, ""},
        {"user chose X11", {"xcb", "wayland-0", "wayland", ":0"}, ""},
        {"no desktop at all", {"", "", "", ""}, ""},
        {"console session with an X display", {"", "", "tty", ":0"}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PreferredPlatform(c.session), c.chosen) << c.name;
    }
}

TEST(SessionPlatformTest, TheChoiceReachesQtsVariableAndAChoiceOfTheUsersStays) {
    const struct {
        const char* name;
        // Null stands for a variable that is not set at all.
        const char* before;
        const char* after;
    } cases[] = {
        {"unset", nullptr, "xcb;wayland"},
        {"user's choice", "wayland", "wayland"},
    };
    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    ::setenv("DISPLAY", ":0", 1);
    for (const auto& c : cases) {
        // The variable is removed explicitly, since a value inherited from the shell would
        // otherwise count as the user's choice.
        if (c.before != nullptr) {
            ::setenv("QT_QPA_PLATFORM", c.before, 1);
        } else {
            ::unsetenv("QT_QPA_PLATFORM");
        }
        ApplyPreferredPlatform();
        // Compares the text, and a variable still unset fails the case, as getenv then gives null.
        EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), c.after) << c.name;
    }
}

}  // namespace
}  // namespace arvelon::app
