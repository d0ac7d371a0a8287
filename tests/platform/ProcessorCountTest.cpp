// The worker count: the scheduler's affinity and the control group's CPU quota, from fixture
// trees and from this machine.
#include <gtest/gtest.h>

#include <sched.h>

#include <cerrno>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FixtureTree.h"
#include "TemporaryFolder.h"
#include "platform/ProcessorCount.h"

namespace arvelon::platform {
namespace {

using test::Files;

// The processors the kernel lists for the calling thread in /proc (such as "0-3,6"), an account
// apart from the scheduler call under test.
std::vector<unsigned> AllowedProcessors() {
    // The thread-self entry belongs to the calling thread, so the list stays right even when other
    // threads have another mask. If the file cannot be opened the loop never runs and the result
    // is empty, which the caller has to check for.
    std::ifstream status("/proc/thread-self/status");
    const std::string key = "Cpus_allowed_list:";
    std::vector<unsigned> processors;
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with(key)) {
            continue;
        }
        // A list of "0-3,6" is split at the comma into "0-3" and "6"; std::ws drops the blanks
        // ahead of each range.
        std::istringstream list(line.substr(key.size()));
        for (std::string range; std::getline(list >> std::ws, range, ',');) {
            const std::size_t dash = range.find('-');
            // For "0-3" the dash is at 1, so first is 0 and last is 3. For "6" there is no dash,
            // substr(0, npos) takes the whole text, and first and last are both 6.
            const unsigned first = std::stoul(range.substr(0, dash));
            const unsigned last =
                dash == std::string::npos ? first : std::stoul(range.substr(dash + 1));
            // Both ends belong to the range, so "0-3" adds four processors.
            for (unsigned processor = first; processor <= last; ++processor) {
                processors.push_back(processor);
            }
        }
    }
    return processors;
}

class ProcessorCountTest : public ::testing::Test {
  protected:
    // The folder is declared ahead of the sources because members are built in that order and both
    // source paths are made from it.
    const test::TemporaryFolder folder;
    const KernelSources sources{folder / "proc", folder / "cgroup"};
};

