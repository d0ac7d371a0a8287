// Application: the top-level catch around every event the program handles.
#include "platformwidgets/Application.h"

#include <exception>

#include "platformwidgets/Dialogs.h"

namespace arvelon::widgets {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // Unless a message box handler is set, the box runs its own event loop, so notify() can be
        // entered again while it is open.
        ShowErrorBox(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(nullptr, QStringLiteral("An unexpected error occurred."));
    }
    // Reached only after a caught exception; the event then counts as not handled.
    return false;
}

}  // namespace arvelon::widgets
