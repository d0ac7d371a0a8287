// CountingRun: starting and stopping a count, and the display steps its worker requests.
//
// Flow of a count: the count button calls PressCountButton, which sets the run state and starts
// a TCounter (Slow) or TFastCounter (Fast, Fastest). The worker tests candidates and hands
// ShowLastPrime / ShowElapsed / ShowStoredTexts to the user-interface thread through
// TThread::Synchronize; its last step is always RunFinished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/RunView.h"

namespace arvelon::core {

inline constexpr std::string_view kCountCaption = "&Count Prime Numbers";
inline constexpr std::string_view kStopCaption = "&STOP";
inline constexpr std::string_view kLoadingText = "Loading...";

enum class Method { Slow, Fast, Fastest };

struct RunRequest {
    Method method = Method::Fast;
    bool infinite = false;
    std::string limitText;
    bool saveList = true;
};

// Binds the counting run to a freshly opened window (no run, nothing to save) and to the
// user's decimal separator. Called before any worker exists.
void AttachRunView(RunView* view, std::string decimalSeparator);
const std::string& DecimalSeparator();

// The count button: stops the running count, or starts one as `request` says.
void PressCountButton(const RunRequest& request);
// The window is closing: a running count is told to stop.
void StopForClose();
// Whether a worker exists that has not yet run RunFinished.
bool WorkerRunning();
// The most workers that were ever counting at the same time in this process: 1 once any ran.
int MostWorkersAtOnce();

// Display steps, run on the user-interface thread.
void ShowLastPrime(std::uint64_t prime);
void ShowElapsed();
void ShowStoredTexts();
// Restores the count button and the save commands; reports `failure` when it is not empty.
void RunFinished(std::string_view failure);

// The body shared by both workers: empties the list, lists 2, runs `count`, and ends with
// RunFinished even when `count` fails.
void ExecuteRun(void (*count)());

}  // namespace arvelon::core
