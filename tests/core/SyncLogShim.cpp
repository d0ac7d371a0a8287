// Preloaded into a test's child process: passes each sync and rename on to the C library and
// records it, with the paths involved, as a line of the file that ARVELON_SYNC_LOG names.
//
//   sync <path of the descriptor>
//   rename <from> <to>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

template <typename Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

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
        [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
        ::close(fd);
    }
    errno = saved;
}

}  // namespace

extern "C" {

int fsync(int fd) {
    const int result = Next<int(int)>("fsync")(fd);
    Record("sync " + PathOf(fd));
    return result;
}

int fdatasync(int fd) {
    const int result = Next<int(int)>("fdatasync")(fd);
    Record("sync " + PathOf(fd));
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
}
