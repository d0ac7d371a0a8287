// RunView: what a count writes on its window. The main window implements it; every call
// comes on the user-interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace arvelon::core {

// Where a counting run stands. A stopped worker still finishes its last candidate: until it has,
// the run is Stopping and no new run may start, so that two runs never overlap.
enum class RunState { Idle, Running, Stopping };

// How a count that started its workers ended: at its limit, by a stop (the count button, the
// window closing), or failed.
enum class RunEnding { Completed, Stopped, Failed };

struct RunEnd {
    RunEnding ending = RunEnding::Completed;
    // The time the elapsed label shows: the count's time at its last candidate shown.
    std::int64_t elapsedMs = 0;
    // The last number the count was to test; none for a count without end.
    std::optional<std::uint64_t> limit;
};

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
    // A count whose workers ran has ended; its results are shown and the run is Idle. Comes
    // before ShowRunFailure, which may wait for the user.
    virtual void ShowRunEnd(const RunEnd& end) = 0;
    // A message of the engine for the user: why a count failed, or why a save did not start.
    virtual void ShowRunFailure(std::string_view message) = 0;
};

}  // namespace arvelon::core
