// MemoryBudget: the kernel's memory figures, read from /proc and the control group mount.
#include "platform/MemoryBudget.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "platform/ControlGroup.h"

namespace arvelon::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// The kernel writes "no limit" as its largest page count in bytes (9223372036854771712 on v1),
// and other very large figures on some versions; no real limit comes near this.
constexpr std::uint64_t kUnlimitedFrom = std::uint64_t{1} << 62;

std::optional<std::uint64_t> Finite(std::optional<std::uint64_t> limit) {
    return limit && *limit < kUnlimitedFrom ? limit : std::nullopt;
}

// The rest of the first line that starts with `key`.
std::optional<std::string_view> ValueAfter(std::string_view text, std::string_view key) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        if (line.starts_with(key)) {
            return line.substr(key.size());
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return std::nullopt;
}

// A /proc line's figure such as "MemTotal:     24683492 kB", in bytes.
std::optional<std::uint64_t> KilobytesField(std::string_view text, std::string_view key) {
    auto value = ValueAfter(text, key);
    if (!value) {
        return std::nullopt;
    }
    const std::size_t digitsFrom = value->find_first_not_of(" \t");
    const std::size_t unitFrom = value->rfind(" kB");
    if (digitsFrom == std::string_view::npos || unitFrom == std::string_view::npos ||
        unitFrom + 3 != value->size() || digitsFrom > unitFrom) {
        return std::nullopt;
    }
    const auto kilobytes = ParseDigits(value->substr(digitsFrom, unitFrom - digitsFrom));
    if (!kilobytes || *kilobytes > std::numeric_limits<std::uint64_t>::max() / 1024) {
        return std::nullopt;
    }
    return *kilobytes * 1024;
}

// A figure of a control group's memory.stat, such as "total_inactive_file 4096"; `key` holds
// the field's name and its space.
std::optional<std::uint64_t> ReadStatField(const fs::path& level, std::string_view key) {
    const auto stat = ReadSmallFile(level / "memory.stat");
    if (!stat) {
        return std::nullopt;
    }
    const auto value = ValueAfter(*stat, key);
    return value ? ParseDigits(*value) : std::nullopt;
}

// Where a hierarchy keeps a group's usage, and the memory.stat field of its inactive file cache.
// v1's field without "total_" counts the group's own pages alone, while its usage counts the
// groups below it too.
struct UsageFiles {
    std::string_view usage;
    std::string_view inactiveFile;
};
constexpr UsageFiles kV1Usage{"memory.usage_in_bytes", "total_inactive_file "};
constexpr UsageFiles kV2Usage{"memory.current", "inactive_file "};

// The usage less the inactive file cache, never below zero; without that figure, the usage.
std::optional<std::uint64_t> ReadWorkingSet(const fs::path& level, const UsageFiles& files) {
    const auto usage = ReadNumberFile(level / files.usage);
    if (!usage) {
        return std::nullopt;
    }
    const std::uint64_t inactiveFile = ReadStatField(level, files.inactiveFile).value_or(0);
    return *usage - std::min(*usage, inactiveFile);
}

void AddIfLimited(std::vector<MemoryLimit>& levels, std::optional<std::uint64_t> limit,
                  const fs::path& level, const UsageFiles& files) {
    if (!Finite(limit)) {
        return;
    }
    if (const auto used = ReadWorkingSet(level, files)) {
        levels.push_back({*limit, *used});
    }
}

std::vector<MemoryLimit> ReadV1Levels(const std::vector<fs::path>& walk) {
    std::vector<MemoryLimit> levels;
    for (const fs::path& level : walk) {
        AddIfLimited(levels, ReadNumberFile(level / "memory.limit_in_bytes"), level, kV1Usage);
    }
    // The leaf's hierarchical limit also covers ancestors that are not mounted here.
    const fs::path& leaf = walk.front();
    AddIfLimited(levels, ReadStatField(leaf, "hierarchical_memory_limit "), leaf, kV1Usage);
    return levels;
}

