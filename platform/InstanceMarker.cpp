// InstanceMarker: a shared flock on a lock file.
#include "platform/InstanceMarker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace arvelon::platform {

namespace {

// Marks a running instance by a lock, not by the file's existence: a marker holds a shared flock
// while it lives, and IsRunning probes with an exclusive one. The kernel drops the lock once the
// descriptor is closed, even after a crash, so a leftover file does no harm.
int OpenLockFile(const QString& name) {
    const QByteArray path = QFile::encodeName(InstanceMarker::LockFilePath(name));
    return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

}  // namespace

InstanceMarker::InstanceMarker(const QString& name) : fd_(OpenLockFile(name)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_SH) != 0) {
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
    // The user id keeps users apart in the shared folder, e.g. "name-1000.lock".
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

}  // namespace arvelon::platform
