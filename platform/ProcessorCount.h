// ProcessorCount: how many processors this process may keep busy at once, one worker each.
#pragma once

#include <sched.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/KernelFiles.h"

namespace arvelon::platform {

// The processors the calling thread may run on, as `taskset` or a container's cpuset narrows
// them; at least 1, and 1 when the kernel will not say.
unsigned AffinityProcessors();

// The scheduler's mask as sched_getaffinity(0, bytes, set) gives it: 0, or -1 with errno set.
using AffinityQuery = std::function<int(std::size_t bytes, cpu_set_t* set)>;
// AffinityProcessors with the mask from `query`: tests give a machine of their own.
unsigned AffinityProcessors(const AffinityQuery& query);

// The whole processors the control group's CPU quota pays for, rounded down and possibly 0: the
// smallest over every level from the process's own group up to the root, since each level's
// quota bounds all the groups below it. A level's quota is cgroup v2 cpu.max ("150000 100000" is
// 1.5 processors, "max 100000" none) or v1 cpu.cfs_quota_us over cpu.cfs_period_us (a quota of
// -1 is none); a level whose files are missing or malformed sets none. nullopt where no level
// sets one.
std::optional<std::uint64_t> ReadCpuQuota(const KernelSources& sources);

// How many workers to run: min(affinity, ReadCpuQuota), at least 1.
//
// The quota is processor time, not processors: a group held to 1.5 processors may run on every
// one the machine has, but once it has spent its share of a period (100 ms by default) the
// kernel stops the whole group until the next. Two workers there would spend it in 75 ms and
// then stall together with the user-interface thread, which shares their group, so the window
// would freeze for a quarter of each period and the timing would measure the stalls. Rounding
// down keeps the workers within the quota and leaves the remainder to the rest of the program.
// A quota below one processor still gets one worker: the count runs slower rather than not at
// all.
unsigned UsableProcessors(unsigned affinity, const KernelSources& sources);

// UsableProcessors for this thread's affinity and the real /proc and control group mount.
unsigned UsableProcessors();

}  // namespace arvelon::platform
