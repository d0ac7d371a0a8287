// InstanceMarker: shows other processes that a copy of the program runs.
#pragma once

#include <QString>

namespace arvelon::platformqt {

// Holds a shared lock on a lock file named after the marker for the life of the object. A
// second copy takes the same shared lock and runs like the first; a process that wants to
// know whether a copy runs tries an exclusive lock. The marker never waits: a lock file that
// another process holds exclusively, or that is a link, not a regular file or another user's,
// leaves the program without one. Failures are silent: the marker is a courtesy to other
// processes, never a reason not to start.
class InstanceMarker {
  public:
    explicit InstanceMarker(const QString& name);
    InstanceMarker(const InstanceMarker&) = delete;
    InstanceMarker& operator=(const InstanceMarker&) = delete;
    ~InstanceMarker();

    bool IsHeld() const { return fd_ >= 0; }
    // The lock file used for `name`: in $XDG_RUNTIME_DIR, else the temporary folder with the
    // user id in the name.
    static QString LockFilePath(const QString& name);
    // Whether any process holds the marker `name`.
    static bool IsRunning(const QString& name);

  private:
    int fd_ = -1;
};

}  // namespace arvelon::platformqt
