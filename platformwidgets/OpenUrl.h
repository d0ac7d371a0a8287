// OpenUrl: hands a web address to the desktop's handler.
#pragma once

#include <QString>

namespace arvelon::widgets {

// Opens `target` with the desktop's handler, detached and never through a shell. Returns at
// once and reports nothing, whether or not a handler could be started.
void OpenUrl(const QString& target);

}  // namespace arvelon::widgets
