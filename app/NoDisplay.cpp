// NoDisplay: a message handler around the application object's making.
#include "app/NoDisplay.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#include "platformqt/Translate.h"

namespace arvelon::app {

namespace {

// Kept at file level because a Qt message handler is a plain function and carries no state of its
// own.
QtMessageHandler previousHandler = nullptr;

void SayNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        previousHandler(type, context, message);
        return;
    }
    // An unset variable gives null, so the line then reads DISPLAY is "", as it does for an empty
    // one.
    const char* display = std::getenv("DISPLAY");
    const QString line = platformqt::Translate(
                             "arvelon-tally: no display could be opened (DISPLAY is \"%1\"). "
                             "Start it on a desktop, or without one under Xvfb: "
                             "xvfb-run -a arvelon-tally\n")
                             .arg(QString::fromLocal8Bit(display != nullptr ? display : ""));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    // _Exit need not flush stdio, so every open stream is flushed first.
    std::fflush(nullptr);
    // If the handler returned from a fatal message, Qt would abort; this ends with status 1,
    // running no destructors.
    std::_Exit(1);
}

}  // namespace

NoDisplayMessage::NoDisplayMessage() {
    previousHandler = qInstallMessageHandler(SayNoDisplay);
}

NoDisplayMessage::~NoDisplayMessage() {
    // Later fatal messages go to the earlier handler again and keep their own text.
    qInstallMessageHandler(previousHandler);
}

}  // namespace arvelon::app
