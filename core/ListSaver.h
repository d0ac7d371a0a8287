// ListSaver: writes the kept list to a file on a thread of its own, so that the window paints and
// answers while a slow disk takes its time.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "core/SaveHold.h"
#include "platform/CancelFlag.h"
#include "platform/Dispatcher.h"

namespace arvelon::core {

enum class SaveEnd {
    Saved,      // the file is in place; `message` is set when its name may not survive a power cut
    Abandoned,  // cancelled: any older file is as it was
    Failed,     // `message` says why; any older file is as it was
};

struct SaveResult {
    SaveEnd end = SaveEnd::Saved;
    std::string message;
};

// One save. Its worker writes the file (WritePrimeListFile) and hands each progress report and
// then the result to the user-interface thread through the dispatcher it is given, so the steps
// below run there, in order, and `finished` always runs last, unless the program ends first
// (the dispatcher closes): the unfinished file is then discarded all the same.
class ListSaver {
  public:
    struct Steps {
        std::function<void(std::size_t written, std::size_t total)> progress;
        // The complete list is being copied over an older file whose folder takes no new file:
        // from here on the save cannot be cancelled. Never after Abandon().
        std::function<void()> copying;
        std::function<void(const SaveResult& result)> finished;
    };

    // Starts the worker on the list `hold` lends, which must lend one. The hold ends just before
    // `finished` runs, or with the saver when the program ends first or no thread can be started,
    // which throws std::system_error.
    ListSaver(platform::Dispatcher& dispatcher, SaveHold hold, std::string path, Steps steps);
    ListSaver(const ListSaver&) = delete;
    ListSaver& operator=(const ListSaver&) = delete;
    // Abandons a save under way and waits for its worker, also through a sync the kernel cannot
    // interrupt; a pipe's reader who stopped reading holds it no longer. Destroy it only after
    // `finished` has run or once the dispatcher is closed: until then the worker may be waiting for
    // this thread.
    ~ListSaver();

    // The worker stops at its next step: after the block or the sync in progress, or at once
    // from a wait for a pipe's reader.
    void Abandon() { abandoned_.Set(); }

  private:
    class Worker;

    platform::CancelFlag abandoned_;
    std::unique_ptr<Worker> worker_;
};

}  // namespace arvelon::core
