// Storage of the run state.
#include "core/RunState.h"

namespace arvelon::core {

std::uint64_t PrimeCount = 0;
std::uint64_t CountLimit = 0;
std::atomic<bool> StopRequested{false};
RunClock::time_point StartTime;
bool LiveDisplay = true;
std::string LastPrimeText;
std::string CountText;
std::string ElapsedText;

}  // namespace arvelon::core
