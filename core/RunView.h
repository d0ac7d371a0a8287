// RunView: what a count writes on its window. The main window implements it; every call
// comes on the user-interface thread.
#pragma once

#include <string_view>

namespace arvelon::core {

// Where a counting run stands. A stopped worker still finishes its last candidate: until it has,
// the run is Stopping and no new run may start, so that two runs never overlap.
enum class RunState { Idle, Running, Stopping };

class RunView {
  public:
    virtual ~RunView() = default;

    // The run entered `state`: the count button shows what a press would do now.
    virtual void ShowRunState(RunState state) = 0;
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
