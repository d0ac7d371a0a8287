// RecordingView: a RunView that keeps every state and text the count shows, for the tests to read.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "core/RunView.h"

namespace arvelon::test {

class RecordingView : public core::RunView {
  public:
    void ShowRunState(core::RunState shown) override;
    void SetLastPrimeText(std::string_view text) override;
    void SetCountText(std::string_view text) override;
    void SetElapsedText(std::string_view text) override;
    void SetSaveCommandsEnabled(bool enabled) override;
    void RepaintNow() override { ++repaints; }
    void ShowRunEnd(const core::RunEnd& end) override { ends.push_back(end); }
    void ShowRunFailure(std::string_view message) override { failures.emplace_back(message); }

    core::RunState state = core::RunState::Idle;
    // Every state shown, in order.
    std::vector<core::RunState> stateHistory;
    bool saveEnabled = false;
    std::string lastPrime = "0";
    std::string count = "0";
    std::string elapsed = "0 s";
    // Every text each label showed, in order.
    std::vector<std::string> lastPrimeHistory;
    std::vector<std::string> countHistory;
    std::vector<std::string> elapsedHistory;
    // How each run that started its workers ended, in order.
    std::vector<core::RunEnd> ends;
    std::vector<std::string> failures;
    int repaints = 0;
    // Times the run returned to Idle: once at the end of every worker's run, and at every press
    // answered without a worker.
    int idleShows = 0;
    // Calls that arrived on another thread than the one that made the view.
    int foreignThreadCalls = 0;

  private:
    void CheckThread();
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace arvelon::test
