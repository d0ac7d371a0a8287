// OpenUrl: the desktop's URL handler, failures swallowed.
#include "platformwidgets/OpenUrl.h"

#include <QDesktopServices>
#include <QUrl>

namespace arvelon::widgets {

void OpenUrl(const QString& target) {
    try {
        QDesktopServices::openUrl(QUrl(target));
    } catch (...) {
        // Opening a page is a courtesy; a failure changes nothing for the caller.
    }
}

}  // namespace arvelon::widgets
