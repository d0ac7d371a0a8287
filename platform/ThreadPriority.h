// Lowering the calling thread's scheduling priority, for long computations beside a desktop.
#pragma once

namespace arvelon::platform {

// The nice value a background computation takes: the window's thread, at 0, and other programs
// are served first whenever they want a processor.
inline constexpr int kBackgroundNice = 10;

// Puts the calling thread, and only it, under SCHED_BATCH at kBackgroundNice (Linux keeps both
// per thread). A thread already nicer stays as it is; failures leave the priority unchanged, as
// the computation is as right either way.
void LowerThisThreadPriority();

}  // namespace arvelon::platform
