// ControlGroup: the folders of this process's control group for one controller, from its own
// group up to the root of the hierarchy.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/KernelFiles.h"

namespace arvelon::platform {

// The two kinds of hierarchy name their control files differently.
enum class Hierarchy {
    // A v1 hierarchy of the controller's own, mounted at <cgroup>/<controller>.
    V1,
    // The v2 unified hierarchy, mounted at <cgroup> itself.
    Unified,
};

struct ControlGroup {
    Hierarchy hierarchy = Hierarchy::Unified;
    // The group's folder and each one above it up to the mount, the deepest first; the mount is
    // always the last. In a container the namespace's root is mounted, so the path the kernel
    // gives may not exist below the mount; then the walk starts at the deepest folder that does.
    // A path leading out of the mount (a process outside its namespace's root) leaves the mount
    // alone.
    std::vector<std::filesystem::path> levels;
};

// This process's group for `controller` as <proc>/self/cgroup names it: in the v1 hierarchy
// whose controller list holds it (v1 may mount "cpu" together with "cpuacct", listed in either
// order, and links <cgroup>/cpu to the pair), otherwise in the v2 unified hierarchy; nullopt
// when that file names neither.
std::optional<ControlGroup> FindControlGroup(const KernelSources& sources,
                                             std::string_view controller);

}  // namespace arvelon::platform
