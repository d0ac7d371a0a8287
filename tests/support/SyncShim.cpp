// Preloaded into a test's child process or into the program itself, to watch and slow down how a
// save reaches the disk. Each wrapped call goes on to the C library; the environment says what
// else happens:
//
//   ARVELON_SYNC_LOG=<file>      each call is recorded as a line of <file>, with the paths:
//                                  write <path>          (writes to regular files only)
//                                  writeback <path>      (sync_file_range)
//                                  sync <path>           (fsync, fdatasync)
//                                  rename <from> <to>
//   ARVELON_SYNC_DELAY_MS=<ms>   each fsync, fdatasync and sync_file_range first waits that long,
//                                as on a slow disk
//   ARVELON_SLOW_FOLDER=<path>   with the delay: only for files in that folder and the folder
//                                itself, as for a USB stick beside a fast disk
//   ARVELON_FAIL_FOLDER_SYNC=1   an fsync of a folder fails with EIO
//   ARVELON_NO_RENAME_FLAGS=1    renameat2() with flags fails with EINVAL, as on a network file
//                                system that has none
//   ARVELON_PROTECTED_LINKS=<path>  an open that would follow a link standing in that folder
//                                fails with EACCES, as the kernel's fs.protected_symlinks refuses
//                                another user's links in a sticky folder anyone may write, on a
//                                machine where that rule is off
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t(int, const void*, size_t);

std::string PathOf(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), path, sizeof path);
    return length < 0 ? "?" : std::string(path, static_cast<std::size_t>(length));
}

std::string PathOf(int folderFd, const char* path) {
    if (path[0] == '/' || folderFd == AT_FDCWD) {
        return path;
    }
    return PathOf(folderFd) + "/" + path;
}

bool IsRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
}

// Keeps errno as the wrapped call left it.
void Record(const std::string& line) {
    const char* log = std::getenv("ARVELON_SYNC_LOG");
    if (log == nullptr) {
        return;
    }
    const int saved = errno;
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t written =
            Next<WriteFunction>("write")(fd, text.data(), text.size());
        ::close(fd);
    }
    errno = saved;
}

void DelayAsASlowDisk(int fd) {
    const char* delay = std::getenv("ARVELON_SYNC_DELAY_MS");
    const char* folder = std::getenv("ARVELON_SLOW_FOLDER");
    if (delay == nullptr || (folder != nullptr && !PathOf(fd).starts_with(folder))) {
        return;
    }
    const long ms = std::atol(delay);
    timespec wait{ms / 1000, (ms % 1000) * 1'000'000};
    while (::nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

// A sync as the disk and the environment make it.
int Sync(int fd, int (*sync)(int)) {
    DelayAsASlowDisk(fd);
    int result = 0;
    if (std::getenv("ARVELON_FAIL_FOLDER_SYNC") != nullptr && IsFolder(fd)) {
        errno = EIO;
        result = -1;
    } else {
        result = sync(fd);
    }
    Record("sync " + PathOf(fd));
    return result;
}

// Whether opening `path` with `flags` follows a link in the folder ARVELON_PROTECTED_LINKS names.
bool FollowsAProtectedLink(int folderFd, const char* path, int flags) {
    const char* folder = std::getenv("ARVELON_PROTECTED_LINKS");
    if (folder == nullptr || (flags & O_NOFOLLOW) != 0) {
        return false;
    }
    const std::string full = PathOf(folderFd, path);
    const std::size_t slash = full.rfind('/');
    struct stat info {};
    return slash != std::string::npos && full.substr(0, slash) == folder &&
           ::lstat(full.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// open() and openat(), passing a mode on only where the flags ask for one.
int OpenAt(const char* name, int folderFd, const char* path, int flags, mode_t mode) {
    if (FollowsAProtectedLink(folderFd, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return Next<int(int, const char*, int, ...)>(name)(folderFd, path, flags, mode);
}

int Open(const char* name, const char* path, int flags, mode_t mode) {
    if (FollowsAProtectedLink(AT_FDCWD, path, flags)) {
        errno = EACCES;
        return -1;
    }
    return Next<int(const char*, int, ...)>(name)(path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* bytes, size_t count) {
    const ssize_t result = Next<WriteFunction>("write")(fd, bytes, count);
    if (std::getenv("ARVELON_SYNC_LOG") != nullptr && IsRegularFile(fd)) {
        Record("write " + PathOf(fd));
    }
    return result;
}

int fsync(int fd) {
    return Sync(fd, Next<int(int)>("fsync"));
}

int fdatasync(int fd) {
    return Sync(fd, Next<int(int)>("fdatasync"));
}

int sync_file_range(int fd, off64_t offset, off64_t count, unsigned int flags) {
    DelayAsASlowDisk(fd);
    const int result =
        Next<int(int, off64_t, off64_t, unsigned int)>("sync_file_range")(fd, offset, count, flags);
    Record("writeback " + PathOf(fd));
    return result;
}

int rename(const char* from, const char* to) noexcept {
    const int result = Next<int(const char*, const char*)>("rename")(from, to);
    Record("rename " + std::string(from) + " " + to);
    return result;
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
    const int result =
        Next<int(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
    Record("rename " + PathOf(fromFolder, from) + " " + PathOf(toFolder, to));
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
              unsigned int flags) noexcept {
    if (flags != 0 && std::getenv("ARVELON_NO_RENAME_FLAGS") != nullptr) {
        errno = EINVAL;
        return -1;
    }
    const int result = Next<int(int, const char*, int, const char*, unsigned int)>("renameat2")(
        fromFolder, from, toFolder, to, flags);
    Record("rename " + PathOf(fromFolder, from) + " " + PathOf(toFolder, to));
    return result;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return Open("open", path, flags, mode);
}

// The same functions in the C library.
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int folderFd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAt("openat", folderFd, path, flags, mode);
}

int openat64(int folderFd, const char* path, int flags, ...) __attribute__((alias("openat")));
}
