// MemoryBudget: how much more memory the program may take before the system, its control group or
// its own limits run short, read from the kernel's figures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace arvelon::core {

// One limit on the memory the program may take, and how much of it is taken now.
struct MemoryLimit {
    std::uint64_t limit = 0;
    std::uint64_t used = 0;
};

// Where the kernel's figures are read; tests point both roots at fixture folders.
struct MemorySources {
    std::filesystem::path proc = "/proc";
    std::filesystem::path cgroup = "/sys/fs/cgroup";
};

// The process's own limits (RLIMIT_AS and RLIMIT_DATA); nullopt where there is none.
struct ProcessLimits {
    std::optional<std::uint64_t> addressSpace;
    std::optional<std::uint64_t> data;
};

// The whole machine: MemTotal, with MemTotal - MemAvailable in use (<proc>/meminfo).
std::optional<MemoryLimit> ReadSystemMemory(const std::filesystem::path& proc);
// Every limited level of this process's memory control group, from its own up to the root:
// cgroup v2 memory.max against memory.current, v1 memory.limit_in_bytes (and the leaf's
// hierarchical_memory_limit) against memory.usage_in_bytes. Unlimited levels are left out.
std::vector<MemoryLimit> ReadControlGroupLimits(const MemorySources& sources);
// RLIMIT_AS against VmSize and RLIMIT_DATA against VmData (<proc>/self/status).
std::vector<MemoryLimit> ReadProcessLimits(const std::filesystem::path& proc,
                                           const ProcessLimits& limits);
// This process's RLIMIT_AS and RLIMIT_DATA.
ProcessLimits CurrentProcessLimits();

// What must stay free under `limit`: 5% of it, and at least 64 MiB.
std::uint64_t MarginFor(std::uint64_t limit);

// Reads the figures afresh at each question; meant to be asked once per large allocation, never
// from a hot loop.
class MemoryBudget {
  public:
    explicit MemoryBudget(MemorySources sources = {});

    // Whether taking `bytes` more still leaves every limit at least its margin.
    bool Allows(std::uint64_t bytes) const;

  private:
    MemorySources sources_;
};

}  // namespace arvelon::core
