// StateFolder: the program's own folder among the user's state files, which cache cleaners leave
// alone: "$XDG_STATE_HOME/arvelon-tally", else "~/.local/state/arvelon-tally".
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/UniqueFd.h"

namespace arvelon::platform {

class StateFolder {
  public:
    // Opens the folder, making it (mode 0700, and any missing folder above it) where it is
    // missing; nullopt with errno where it cannot be made, or is not a folder of this user's.
    static std::optional<StateFolder> Open();
    // Opens the folder only where it exists already: whoever only looks into it makes nothing.
    static std::optional<StateFolder> OpenExisting();

    // Open with O_PATH, for the *at() calls.
    int Fd() const { return fd_.Get(); }
    const std::string& Path() const { return path_; }

  private:
    StateFolder(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
    static std::optional<StateFolder> Open(bool make);

    UniqueFd fd_;
    std::string path_;
};

}  // namespace arvelon::platform
