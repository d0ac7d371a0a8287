// QtDispatcher: runs worker calls on the thread of the QApplication and waits for them.
#pragma once

#include "platform/Dispatcher.h"

class QObject;

namespace arvelon::platform {

class QtDispatcher : public BlockingDispatcher {
  public:
    // `context` lives on the user-interface thread; calls are delivered through its event queue.
    explicit QtDispatcher(QObject* context);
    bool IsUiThread() const override;

  protected:
    void Post(std::function<void()> serve) override;

  private:
    QObject* context_;
};

}  // namespace arvelon::platform
