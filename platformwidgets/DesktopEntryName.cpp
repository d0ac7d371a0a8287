// DesktopEntryName: two UTF-8 window properties, through Qt's X11 connection.
#include "platformwidgets/DesktopEntryName.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/DeleteWith.h"

namespace arvelon::widgets {

namespace {

// Waits for the server's answer, one round trip for each name. The 0 (only_if_exists) has the
// server create an atom it does not know yet. xcb allocates the reply with malloc, hence
// std::free; a failed request gives XCB_ATOM_NONE.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, platform::DeleteWith<std::free>> reply(
        ::xcb_intern_atom_reply(
            connection,
            ::xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr));
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void NameDesktopEntry(QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Null when Qt runs on another platform plugin, such as Wayland's, where there is no X11
    // connection to use.
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const QByteArray id = QGuiApplication::desktopFileName().toUtf8();
    const xcb_atom_t text = Atom(connection, "UTF8_STRING");
    const auto nativeWindow = static_cast<xcb_window_t>(window.winId());
    // Format 8 makes the length a count of bytes, hence the size of the UTF-8 array: "é" counts as
    // 2.
    for (const char* property : {"_KDE_NET_WM_DESKTOP_FILE", "_GTK_APPLICATION_ID"}) {
        ::xcb_change_property(connection, XCB_PROP_MODE_REPLACE, nativeWindow,
                              Atom(connection, property), text, 8,
                              static_cast<std::uint32_t>(id.size()), id.constData());
    }
    ::xcb_flush(connection);
}

}  // namespace arvelon::widgets
