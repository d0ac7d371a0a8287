// ApplicationTitle: set once by the entry sequence, read by whoever reports an error.
#include "platformqt/ApplicationTitle.h"

namespace arvelon::platformqt {

namespace {

// Until the entry sequence names the program, boxes still carry its name.
QString& Title() {
    static QString title = QStringLiteral("Arvelon Tally");
    return title;
}

}  // namespace

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

QString ApplicationTitle() {
    return Title();
}

}  // namespace arvelon::platformqt
