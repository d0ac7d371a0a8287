// SettingWriter: the pending value under a lock, and a worker that writes until none is left.
#include "online/SettingWriter.h"

#include <mutex>
#include <optional>
#include <utility>

#include "online/SettingsFile.h"
#include "platform/WorkerThread.h"

namespace arvelon::online {

// Shared by the writer and its worker, which may outlive the window.
struct SettingWriter::Queue {
    Queue(platform::Dispatcher& dispatcherOfWindow, std::function<void(int)> writeValue,
          std::function<void(const std::string&)> reportFailure)
        : dispatcher(dispatcherOfWindow),
          write(std::move(writeValue)),
          failed(std::move(reportFailure)) {}

    // The next value to write, or none, and then the worker is no longer writing.
    std::optional<int> Take() {
        const std::lock_guard lock(mutex);
        writing = pending.has_value();
        return std::exchange(pending, std::nullopt);
    }

    // The worker's part: every value taken, until none is left.
    void WriteAll() {
        for (std::optional<int> next = Take(); next; next = Take()) {
            try {
                write(*next);
            } catch (const SettingsError& error) {
                Report(error.what());
            }
        }
    }

    // Once the window's hand-over has closed, as the program ends, nobody is left to tell.
    void Report(const std::string& message) {
        try {
            dispatcher.RunOnUiThreadAndWait([&] { failed(message); });
        } catch (const platform::DispatcherClosed&) {
        }
    }

    platform::Dispatcher& dispatcher;
    const std::function<void(int)> write;
    const std::function<void(const std::string&)> failed;
    std::mutex mutex;
    // Guarded by mutex: the value waiting to be written, and whether a worker is writing.
    std::optional<int> pending;
    bool writing = false;
};

class SettingWriter::Worker final : public platform::WorkerThread {
  public:
    explicit Worker(std::shared_ptr<Queue> queue) : queue_(std::move(queue)) {}

  protected:
    void Run() override { queue_->WriteAll(); }

  private:
    const std::shared_ptr<Queue> queue_;
};

SettingWriter::SettingWriter(platform::Dispatcher& dispatcher, std::function<void(int)> write,
                             std::function<void(const std::string&)> failed)
    : queue_(std::make_shared<Queue>(dispatcher, std::move(write), std::move(failed))) {}

void SettingWriter::Set(int value) {
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->pending = value;
        if (queue_->writing) {
            return;  // the worker under way takes it after its write
        }
        queue_->writing = true;
    }
    try {
        platform::WorkerThread::StartDetached(std::make_unique<Worker>(queue_));
    } catch (...) {
        const std::lock_guard lock(queue_->mutex);
        queue_->writing = false;
        queue_->pending.reset();
        throw;
    }
}

}  // namespace arvelon::online
