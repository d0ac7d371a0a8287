// Application: the top-level catch around every event the program handles.
#include "platform/Application.h"

#include <exception>

#include "platform/ApplicationTitle.h"
#include "platform/Dialogs.h"

namespace arvelon::platform {

namespace {

void ReportEscapedError(const QString& text) {
    MessageBox(nullptr, {text, ApplicationTitle(), MessageIcon::Error});
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

// Qt does not support exceptions passing through its event loop, so one that escapes a handler
// ends here, and the loop can go on with the next event.
bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ReportEscapedError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ReportEscapedError(QStringLiteral("An unexpected error occurred."));
    }
    // Reached only after a caught exception; the event then counts as not handled.
    return false;
}

}  // namespace arvelon::platform
