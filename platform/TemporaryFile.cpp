// TemporaryFile: unnamed, locked, then linked under a name no other file of the folder has.
#include "platform/TemporaryFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <utility>

#include "platform/DeleteWith.h"

namespace arvelon::platform {

namespace {

constexpr std::string_view kMarker = ".arvelon-tally-";
constexpr std::string_view kSuffix = ".part";
constexpr std::string_view kAlphabet =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::size_t kRandomLength = 6;
constexpr int kAttempts = 100;

std::string RandomName(std::string_view stem) {
    static thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
    std::string name(stem);
    name += kMarker;
    for (std::size_t i = 0; i < kRandomLength; ++i) {
        name += kAlphabet[pick(generator)];
    }
    name += kSuffix;
    return name;
}

bool IsUnnamedFileRefused(int error) {
    // EISDIR and EOPNOTSUPP: a kernel or file system without unnamed files.
    return error == EISDIR || error == EOPNOTSUPP || error == EINVAL;
}

bool LockNow(int fd) {
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Links the unnamed file `fd` into the folder under a fresh name; false with errno.
bool LinkUnnamed(int fd, int folderFd, std::string_view stem, std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = RandomName(stem);
        if (::linkat(AT_FDCWD, self.c_str(), folderFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Creates the file under a fresh name and locks it at once; -1 with errno.
int CreateNamed(int folderFd, std::string_view stem, int mode, std::string& name) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = RandomName(stem);
        const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                                static_cast<mode_t>(mode));
        if (fd >= 0) {
            if (!LockNow(fd)) {
                const int error = errno;
                ::unlinkat(folderFd, name.c_str(), 0);
                ::close(fd);
                errno = error;
                return -1;
            }
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    return -1;
}

int CreateUnnamed(int folderFd, std::string_view stem, int mode, std::string& name) {
    const int fd =
        ::openat(folderFd, ".", O_RDWR | O_TMPFILE | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) {
        return IsUnnamedFileRefused(errno) ? CreateNamed(folderFd, stem, mode, name) : -1;
    }
    if (!LockNow(fd) || !LinkUnnamed(fd, folderFd, stem, name)) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Removes `name` if it is a regular file of this user's that no one holds locked, as a copy still
// writing it does; the lock is held through the removal.
void RemoveIfAbandoned(int folderFd, const std::string& name) {
    const UniqueFd fd(
        ::openat(folderFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (fd.Valid() && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == ::geteuid() && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0) {
        ::unlinkat(folderFd, name.c_str(), 0);
    }
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
    if (!name.ends_with(kSuffix)) {
        return false;
    }
    name.remove_suffix(kSuffix.size());
    if (name.size() < kMarker.size() + kRandomLength) {
        return false;
    }
    const std::string_view random = name.substr(name.size() - kRandomLength);
    name.remove_suffix(kRandomLength);
    return name.ends_with(kMarker) && name.size() > kMarker.size() &&
           random.find_first_not_of(kAlphabet) == std::string_view::npos;
}

TemporaryFile::TemporaryFile(int folderFd, const std::string& folderPath, std::string_view stem,
                             int mode)
    : folderFd_(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)), folderPath_(folderPath) {
    if (folderFd_.Valid()) {
        fd_.Reset(CreateUnnamed(folderFd_.Get(), stem, mode, name_));
    }
}

// Removed while still locked, so that no sweep of another copy meets it half gone.
TemporaryFile::~TemporaryFile() {
    if (fd_.Valid() && !kept_) {
        ::unlinkat(folderFd_.Get(), name_.c_str(), 0);
    }
}

std::string_view TemporaryKey(std::string_view name) {
    return name.substr(name.size() - kSuffix.size() - kRandomLength, kRandomLength);
}

std::string TemporaryFile::Path() const {
    return folderPath_ + "/" + name_;
}

bool TemporaryFile::RenameTo(const std::string& name, bool replace) {
    const int folder = folderFd_.Get();
    bool renamed = ::renameat2(folder, name_.c_str(), folder, name.c_str(),
                               replace ? 0 : RENAME_NOREPLACE) == 0;
    // A file system without the flag: a second name, which no file may already have, then the
    // temporary one removed.
    if (!renamed && !replace && errno == EINVAL &&
        ::linkat(folder, name_.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, name_.c_str(), 0);
        renamed = true;
    }
    if (renamed) {
        kept_ = true;  // the name is the target's now
    }
    return renamed;
}

void RemoveAbandonedTemporaries(int folderFd,
                                const std::function<bool(const std::string& name)>& keep) {
    const int listingFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listingFd < 0) {
        return;
    }
    const std::unique_ptr<DIR, DeleteWith<::closedir>> listing(::fdopendir(listingFd));
    if (listing == nullptr) {
        ::close(listingFd);
        return;
    }
    while (const dirent* entry = ::readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (IsTemporaryName(name) && !(keep && keep(name))) {
            RemoveIfAbandoned(folderFd, name);
        }
    }
}

}  // namespace arvelon::platform
