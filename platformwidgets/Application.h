// Application: the application object, which reports an error that escapes an event handler.
#pragma once

#include <QApplication>

namespace arvelon::widgets {

// An error that escapes a handler (a thread that cannot start, memory exhausted) is shown in an
// error box captioned with the program's title, and the program goes on with the next event.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace arvelon::widgets
