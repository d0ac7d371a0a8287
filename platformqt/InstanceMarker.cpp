// InstanceMarker: a shared flock on a lock file.
#include "platformqt/InstanceMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace arvelon::platformqt {

namespace {

// The lock file's name is known to every local user, and in the shared temporary folder anyone
// can make it first: a link there is not followed, and a file that is not a regular file of this
// user is refused. O_NONBLOCK keeps the open itself from waiting on whatever stands there.
int OpenLockFile(const QString& name) {
    const QByteArray path = QFile::encodeName(InstanceMarker::LockFilePath(name));
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

InstanceMarker::InstanceMarker(const QString& name) : fd_(OpenLockFile(name)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceMarker::~InstanceMarker() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

QString InstanceMarker::LockFilePath(const QString& name) {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        return runtime + "/" + name + ".lock";
    }
    return QDir::tempPath() + "/" + name + "-" + QString::number(::getuid()) + ".lock";
}

bool InstanceMarker::IsRunning(const QString& name) {
    const int fd = OpenLockFile(name);
    if (fd < 0) {
        return false;
    }
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return !free;
}

}  // namespace arvelon::platformqt
