// LowerThisThreadPriority: SCHED_BATCH and a nice value for the calling thread alone.
#include "platform/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace arvelon::platform {

void LowerThisThreadPriority() {
    const auto thread = static_cast<id_t>(::gettid());
    const sched_param batch{};
    // Batch scheduling keeps the nice value and tells the scheduler the thread is not
    // interactive, so it does not preempt the window's thread on wake-up.
    ::sched_setscheduler(0, SCHED_BATCH, &batch);
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && nice < kBackgroundNice) {
        ::setpriority(PRIO_PROCESS, thread, kBackgroundNice);
    }
}

}  // namespace arvelon::platform
