// Application: the top-level catch around every event the program handles.
#include "platform/Application.h"

#include <exception>

#include "platform/Dialogs.h"

namespace arvelon::platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowErrorBox(nullptr, QString::fromLocal8Bit(error.what()));
    } catch (...) {
        ShowErrorBox(nullptr, QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

}  // namespace arvelon::platform
