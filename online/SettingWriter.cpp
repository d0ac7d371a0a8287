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

    platform::Dispatcher& dispatcher;
    const std::function<void(int)> write;
    const std::function<void(const std::string&)> failed;
    std::mutex mutex;
    // Guarded by mutex: the value waiting to be written, and whether a worker is writing.
    std::optional<int> pending;
    bool writing = false;

    // The next value to write, or none, and then the worker is no longer writing.
    std::optional<int> Take() {
        const std::lock_guard lock(mutex);
        writing = pending.has_value();
        return std::exchange(pending, std::nullopt);
    }
};

namespace {

class Worker final : public platform::WorkerThread {
  public:
    explicit Worker(std::function<void()> body) : body_(std::move(body)) {}

  protected:
    void Run() override { body_(); }

  private:
    std::function<void()> body_;
};

}  // namespace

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
    // Raised by the end of the window's hand-over as the program ends: nothing to report then.
    const auto report = [](Queue& queue, const std::string& message) {
        try {
            queue.dispatcher.RunOnUiThreadAndWait([&] { queue.failed(message); });
        } catch (const platform::DispatcherClosed&) {
        }
    };
    try {
        platform::WorkerThread::StartDetached(std::make_unique<Worker>([queue = queue_, report] {
            for (std::optional<int> next = queue->Take(); next; next = queue->Take()) {
                try {
                    queue->write(*next);
                } catch (const SettingsError& error) {
                    report(*queue, error.what());
                }
            }
        }));
    } catch (...) {
        const std::lock_guard lock(queue_->mutex);
        queue_->writing = false;
        queue_->pending.reset();
        throw;
    }
}

}  // namespace arvelon::online
