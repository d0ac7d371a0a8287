// RunView: what a count writes on its window. The main window implements it; every call
// comes on the user-interface thread.
#pragma once

#include <string>
#include <string_view>

namespace arvelon::core {

class RunView {
  public:
    virtual ~RunView() = default;

    virtual std::string CountButtonCaption() const = 0;
    virtual void SetCountButtonCaption(std::string_view caption) = 0;
    // Off while a stopped worker finishes its last candidate, so two runs never overlap.
    virtual void SetCountButtonEnabled(bool enabled) = 0;
    virtual void SetLastPrimeText(std::string_view text) = 0;
    virtual void SetCountText(std::string_view text) = 0;
    virtual void SetElapsedText(std::string_view text) = 0;
    // The save commands are off while a worker changes the list.
    virtual void SetSaveCommandsEnabled(bool enabled) = 0;
    // Lets the window repaint at once, before a long silent computation starts.
    virtual void RepaintNow() = 0;
    virtual void ShowRunFailure(std::string_view message) = 0;
};

}  // namespace arvelon::core
