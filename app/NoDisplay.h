// NoDisplay: what the program says when it finds no display to open its window on.
#pragma once

namespace arvelon::app {

// While it lives, a fatal message from Qt, which the making of the application object gives when
// no display can be opened and which speaks of reinstalling, becomes one line that says what is
// missing and how to run the program without a desktop, and exit status 1 instead of an abort.
class NoDisplayMessage {
  public:
    NoDisplayMessage();
    NoDisplayMessage(const NoDisplayMessage&) = delete;
    NoDisplayMessage& operator=(const NoDisplayMessage&) = delete;
    ~NoDisplayMessage();
};

}  // namespace arvelon::app
