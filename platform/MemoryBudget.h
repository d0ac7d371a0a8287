// MemoryBudget: how much more memory the program may take before the system, its control group or
// its own limits run short, read from the kernel's figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/KernelFiles.h"

namespace arvelon::platform {

// One limit on the memory the program may take, and how much of it is taken now.
struct MemoryLimit {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
};

// The process's own limits (RLIMIT_AS and RLIMIT_DATA); nullopt where there is none.
struct ProcessLimits {
    std::optional<std::uint64_t> addressSpace;
    std::optional<std::uint64_t> data;
};

// The whole machine: MemTotal, with MemTotal - MemAvailable in use (<proc>/meminfo).
std::optional<MemoryLimit> ReadSystemMemory(const std::filesystem::path& proc);
// Every limited level of this process's memory control group, from its own up to the root:
// cgroup v2 memory.max or memory.high, whichever is lower, against memory.current less
// inactive_file; v1 memory.limit_in_bytes (and the leaf's hierarchical_memory_limit) against
// memory.usage_in_bytes less total_inactive_file. The usage counts the file cache, and the kernel
// drops its inactive part before it fails an allocation, so that part is room, as container
// runtimes count a working set. Unlimited levels are left out.
std::vector<MemoryLimit> ReadControlGroupLimits(const KernelSources& sources);
// RLIMIT_AS against VmSize and RLIMIT_DATA against VmData (<proc>/self/status): the figures the
// kernel holds a new mapping to. VmSize counts every mapping whole, reserved and unused parts and
// thread stacks included, which is why the program bounds its allocation arenas and its workers'
// stacks.
std::vector<MemoryLimit> ReadProcessLimits(const std::filesystem::path& proc,
                                           const ProcessLimits& limits);
// This process's RLIMIT_AS and RLIMIT_DATA.
ProcessLimits CurrentProcessLimits();

// What must stay free under the process's own limits, RLIMIT_AS and RLIMIT_DATA: 64 MiB, whatever
// the list holds.
//
// 64 MiB is what has to fit after the list has been refused: the message box that says so with
// its fonts, the write buffers if the list is then saved, and the rest of the program running on;
// in the address space also the stack of the thread that saves it. The process's figures
// are the kernel's own accounting of this process alone, against which it refuses a mapping
// exactly at the limit: no cache hides in them and no other program grows in them, so the share
// of the limit below guards nothing there. It would also grow with what an address-space limit
// holds that is no memory at all: the libraries' mappings and the reservations that make up
// most of an idle program's VmSize.
std::uint64_t ProcessLimitMargin();

// What must stay free under a limit the machine's memory sets, the whole machine's or a control
// group's, while the list already holds `listBytes`: max(ProcessLimitMargin(), min(5% of the
// limit, listBytes)).
//
// The floor stays above the kernel's own reserve (min_free_kbytes, tens of MiB on a machine of a
// few GiB).
//
// 5% of the limit guards against what the figures hide: MemAvailable counts cache the kernel may
// not manage to reclaim, other programs keep growing meanwhile, and a desktop slows to swapping
// well before the figure reaches zero. The list owes that guard only up to its own size. A machine
// with swap or zram often runs with less than 5% available; a small list there costs little, and
// stopping it frees nothing and helps no one. A list that has itself grown large is what is
// filling memory, so it must leave the full 5%.
std::uint64_t MarginFor(std::uint64_t limit, std::uint64_t listBytes);

// Reads the figures afresh at each question; meant to be asked once per large allocation, never
// from a hot loop.
class MemoryBudget {
  public:
    explicit MemoryBudget(KernelSources sources = {});

    // Whether taking `bytes` more for a list that holds `listBytes` still leaves every limit at
    // least its margin: MarginFor under the machine's and the control group's, ProcessLimitMargin
    // under the process's own.
    bool Allows(std::uint64_t bytes, std::uint64_t listBytes) const;

  private:
    KernelSources sources_;
};

}  // namespace arvelon::platform
