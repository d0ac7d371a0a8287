// QtDispatcher: runs worker calls on the thread of the QApplication and waits for them.
#pragma once

#include <memory>
#include <thread>

#include "platform/Dispatcher.h"

namespace arvelon::platformqt {

// Create it on the user-interface thread; a queued call wakes that thread through a socket
// notifier of its event loop.
class QtDispatcher : public platform::BlockingDispatcher {
  public:
    QtDispatcher();
    ~QtDispatcher() override;
    bool IsUiThread() const override;

  protected:
    void Wake() override;

  private:
    class Waker;
    const std::thread::id uiThread_;
    std::unique_ptr<Waker> waker_;
};

}  // namespace arvelon::platformqt
