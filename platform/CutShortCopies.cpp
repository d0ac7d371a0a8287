// CutShortCopies: "<key>.copy" while a copy runs, "<key>.kept" once the user was told, in the
// state folder; each holds the target's path and the staged file's, each ended by a NUL.
#include "platform/CutShortCopies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/DeleteWith.h"
#include "platform/StateFolder.h"
#include "platform/UniqueFd.h"

namespace arvelon::platform {

namespace {

constexpr std::string_view kRunning = ".copy";
constexpr std::string_view kTold = ".kept";
// Far more than two paths take.
constexpr std::size_t kMostRecordBytes = 64 * 1024;

std::string RecordName(std::string_view key, std::string_view state) {
    return std::string(key) + std::string(state);
}

bool WriteWhole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        bytes.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
    }
    return true;
}

std::optional<std::string> ReadRecord(int folderFd, const std::string& name) {
    const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes(kMostRecordBytes, '\0');
    const ssize_t got = ::read(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (got < 0) {
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return bytes;
}

// The target and the staged file a record names; nullopt for a torn or foreign one.
std::optional<CutShortCopy> ParseRecord(std::string_view bytes) {
    const std::size_t first = bytes.find('\0');
    if (first == std::string_view::npos || bytes.empty() || bytes.back() != '\0') {
        return std::nullopt;
    }
    const std::string_view stage = bytes.substr(first + 1, bytes.size() - first - 2);
    if (stage.empty() || stage.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    return CutShortCopy{std::string(bytes.substr(0, first)), std::string(stage)};
}

// Whether the staged file is still there and no save holds it: its copy was cut short.
bool IsAbandonedStage(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool unlocked = ::flock(fd, LOCK_SH | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

std::vector<std::string> RecordNames(int folderFd) {
    std::vector<std::string> names;
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0) {
        return names;
    }
    const std::unique_ptr<DIR, DeleteWith<::closedir>> listing(::fdopendir(listingFd));
    if (listing == nullptr) {
        ::close(listingFd);
        return names;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string_view name = entry->d_name;
        if (name.ends_with(kRunning) || name.ends_with(kTold)) {
            names.emplace_back(name);
        }
    }
    return names;
}

// Takes up one record: a cut-short copy is given and marked told; a record whose staged file is
// gone goes too. A copy still under way in another copy of the program is left to it.
std::optional<CutShortCopy> TakeUp(int folderFd, const std::string& name) {
    const auto record = ReadRecord(folderFd, name);
    const auto copy = record ? ParseRecord(*record) : std::nullopt;
    if (!copy || !Exists(copy->stage)) {
        ::unlinkat(folderFd, name.c_str(), 0);
        return std::nullopt;
    }
    if (!name.ends_with(kRunning) || !IsAbandonedStage(copy->stage)) {
        return std::nullopt;
    }
    const std::string key = name.substr(0, name.size() - kRunning.size());
    ::renameat(folderFd, name.c_str(), folderFd, RecordName(key, kTold).c_str());
    return copy;
}

// Whether a record in the state folder keeps the temporary file `name`.
bool HasRecord(int folderFd, const std::string& name) {
    const std::string_view key = TemporaryKey(name);
    return std::ranges::any_of(
        std::initializer_list<std::string_view>{kRunning, kTold}, [&](std::string_view state) {
            return ::faccessat(folderFd, RecordName(key, state).c_str(), F_OK, 0) == 0;
        });
}

}  // namespace

CopyRecord::CopyRecord(const TemporaryFile& stage, const std::string& target)
    : folder_(StateFolder::Open()), key_(TemporaryKey(stage.Name())) {
    if (!folder_) {
        return;
    }
    const std::string name = RecordName(key_, kRunning);
    const UniqueFd fd(::openat(folder_->Fd(), name.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    std::string bytes = target;
    bytes += '\0';
    bytes += stage.Path();
    bytes += '\0';
    if (fd.Valid() && !(WriteWhole(fd.Get(), bytes) && ::fdatasync(fd.Get()) == 0)) {
        ::unlinkat(folder_->Fd(), name.c_str(), 0);
    }
}

void CopyRecord::Done() {
    if (folder_) {
        ::unlinkat(folder_->Fd(), RecordName(key_, kRunning).c_str(), 0);
    }
}

void CopyRecord::Told() {
    if (folder_) {
        ::renameat(folder_->Fd(), RecordName(key_, kRunning).c_str(), folder_->Fd(),
                   RecordName(key_, kTold).c_str());
    }
}

bool KeptForUser(const std::string& name) {
    const auto folder = StateFolder::OpenExisting();
    return folder && HasRecord(folder->Fd(), name);
}

std::vector<CutShortCopy> TakeCutShortCopies() {
    std::vector<CutShortCopy> copies;
    const auto folder = StateFolder::OpenExisting();
    if (!folder) {
        return copies;  // no save ever staged a list
    }
    for (const std::string& name : RecordNames(folder->Fd())) {
        if (auto copy = TakeUp(folder->Fd(), name)) {
            copies.push_back(std::move(*copy));
        }
    }
    RemoveAbandonedTemporaries(
        folder->Fd(), [&folder](const std::string& name) { return HasRecord(folder->Fd(), name); });
    return copies;
}

}  // namespace arvelon::platform
