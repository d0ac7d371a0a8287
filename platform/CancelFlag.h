// CancelFlag: a request to stop, set from any thread, that a worker reads between its steps and
// that also wakes it from a wait on a pipe or device.
#pragma once

#include <atomic>

namespace arvelon::platform {

// The wake-up is an eventfd: a worker waiting with poll() for a pipe's reader lists WakeFd()
// beside the pipe and sees it readable once the flag is set, so that a reader who never reads
// cannot hold the worker, and with it the window's end, for ever.
class CancelFlag {
  public:
    // Throws std::system_error when the system has no descriptor left for it.
    CancelFlag();
    CancelFlag(const CancelFlag&) = delete;
    CancelFlag& operator=(const CancelFlag&) = delete;
    ~CancelFlag();

    void Set();
    bool IsSet() const { return set_.load(); }
    // Readable once the flag is set; for poll() alone.
    int WakeFd() const { return wakeFd_; }

  private:
    std::atomic<bool> set_{false};
    int wakeFd_;
};

}  // namespace arvelon::platform
