// ControlGroup: this process's group read from /proc/self/cgroup and walked up its mount.
#include "platform/ControlGroup.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace arvelon::platform {
namespace {

namespace fs = std::filesystem;

// The group paths /proc/self/cgroup gives: in the controller's v1 hierarchy and in the unified one.
struct GroupPaths {
    std::optional<std::string> v1;
    std::optional<std::string> unified;
};

// Whether a comma-separated controller list such as "cpuacct,cpu" holds `controller` itself,
// not merely a name that starts with it ("cpuset").
bool Lists(std::string_view controllers, std::string_view controller) {
    while (true) {
        const std::size_t comma = controllers.find(',');
        if (controllers.substr(0, comma) == controller) {
            return true;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        controllers.remove_prefix(comma + 1);
    }
}

GroupPaths ParseGroupPaths(std::string_view text, std::string_view controller) {
    GroupPaths paths;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // "id:controllers:path"; the path itself may hold colons.
        const std::size_t first = line.find(':');
        const std::size_t second =
            first == std::string_view::npos ? first : line.find(':', first + 1);
        if (second == std::string_view::npos) {
            continue;
        }
        const std::string_view id = line.substr(0, first);
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string path(line.substr(second + 1));
        if (Lists(controllers, controller)) {
            paths.v1 = path;
        } else if (id == "0" && controllers.empty()) {
            paths.unified = path;
        }
    }
    return paths;
}

// The group's path below the mount. A process outside its cgroup namespace's root sees paths
// such as "/../.."; those lead out of the mount, so only the mount's root is used.
fs::path InsideMount(const std::string& groupPath) {
    const fs::path relative = fs::path(groupPath).relative_path().lexically_normal();
    for (const auto& component : relative) {
        if (component == "..") {
            return {};
        }
    }
    return relative;
}

std::vector<fs::path> ExistingLevels(const fs::path& mount, const std::string& groupPath) {
    fs::path relative = InsideMount(groupPath);
    std::error_code error;
    while (!relative.empty() && !fs::is_directory(mount / relative, error)) {
        relative = relative.parent_path();
    }
    std::vector<fs::path> levels;
    for (; !relative.empty(); relative = relative.parent_path()) {
        levels.push_back(mount / relative);
    }
    levels.push_back(mount);
    return levels;
}

}  // namespace

std::optional<ControlGroup> FindControlGroup(const KernelSources& sources,
                                             std::string_view controller) {
    const auto text = ReadSmallFile(sources.proc / "self" / "cgroup");
    if (!text) {
        return std::nullopt;
    }
    const GroupPaths paths = ParseGroupPaths(*text, controller);
    if (paths.v1) {
        return ControlGroup{Hierarchy::V1, ExistingLevels(sources.cgroup / controller, *paths.v1)};
    }
    if (paths.unified) {
        return ControlGroup{Hierarchy::Unified, ExistingLevels(sources.cgroup, *paths.unified)};
    }
    return std::nullopt;
}

}  // namespace arvelon::platform
