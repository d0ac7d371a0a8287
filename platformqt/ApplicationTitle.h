// ApplicationTitle: the program's title, which captions the error boxes it shows for itself.
#pragma once

#include <QString>

namespace arvelon::platformqt {

// Kept apart from Qt's application display name: on X11 and Wayland Qt appends that name to
// every window caption, and each window here shows exactly its own caption.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

}  // namespace arvelon::platformqt
