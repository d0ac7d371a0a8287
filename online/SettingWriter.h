// SettingWriter: writes one setting of the settings file on a thread of its own, so that a slow
// disk never holds the window; the last value set is the last one written.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Dispatcher.h"

namespace arvelon::online {

// Values set while a write is under way wait, and only the latest of them is written after it:
// two quick changes store the second, never the first after it. One thread writes at a time, and
// only after whoever else used the settings has finished (the window makes the writer once the
// update check has ended).
class SettingWriter {
  public:
    // `write` stores a value (SetShowUpdate, say) on the writer's thread; a SettingsError it
    // raises reaches `failed` on the window's thread through `dispatcher`, unless the window has
    // closed it.
    SettingWriter(platform::Dispatcher& dispatcher, std::function<void(int value)> write,
                  std::function<void(const std::string& message)> failed);

    // Returns at once; the value is written after any write under way. Throws
    // std::system_error when no thread can be started, and the value is then not written.
    void Set(int value);

  private:
    struct Queue;
    class Worker;

    std::shared_ptr<Queue> queue_;
};

}  // namespace arvelon::online
