// StateFolder: found through the XDG base directories, made private to the user.
#include "platform/StateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <utility>

namespace arvelon::platform {

namespace {

constexpr mode_t kPrivate = 0700;

std::optional<std::filesystem::path> StateBase() {
    const auto absolute = [](const char* variable) -> std::optional<std::filesystem::path> {
        const char* value = std::getenv(variable);
        // A relative or empty value counts as unset, so XDG_STATE_HOME=state falls through to
        // HOME.
        return value != nullptr && value[0] == '/' ? std::optional(value) : std::nullopt;
    };
    if (auto state = absolute("XDG_STATE_HOME")) {
        return state;
    }
    if (auto home = absolute("HOME")) {
        return *home / ".local" / "state";
    }
    return std::nullopt;
}

// Makes every missing folder of `path`, each private to the user as the base directories ask.
bool MakeFolders(const std::filesystem::path& path) {
    std::filesystem::path made;
    // An absolute path yields its root first, so `made` grows as "/", "/home", "/home/ann", and
    // each parent exists before its child is made.
    for (const auto& part : path) {
        made /= part;
        // EEXIST also comes back for a plain file of that name; the O_DIRECTORY open in Open(bool)
        // refuses that one.
        if (::mkdir(made.c_str(), kPrivate) != 0 && errno != EEXIST) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<StateFolder> StateFolder::Open() {
    return Open(true);
}

std::optional<StateFolder> StateFolder::OpenExisting() {
    return Open(false);
}

std::optional<StateFolder> StateFolder::Open(bool make) {
    const auto base = StateBase();
    if (!base) {
        // An unset variable leaves errno alone, so it is set here for callers that read it after
        // nullopt.
        errno = ENOENT;
        return std::nullopt;
    }
    const std::filesystem::path folder = *base / "arvelon-tally";
    if (make && !MakeFolders(folder)) {
        return std::nullopt;
    }
    // O_NOFOLLOW with O_DIRECTORY refuses a symbolic link as the last part only; links higher up
    // are followed.
    UniqueFd fd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    struct stat info {};
    // Asks the descriptor, not the path, so the owner checked is that of the folder actually
    // opened.
    if (::fstat(fd.Get(), &info) != 0 || info.st_uid != ::geteuid()) {
        errno = EPERM;
        return std::nullopt;
    }
    if ((info.st_mode & 07777) != kPrivate) {
        ::chmod(folder.c_str(), kPrivate);
    }
    return StateFolder(std::move(fd), folder.string());
}

}  // namespace arvelon::platform
