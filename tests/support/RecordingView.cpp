// RecordingView: keeps each state and text and checks the calling thread.
#include "RecordingView.h"

namespace arvelon::test {

// Each setter here first compares the calling thread with the one noted when the view was made,
// then stores the latest value and, except for the save flag, appends it to a history. A call from
// a foreign thread is counted but still stored, so a test has to check foreignThreadCalls itself.
void RecordingView::CheckThread() {
    if (std::this_thread::get_id() != owner_) {
        ++foreignThreadCalls;
    }
}

void RecordingView::ShowRunState(core::RunState shown) {
    CheckThread();
    state = shown;
    stateHistory.push_back(shown);
    idleShows += shown == core::RunState::Idle ? 1 : 0;
}

void RecordingView::SetLastPrimeText(std::string_view text) {
    CheckThread();
    lastPrime = text;
    lastPrimeHistory.emplace_back(text);
}

void RecordingView::SetCountText(std::string_view text) {
    CheckThread();
    count = text;
    countHistory.emplace_back(text);
}

void RecordingView::SetElapsedText(std::string_view text) {
    CheckThread();
    elapsed = text;
    elapsedHistory.emplace_back(text);
}

void RecordingView::SetSaveCommandsEnabled(bool enabled) {
    CheckThread();
    saveEnabled = enabled;
}

}  // namespace arvelon::test
