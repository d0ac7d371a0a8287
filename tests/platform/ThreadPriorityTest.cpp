// A background computation's thread gives way to the window's: batch scheduling at nice 10, for
// that thread alone.
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "platform/ThreadPriority.h"

namespace arvelon::platform {
namespace {

struct Priority {
    int policy;
    int nice;
};

Priority ThisThreadPriority() {
    return {::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()))};
}

TEST(ThreadPriorityTest, OnlyTheCallingThreadIsLowered) {
    const Priority before = ThisThreadPriority();
    Priority lowered{};
    std::thread([&lowered] {
        LowerThisThreadPriority();
        lowered = ThisThreadPriority();
    }).join();
    EXPECT_EQ(lowered.policy, SCHED_BATCH);
    EXPECT_GE(lowered.nice, kBackgroundNice);
    const Priority after = ThisThreadPriority();
    EXPECT_EQ(after.policy, before.policy);
    EXPECT_EQ(after.nice, before.nice);
}

}  // namespace
}  // namespace arvelon::platform