// The lower of memory.max and memory.high. Above memory.high the kernel throttles the group and
// reclaims from it hard, so a program that goes on growing there crawls as if it had run out.
// Either may read "max", no limit, which is no number.
std::optional<std::uint64_t> ReadV2Limit(const fs::path& level) {
    const auto max = ReadNumberFile(level / "memory.max");
    const auto high = ReadNumberFile(level / "memory.high");
    if (max && high) {
        return std::min(*max, *high);
    }
    return max ? max : high;
}

std::vector<MemoryLimit> ReadV2Levels(const std::vector<fs::path>& walk) {
    std::vector<MemoryLimit> levels;
    for (const fs::path& level : walk) {
        AddIfLimited(levels, ReadV2Limit(level), level, kV2Usage);
    }
    return levels;
}

// glibc declares the resources as an enumeration, not as int.
using Resource = decltype(RLIMIT_AS);

std::optional<std::uint64_t> SoftLimit(Resource resource) {
    rlimit limit{};
    if (::getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// Whether `bytes` more stays at least `margin` under the limit; never wraps.
bool LeavesMargin(const MemoryLimit& figure, std::uint64_t bytes, std::uint64_t margin) {
    if (figure.used > figure.limit) {
        return false;
    }
    const std::uint64_t room = figure.limit - figure.used;
    return bytes <= room && margin <= room - bytes;
}

}  // namespace

std::optional<MemoryLimit> ReadSystemMemory(const fs::path& proc) {
    const auto text = ReadSmallFile(proc / "meminfo");
    if (!text) {
        return std::nullopt;
    }
    const auto total = KilobytesField(*text, "MemTotal:");
    const auto available = KilobytesField(*text, "MemAvailable:");
    if (!total || !available) {
        return std::nullopt;
    }
    return MemoryLimit{*total, *total > *available ? *total - *available : 0};
}

std::vector<MemoryLimit> ReadControlGroupLimits(const KernelSources& sources) {
    const auto group = FindControlGroup(sources, "memory");
    if (!group) {
        return {};
    }
    return group->hierarchy == Hierarchy::V1 ? ReadV1Levels(group->levels)
                                             : ReadV2Levels(group->levels);
}

std::vector<MemoryLimit> ReadProcessLimits(const fs::path& proc, const ProcessLimits& limits) {
    std::vector<MemoryLimit> figures;
    const auto status = ReadSmallFile(proc / "self" / "status");
    if (!status) {
        return figures;
    }
    const auto addIf = [&](std::optional<std::uint64_t> limit, std::string_view key) {
        const auto used = KilobytesField(*status, key);
        if (limit && used) {
            figures.push_back({*limit, *used});
        }
    };
    addIf(limits.addressSpace, "VmSize:");
    addIf(limits.data, "VmData:");
    return figures;
}

ProcessLimits CurrentProcessLimits() {
    return {SoftLimit(RLIMIT_AS), SoftLimit(RLIMIT_DATA)};
}

std::uint64_t ProcessLimitMargin() {
    return 64 * kMiB;
}

std::uint64_t MarginFor(std::uint64_t limit, std::uint64_t listBytes) {
    return std::max(ProcessLimitMargin(), std::min(limit / 20, listBytes));
}

MemoryBudget::MemoryBudget(KernelSources sources) : sources_(std::move(sources)) {}

bool MemoryBudget::Allows(std::uint64_t bytes, std::uint64_t listBytes) const {
    std::vector<MemoryLimit> memory = ReadControlGroupLimits(sources_);
    if (const auto system = ReadSystemMemory(sources_.proc)) {
        memory.push_back(*system);
    }
    const std::vector<MemoryLimit> process =
        ReadProcessLimits(sources_.proc, CurrentProcessLimits());
    return std::all_of(memory.begin(), memory.end(),
                       [=](const MemoryLimit& figure) {
                           return LeavesMargin(figure, bytes, MarginFor(figure.limit, listBytes));
                       }) &&
           std::all_of(process.begin(), process.end(), [=](const MemoryLimit& figure) {
               return LeavesMargin(figure, bytes, ProcessLimitMargin());
           });
}

}  // namespace arvelon::platform