// Each case plants a small tree and passes the affinity in, so the result does not depend on the
// machine running the test. The group path in proc/self/cgroup picks the folder below the cgroup
// root where the limits start, and the levels above it count as well.
TEST_F(ProcessorCountTest, TakesTheAffinityWithinTheStrictestQuotaRoundedDown) {
    const struct {
        const char* name;
        // Paths are relative to the fixture folder, so their first part, proc or cgroup, has to
        // match the two roots in sources.
        Files files;
        unsigned affinity;
        // Quota over period, rounded down, at the strictest level, then capped by the affinity and
        // never below 1: 150000 over 100000 gives 1, 50000 over 100000 gives 0 and is raised to 1,
        // and 400000 over 100000 gives 4 but stays at an affinity of 2.
        unsigned expected;
    } cases[] = {
        {"v2 unlimited",
         {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/cpu.max", "max 100000\n"}},
         8,
         8},
        {"v2 1.5 processors",
         {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/cpu.max", "150000 100000\n"}},
         8,
         1},
        {"v2 4 processors on an affinity of 2",
         {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/cpu.max", "400000 100000\n"}},
         2,
         2},
        {"v2 half a processor",
         {{"proc/self/cgroup", "0::/app\n"}, {"cgroup/app/cpu.max", "50000 100000\n"}},
         8,
         1},
        {"v2 parent stricter than the leaf, unlimited above",
         {{"proc/self/cgroup", "0::/a/b\n"},
          {"cgroup/a/b/cpu.max", "400000 100000\n"},
          {"cgroup/a/cpu.max", "200000 100000\n"},
          {"cgroup/cpu.max", "max 100000\n"}},
         8,
         2},
        {"v2 leaf stricter than its parent",
         {{"proc/self/cgroup", "0::/a/b\n"},
          {"cgroup/a/b/cpu.max", "300000 100000\n"},
          {"cgroup/a/cpu.max", "600000 100000\n"}},
         8,
         3},
        {"v1 quota over period, cpu listed with cpuacct; the v2 line is not used beside it",
         {{"proc/self/cgroup", "4:cpu,cpuacct:/box\n0::/box\n"},
          {"cgroup/cpu/box/cpu.cfs_quota_us", "250000\n"},
          {"cgroup/cpu/box/cpu.cfs_period_us", "100000\n"},
          {"cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
          {"cgroup/cpu/cpu.cfs_period_us", "100000\n"},
          {"cgroup/box/cpu.max", "100000 100000\n"}},
         8,
         2},
        {"v1 listed after cpuacct, a parent's quota over its own period",
         {{"proc/self/cgroup", "3:cpuacct,cpu:/a/b\n"},
          {"cgroup/cpu/a/b/cpu.cfs_quota_us", "-1\n"},
          {"cgroup/cpu/a/b/cpu.cfs_period_us", "100000\n"},
          {"cgroup/cpu/a/cpu.cfs_quota_us", "150000\n"},
          {"cgroup/cpu/a/cpu.cfs_period_us", "50000\n"}},
         8,
         3},
        {"v1 unlimited at every level",
         {{"proc/self/cgroup", "1:cpu:/box\n"},
          {"cgroup/cpu/box/cpu.cfs_quota_us", "-1\n"},
          {"cgroup/cpu/box/cpu.cfs_period_us", "100000\n"},
          {"cgroup/cpu/cpu.cfs_quota_us", "-1\n"},
          {"cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         8,
         8},
        {"cpuset is not cpu",
         {{"proc/self/cgroup", "3:cpuset:/box\n0::/app\n"},
          {"cgroup/cpuset/box/cpuset.cpus", "0\n"},
          {"cgroup/app/cpu.max", "200000 100000\n"}},
         8,
         2},
        {"v2 malformed levels are passed over",
         {{"proc/self/cgroup", "0::/a/b/c/d/e\n"},
          {"cgroup/a/b/c/d/e/cpu.max", "1.5 100000\n"},
          {"cgroup/a/b/c/d/cpu.max", "150000 0\n"},
          {"cgroup/a/b/c/cpu.max", "150000\n"},
          {"cgroup/a/b/cpu.max", "150000 100000 1\n"},
          {"cgroup/a/cpu.max", "-100000 100000\n"},
          {"cgroup/cpu.max", "300000 100000\n"}},
         8,
         3},
        {"v1 malformed levels are passed over",
         {{"proc/self/cgroup", "1:cpu:/a/b/c\n"},
          {"cgroup/cpu/a/b/c/cpu.cfs_quota_us", "100000\n"},
          {"cgroup/cpu/a/b/c/cpu.cfs_period_us", "0\n"},
          {"cgroup/cpu/a/b/cpu.cfs_quota_us", "12a\n"},
          {"cgroup/cpu/a/b/cpu.cfs_period_us", "100000\n"},
          {"cgroup/cpu/a/cpu.cfs_quota_us", "100000\n"},
          {"cgroup/cpu/cpu.cfs_quota_us", "200000\n"},
          {"cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
         8,
         2},
        {"no cgroup file", {}, 6, 6},
        {"never 0", {}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one folder, so only the current case's files may be there afterwards.
        // Were the v1 tree still present, "no cgroup file" would give 2 instead of 6.
        test::Plant(folder.Path(), c.files);
        EXPECT_EQ(UsableProcessors(c.affinity, sources), c.expected);
    }
}

// The count is checked against the list in /proc, then again on a thread pinned to one processor,
// where the answer is known to be 1.
TEST(AffinityTest, CountsTheProcessorsTheThreadMayRunOn) {
    const std::vector<unsigned> allowed = AllowedProcessors();
    // An empty list would make front() undefined below, so the test stops here.
    ASSERT_FALSE(allowed.empty());
    EXPECT_EQ(AffinityProcessors(), allowed.size());

    // What `taskset -c <first>` does to the whole program, done to one thread.
    ASSERT_LT(allowed.front(), unsigned{CPU_SETSIZE});
    // Starting at -1 means that the later check for 0 passes only if the pinning call was made and
    // succeeded.
    int pinned = -1;
    unsigned affinityWhilePinned = 0;
    unsigned usableWhilePinned = 0;
    // The pin is set on a thread of its own so that it ends with that thread. Joining before the
    // results are read keeps the captured locals alive and makes the thread's writes visible here.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(allowed.front(), &one);
        // A process id of 0 means the calling thread.
        pinned = ::sched_setaffinity(0, sizeof one, &one);
        affinityWhilePinned = AffinityProcessors();
        // A quota can only lower the count and the floor is 1, so this is 1 whatever quota the
        // machine sets.
        usableWhilePinned = UsableProcessors();
    }).join();
    // Without the pin the next two counts would say nothing, so a failure ends the test.
    ASSERT_EQ(pinned, 0);
    EXPECT_EQ(affinityWhilePinned, 1u);
    EXPECT_EQ(usableWhilePinned, 1u);
    EXPECT_EQ(AffinityProcessors(), allowed.size()) << "the pin stays with its thread";
}

// Machines larger than the C library's fixed set of 1024 processors: the kernel refuses every
// smaller set with EINVAL, and the reading must grow its set until the kernel takes it.
TEST(AffinityTest, ReadsMasksLargerThanTheFixedSet) {
    // CPU_ALLOC_SIZE rounds up to whole words: with 64-bit words, 3000 processors need 47 words or
    // 376 bytes, while the fixed set has 128.
    constexpr std::size_t kProcessors = 3000;
    const auto machine = [](unsigned step) {
        return [step](std::size_t bytes, cpu_set_t* set) {
            // Refuses as the system call does, with -1 and the reason in errno, and leaves the set
            // untouched.
            if (bytes < CPU_ALLOC_SIZE(kProcessors)) {
                errno = EINVAL;
                return -1;
            }
            // The set may be larger than 3000 processors need, so all of the bytes given are
            // cleared; a bit left over would be counted.
            CPU_ZERO_S(bytes, set);
            // A step of 2 sets 0, 2 and so on up to 2998, which is 1500 processors.
            for (std::size_t cpu = 0; cpu < kProcessors; cpu += step) {
                CPU_SET_S(cpu, bytes, set);
            }
            return 0;
        };
    };
    const struct {
        const char* name;
        AffinityQuery query;
        unsigned expected;
    } cases[] = {
        {"3000 processors, all allowed", machine(1), 3000},
        {"3000 processors, every other one allowed", machine(2), 1500},
        {"a kernel that will not say",
         [](std::size_t, cpu_set_t*) {
             // Unlike EINVAL, this error has nothing to do with the size, so a larger set would
             // not help and the expected count falls back to 1.
             errno = EPERM;
             return -1;
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AffinityProcessors(c.query), c.expected);
    }
}

}  // namespace
}  // namespace arvelon::platform
