// ProcessorCount: the affinity mask from the scheduler and the quota from the control group.
#include "platform/ProcessorCount.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/ControlGroup.h"
#include "platform/DeleteWith.h"

namespace arvelon::platform {
namespace {

namespace fs = std::filesystem;

// Far beyond any kernel's processor limit (8192 at most on the architectures Linux builds for).
constexpr std::size_t kMostProcessors = std::size_t{1} << 16;

void FreeCpuSet(cpu_set_t* set) {
    CPU_FREE(set);
}

using CpuSet = std::unique_ptr<cpu_set_t, DeleteWith<FreeCpuSet>>;

// A quota over its period in whole processors, rounded down; nullopt without both figures or with
// a zero period, which no kernel writes.
std::optional<std::uint64_t> WholeProcessors(std::optional<std::uint64_t> quota,
                                             std::optional<std::uint64_t> period) {
    if (!quota || !period || *period == 0) {
        return std::nullopt;
    }
    return *quota / *period;
}

// cpu.max: "<quota> <period>", the quota "max" for none, which is no number.
std::optional<std::uint64_t> ReadUnifiedQuota(const fs::path& level) {
    const auto text = ReadSmallFile(level / "cpu.max");
    if (!text) {
        return std::nullopt;
    }
    const std::string_view line = WithoutNewline(*text);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) {
        return std::nullopt;
    }
    return WholeProcessors(ParseDigits(line.substr(0, space)), ParseDigits(line.substr(space + 1)));
}

// cpu.cfs_quota_us over cpu.cfs_period_us; the quota -1, for none, is no number.
std::optional<std::uint64_t> ReadV1Quota(const fs::path& level) {
    return WholeProcessors(ReadNumberFile(level / "cpu.cfs_quota_us"),
                           ReadNumberFile(level / "cpu.cfs_period_us"));
}

}  // namespace

unsigned AffinityProcessors() {
    return AffinityProcessors(
        [](std::size_t bytes, cpu_set_t* set) { return ::sched_getaffinity(0, bytes, set); });
}

unsigned AffinityProcessors(const AffinityQuery& query) {
    // The kernel refuses a set smaller than its own processor mask (EINVAL) and does not say how
    // large that is, so the set starts at the C library's fixed size and doubles.
    for (std::size_t processors = CPU_SETSIZE; processors <= kMostProcessors; processors *= 2) {
        const CpuSet set(CPU_ALLOC(processors));
        if (!set) {
            return 1;
        }
        const std::size_t bytes = CPU_ALLOC_SIZE(processors);
        if (query(bytes, set.get()) == 0) {
            return static_cast<unsigned>(std::max(1, CPU_COUNT_S(bytes, set.get())));
        }
        if (errno != EINVAL) {
            return 1;
        }
    }
    return 1;
}

std::optional<std::uint64_t> ReadCpuQuota(const KernelSources& sources) {
    const auto group = FindControlGroup(sources, "cpu");
    if (!group) {
        return std::nullopt;
    }
    const auto readLevel = group->hierarchy == Hierarchy::V1 ? ReadV1Quota : ReadUnifiedQuota;
    std::optional<std::uint64_t> smallest;
    for (const fs::path& level : group->levels) {
        if (const auto processors = readLevel(level)) {
            smallest = std::min(smallest.value_or(*processors), *processors);
        }
    }
    return smallest;
}

unsigned UsableProcessors(unsigned affinity, const KernelSources& sources) {
    std::uint64_t usable = affinity;
    if (const auto quota = ReadCpuQuota(sources)) {
        usable = std::min(usable, *quota);
    }
    return static_cast<unsigned>(std::max<std::uint64_t>(usable, 1));
}

unsigned UsableProcessors() {
    return UsableProcessors(AffinityProcessors(), KernelSources{});
}

}  // namespace arvelon::platform
