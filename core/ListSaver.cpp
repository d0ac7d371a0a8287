// ListSaver: the save's worker, its progress hand-over and its result.
#include "core/ListSaver.h"

#include <exception>
#include <new>
#include <utility>

#include "core/PrimeListFile.h"
#include "platform/Utf8TextWriter.h"
#include "platform/WorkerThread.h"

namespace arvelon::core {

class ListSaver::Worker final : public platform::WorkerThread {
  public:
    Worker(platform::Dispatcher& dispatcher, SaveHold hold, std::string path, Steps steps,
           const platform::CancelFlag& abandoned)
        : dispatcher_(dispatcher),
          hold_(std::move(hold)),
          path_(std::move(path)),
          steps_(std::move(steps)),
          abandoned_(abandoned) {}

  protected:
    void Run() override {
        SaveResult result;
        try {
            const bool complete = WritePrimeListFile(
                path_, *hold_.List(),
                {[this](std::size_t written, std::size_t total) { return Report(written, total); },
                 &abandoned_, [this] { return BeginCopy(); }});
            result.end = complete ? SaveEnd::Saved : SaveEnd::Abandoned;
        } catch (const platform::DispatcherClosed&) {
            return;  // the program is ending; the unfinished file is already discarded
        } catch (const platform::FolderSyncError& error) {
            result = {SaveEnd::Saved, error.what()};
        } catch (const std::bad_alloc&) {
            result = {SaveEnd::Failed, "There is not enough memory to save the list."};
        } catch (const std::exception& error) {
            result = {SaveEnd::Failed, error.what()};
        }
        dispatcher_.RunOnUiThreadAndWait([&] {
            EndHold();
            steps_.finished(result);
        });
    }

  private:
    // The save ends before the window shows its result, which may wait for the user.
    void EndHold() { const SaveHold ended = std::move(hold_); }

    // Asked on the window's thread, where Abandon() is called too: a cancel comes either before
    // the copy, and abandons the save, or after the window has learnt that it can no longer be
    // offered.
    bool BeginCopy() {
        bool begun = false;
        dispatcher_.RunOnUiThreadAndWait([&] {
            begun = !abandoned_.IsSet();
            if (begun && steps_.copying) {
                steps_.copying();
            }
        });
        return begun;
    }

    // Whether to go on; an abandoned save hands nothing more over.
    bool Report(std::size_t written, std::size_t total) {
        if (abandoned_.IsSet()) {
            return false;
        }
        dispatcher_.RunOnUiThreadAndWait([&] { steps_.progress(written, total); });
        return !abandoned_.IsSet();
    }

    platform::Dispatcher& dispatcher_;
    // Moved and ended on the user-interface thread only, while the worker waits or has returned.
    SaveHold hold_;
    const std::string path_;
    const Steps steps_;
    const platform::CancelFlag& abandoned_;
};

ListSaver::ListSaver(platform::Dispatcher& dispatcher, SaveHold hold, std::string path, Steps steps)
    : worker_(std::make_unique<Worker>(dispatcher, std::move(hold), std::move(path),
                                       std::move(steps), abandoned_)) {
    worker_->Start();
}

ListSaver::~ListSaver() {
    Abandon();
    worker_->Join();
}

}  // namespace arvelon::core
