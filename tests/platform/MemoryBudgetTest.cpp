// The memory figures read from fixture /proc and control group trees, and the budget's margins.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FixtureTree.h"
#include "TemporaryFolder.h"
#include "platform/MemoryBudget.h"

namespace arvelon::platform {
namespace {

// The tests plant small text trees laid out like /proc and a control group mount in a temporary
// folder, point the readers at them, and compare the limit and usage figures that come back. Later
// tests check the margin by itself, then the whole budget, which must allow a request up to the
// last byte that leaves the margin free and refuse one byte more. Files have to be planted before
// a reader or a budget looks at the folder. Two tests also change the real resource limits of the
// test process, which are shared by all its threads and so are put back before the test ends.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
// The largest request, list size or limit that can be expressed. Adding anything to it wraps round
// to a small number, so it exposes sums made without an overflow check.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// What cgroup v1 writes for "no limit".
constexpr const char* kV1Unlimited = "9223372036854771712\n";

using test::Files;
// A figure as (limit, used), which GoogleTest compares and prints.
using Figure = std::pair<std::uint64_t, std::uint64_t>;

// Keeps the order of the limits, so a comparison with an expected vector checks the order in which
// the levels were read as well as their values.
std::vector<Figure> Figures(const std::vector<MemoryLimit>& limits) {
    std::vector<Figure> figures;
    for (const MemoryLimit& limit : limits) {
        figures.emplace_back(limit.limit, limit.used);
    }
    return figures;
}

// An absent limit stays absent instead of turning into (0, 0), so a test can tell "no figure" from
// a figure of zero.
std::optional<Figure> FigureOf(const std::optional<MemoryLimit>& limit) {
    return limit ? std::optional<Figure>({limit->limit, limit->used}) : std::nullopt;
}

// Ends the number with a line feed, as the kernel does in its own files, so the parsers meet the
// same line end as in real use.
std::string Number(std::uint64_t value) {
    return std::to_string(value) + "\n";
}

// GoogleTest builds a new fixture, and so a new folder, for each test, but the cases looped over
// inside one test share that folder.
class MemoryBudgetTest : public ::testing::Test {
  protected:
    void Plant(const Files& files) { test::Plant(folder.Path(), files); }

    const test::TemporaryFolder folder;
    // Must stay declared after the folder, because members are initialised in the order of
    // declaration and both paths are built from it.
    const KernelSources sources{folder / "proc", folder / "cgroup"};
};

// Figures are expected from the process's own group up to the root of the mount, with a v1
// hierarchical limit from memory.stat after them. In the v1 cache case the leaf uses 1 GiB less
// 300 MiB, the root 3 GiB less 1 GiB, and the hierarchical 3 GiB limit comes last, paired with the
// leaf's usage.
TEST_F(MemoryBudgetTest, ReadsEveryLimitedControlGroupLevel) {
    // Inactive file cache is taken off the usage but never below zero: in the v2 case 600 MiB less
    // 200 MiB gives 400 MiB, while 100 MiB less 200 MiB gives 0. A value such as "12x" is not a
    // number, so that level keeps its full usage.
    const struct {
        const char* name;
        // Paths are relative to the fixture folder, not to the mount. That is how the case with
        // "/../outside" can plant a limit beside the cgroup folder, which would show up in the
        // result if the path were followed there.
        Files files;
        // Levels without a usable limit are left out, not listed as huge figures. In the malformed
        // case a trailing space, a hexadecimal number, a letter, a minus sign and a usage too
        // large for 64 bits each remove their figure, and only the root's 1 GiB remains.
        std::vector<Figure> expected;
    } cases[] = {
        {"v1 limited leaf under unlimited parents; the v2 line is not used beside it",
         {{"proc/self/cgroup", "9:name=systemd:/\n4:memory:/process_api/04ab\n0::/\n"},
          {"cgroup/memory.max", Number(kGiB)},
          {"cgroup/memory.current", Number(1)},
          {"cgroup/memory/memory.limit_in_bytes", kV1Unlimited},
          {"cgroup/memory/memory.usage_in_bytes", Number(5 * kGiB)},
          {"cgroup/memory/process_api/memory.limit_in_bytes", kV1Unlimited},
          {"cgroup/memory/process_api/memory.usage_in_bytes", Number(kGiB)},
          {"cgroup/memory/process_api/04ab/memory.limit_in_bytes", Number(2 * kGiB)},
          {"cgroup/memory/process_api/04ab/memory.usage_in_bytes", Number(300 * kMiB)}},
         {{2 * kGiB, 300 * kMiB}}},
        {"v1 limited parent only, memory among several controllers",
         {{"proc/self/cgroup", "5:memory,hugetlb:/process_api/04ab\n"},
          {"cgroup/memory/process_api/memory.limit_in_bytes", Number(4 * kGiB)},
          {"cgroup/memory/process_api/memory.usage_in_bytes", Number(kGiB)},
          {"cgroup/memory/process_api/04ab/memory.limit_in_bytes", kV1Unlimited},
          {"cgroup/memory/process_api/04ab/memory.usage_in_bytes", Number(10)}},
         {{4 * kGiB, kGiB}}},
        {"v1 hierarchical limit at the leaf",
         {{"proc/self/cgroup", "4:memory:/box\n"},
          {"cgroup/memory/box/memory.limit_in_bytes", kV1Unlimited},
          {"cgroup/memory/box/memory.usage_in_bytes", Number(100 * kMiB)},
          {"cgroup/memory/box/memory.stat",
           "cache 4096\nrss 8192\nhierarchical_memory_limit 1073741824\n"
           "hierarchical_memsw_limit 9223372036854771712\n"}},
         {{kGiB, 100 * kMiB}}},
        {"v2 max at the leaf, a number above it",
         {{"proc/self/cgroup", "0::/user.slice/app.scope\n"},
          {"cgroup/user.slice/app.scope/memory.max", "max\n"},
          {"cgroup/user.slice/app.scope/memory.current", Number(10)},
          {"cgroup/user.slice/memory.max", Number(8 * kGiB)},
          {"cgroup/user.slice/memory.current", Number(2 * kGiB)}},
         {{8 * kGiB, 2 * kGiB}}},
        {"v2 limited leaf and root, the leaf first",
         {{"proc/self/cgroup", "0::/app\n"},
          {"cgroup/app/memory.max", Number(512 * kMiB)},
          {"cgroup/app/memory.current", Number(100 * kMiB)},
          {"cgroup/memory.max", Number(kGiB)},
          {"cgroup/memory.current", Number(900 * kMiB)}},
         {{512 * kMiB, 100 * kMiB}, {kGiB, 900 * kMiB}}},
        {"v1 usage less the inactive file cache of the group and those below it, at each level",
         {{"proc/self/cgroup", "4:memory:/box\n"},
          {"cgroup/memory/box/memory.limit_in_bytes", Number(2 * kGiB)},
          {"cgroup/memory/box/memory.usage_in_bytes", Number(kGiB)},
          {"cgroup/memory/box/memory.stat",
           "inactive_file 104857600\nhierarchical_memory_limit 3221225472\n"
           "total_inactive_file 314572800\n"},
          {"cgroup/memory/memory.limit_in_bytes", Number(4 * kGiB)},
          {"cgroup/memory/memory.usage_in_bytes", Number(3 * kGiB)},
          {"cgroup/memory/memory.stat", "total_inactive_file 1073741824\n"}},
         {{2 * kGiB, kGiB - 300 * kMiB}, {4 * kGiB, 2 * kGiB}, {3 * kGiB, kGiB - 300 * kMiB}}},
        {"v2 usage less inactive_file, never below 0; no such figure leaves the usage",
         {{"proc/self/cgroup", "0::/a/b/c\n"},
          {"cgroup/a/b/c/memory.max", Number(kGiB)},
          {"cgroup/a/b/c/memory.current", Number(600 * kMiB)},
          {"cgroup/a/b/c/memory.stat",
           "anon 100\nfile 400\nactive_file 104857600\ninactive_file 209715200\n"},
          {"cgroup/a/b/memory.max", Number(2 * kGiB)},
          {"cgroup/a/b/memory.current", Number(100 * kMiB)},
          {"cgroup/a/b/memory.stat", "inactive_file 209715200\n"},
          {"cgroup/a/memory.max", Number(4 * kGiB)},
          {"cgroup/a/memory.current", Number(kGiB)},
          {"cgroup/a/memory.stat", "active_file 104857600\ninactive_file 12x\n"}},
         {{kGiB, 400 * kMiB}, {2 * kGiB, 0}, {4 * kGiB, kGiB}}},
        {"v2 memory.high where it is lower than memory.max, or memory.max is max",
         {{"proc/self/cgroup", "0::/a/b/c\n"},
          {"cgroup/a/b/c/memory.max", Number(4 * kGiB)},
          {"cgroup/a/b/c/memory.high", Number(kGiB)},
          {"cgroup/a/b/c/memory.current", Number(1)},
          {"cgroup/a/b/memory.max", "max\n"},
          {"cgroup/a/b/memory.high", Number(2 * kGiB)},
          {"cgroup/a/b/memory.current", Number(2)},
          {"cgroup/a/memory.max", Number(3 * kGiB)},
          {"cgroup/a/memory.high", "max\n"},
          {"cgroup/a/memory.current", Number(3)},
          {"cgroup/memory.max", Number(5 * kGiB)},
          {"cgroup/memory.high", Number(6 * kGiB)},
          {"cgroup/memory.current", Number(4)}},
         {{kGiB, 1}, {2 * kGiB, 2}, {3 * kGiB, 3}, {5 * kGiB, 4}}},
        {"unlimited everywhere, down to 2^62",
         {{"proc/self/cgroup", "4:memory:/box\n"},
          {"cgroup/memory/box/memory.limit_in_bytes", kV1Unlimited},
          {"cgroup/memory/box/memory.usage_in_bytes", Number(kGiB)},
          {"cgroup/memory/box/memory.stat", "hierarchical_memory_limit 9223372036854771712\n"},
          {"cgroup/memory/memory.limit_in_bytes", Number(std::uint64_t{1} << 62)},
          {"cgroup/memory/memory.usage_in_bytes", Number(kGiB)}},
         {}},
        {"leaf folder missing under the mount, as in a container",
         {{"proc/self/cgroup", "4:memory:/process_api/04ab\n"},
          {"cgroup/memory/memory.limit_in_bytes", Number(3 * kGiB)},
          {"cgroup/memory/memory.usage_in_bytes", Number(kGiB)},
          {"cgroup/memory/memory.stat", "hierarchical_memory_limit 2147483648\n"}},
         {{3 * kGiB, kGiB}, {2 * kGiB, kGiB}}},
        {"path leading out of the mount",
         {{"proc/self/cgroup", "0::/../outside\n"},
          {"outside/memory.max", Number(kGiB)},
          {"outside/memory.current", Number(1)},
          {"cgroup/memory.max", Number(4 * kGiB)},
          {"cgroup/memory.current", Number(kGiB)}},
         {{4 * kGiB, kGiB}}},
        {"malformed numbers leave their level out",
         {{"proc/self/cgroup", "4:memory:/a/b/c/d\n"},
          {"cgroup/memory/a/b/c/d/memory.limit_in_bytes", "1073741824 \n"},
          {"cgroup/memory/a/b/c/d/memory.usage_in_bytes", Number(1)},
          {"cgroup/memory/a/b/c/d/memory.stat", "hierarchical_memory_limit 0x40000000\n"},
          {"cgroup/memory/a/b/c/memory.limit_in_bytes", "12a\n"},
          {"cgroup/memory/a/b/c/memory.usage_in_bytes", Number(1)},
          {"cgroup/memory/a/b/memory.limit_in_bytes", "-5\n"},
          {"cgroup/memory/a/b/memory.usage_in_bytes", Number(1)},
          {"cgroup/memory/a/memory.limit_in_bytes", "2147483648"},
          {"cgroup/memory/a/memory.usage_in_bytes", "99999999999999999999\n"},
          {"cgroup/memory/memory.limit_in_bytes", Number(kGiB)},
          {"cgroup/memory/memory.usage_in_bytes", Number(4096)}},
         {{kGiB, 4096}}},
        {"no cgroup file", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case plants nothing and expects nothing, although the cases before it wrote a
        // cgroup file. It can pass only if planting also clears away what an earlier case left.
        Plant(c.files);
        EXPECT_EQ(Figures(ReadControlGroupLimits(sources)), c.expected);
    }
}

// The usage is the total less what is available, turned from kB into bytes: 24683492 less 23640376
// is 1043116 kB, or 1068150784 bytes. When more is available than the total, the usage is 0 and
// does not wrap round. MemFree does not stand in for a missing MemAvailable, and a line without
// its unit is not accepted.
TEST_F(MemoryBudgetTest, ReadsSystemMemory) {
    const struct {
        const char* name;
        // No value means that the file is not planted at all, which is a different case from a
        // file with unusable contents.
        std::optional<std::string> meminfo;
        std::optional<Figure> expected;
    } cases[] = {
        {"good",
         "MemTotal:       24683492 kB\nMemFree:        22454196 kB\n"
         "MemAvailable:   23640376 kB\n",
         Figure{24683492 * 1024ull, (24683492 - 23640376) * 1024ull}},
        {"missing MemAvailable", "MemTotal:       24683492 kB\nMemFree:        22454196 kB\n",
         std::nullopt},
        {"more available than total", "MemTotal: 1000 kB\nMemAvailable: 2000 kB\n",
         Figure{1024000, 0}},
        {"malformed total", "MemTotal:       24683x92 kB\nMemAvailable:   2000 kB\n", std::nullopt},
        {"no unit", "MemTotal:       24683492\nMemAvailable:   2000 kB\n", std::nullopt},
        {"no file", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plant(c.meminfo ? Files{{"proc/meminfo", *c.meminfo}} : Files{});
        EXPECT_EQ(FigureOf(ReadSystemMemory(sources.proc)), c.expected);
    }
}

// The limits are handed in and only the usage comes from the status file, so the outcome does not
// depend on the limits the tests run under. VmSize is paired with the address space limit and
// VmData with the data limit, in that order; VmPeak is larger here, so using it by mistake would
// be noticed.
TEST_F(MemoryBudgetTest, ReadsProcessFiguresForTheLimitsGiven) {
    const std::string status = "Name:\tarvelon\nVmPeak:\t    4000 kB\nVmSize:\t    3060 kB\n";
    const std::string withData = status + "VmData:\t     360 kB\n";
    const struct {
        const char* name;
        std::string status;
        ProcessLimits limits;
        // A figure needs both its limit and its usage. Without a VmData line the data limit is
        // dropped, while the address space figure is still returned.
        std::vector<Figure> expected;
    } cases[] = {
        {"both limits",
         withData,
         {kGiB, 512 * kMiB},
         {{kGiB, 3060 * 1024}, {512 * kMiB, 360 * 1024}}},
        {"no limits", withData, {}, {}},
        {"data limit only", withData, {std::nullopt, 512 * kMiB}, {{512 * kMiB, 360 * 1024}}},
        {"no VmData figure", status, {kGiB, 512 * kMiB}, {{kGiB, 3060 * 1024}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plant({{"proc/self/status", c.status}});
        EXPECT_EQ(Figures(ReadProcessLimits(sources.proc, c.limits)), c.expected);
    }
}

TEST(ProcessLimitsTest, ReadsTheSoftAddressSpaceLimit) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &saved), 0);
    rlimit lowered = saved;
    // A soft limit may not be above the hard one, so 1 TiB is used only where the hard limit
    // permits it. RLIM_INFINITY is the largest rlim_t, so an unlimited hard limit also yields 1
    // TiB.
    lowered.rlim_cur = std::min<rlim_t>(saved.rlim_max, rlim_t{1} << 40);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
    // Read while the limit is lowered but compared only after it is restored, so that the checks
    // and their messages run under the process's usual limit.
    const auto whileLowered = CurrentProcessLimits().addressSpace;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &saved), 0);

    EXPECT_EQ(whileLowered, lowered.rlim_cur);
    const auto restored = CurrentProcessLimits().addressSpace;
    // An unlimited address space has to come back as no limit at all, not as the number behind
    // RLIM_INFINITY.
    if (saved.rlim_cur == RLIM_INFINITY) {
        EXPECT_EQ(restored, std::nullopt);
    } else {
        EXPECT_EQ(restored, saved.rlim_cur);
    }
}

// The rows fit the larger of 64 MiB and the smaller of the list size and a twentieth of the limit.
// For 100 GiB the twentieth is 5 GiB, so an empty list leaves 64 MiB, a list of 1 GiB leaves 1
// GiB, and one just over 5 GiB leaves 5 GiB.
TEST(MarginTest, SixtyFourMiBAtLeastThenFivePercentAsFarAsTheListReaches) {
    // The twentieth first exceeds the floor just above a limit of 1280 MiB: 20 bytes more raise
    // the margin by exactly one byte, which pins down the whole-number division.
    const struct {
        std::uint64_t limit;
        std::uint64_t listBytes;
        std::uint64_t margin;
    } cases[] = {
        {0, 0, 64 * kMiB},
        {kGiB, kMax, 64 * kMiB},
        {20 * 64 * kMiB, kMax, 64 * kMiB},
        {20 * 64 * kMiB + 20, kMax, 64 * kMiB + 1},
        {100 * kGiB, 0, 64 * kMiB},
        {100 * kGiB, 64 * kMiB + 1, 64 * kMiB + 1},
        {100 * kGiB, kGiB, kGiB},
        {100 * kGiB, 5 * kGiB + 1, 5 * kGiB},
        {kMax, kMax, kMax / 20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MarginFor(c.limit, c.listBytes), c.margin) << c.limit << ", " << c.listBytes;
    }
}

TEST_F(MemoryBudgetTest, AllowsUpToExactlyTheMarginLeft) {
    // 15 GiB of 16 GiB are available here, so in the cases that add a control group it is the
    // group that decides the answer.
    const std::string sixteenGiBMostlyFree =
        "MemTotal:       16777216 kB\nMemAvailable:   15728640 kB\n";
    // 8 GiB, of which 400 MiB are available: less than 5%, as often with swap or zram.
    const std::string eightGiBLittleFree = "MemTotal:  8388608 kB\nMemAvailable:  409600 kB\n";
    // The largest request is the limit less the usage less the margin, for the tightest figure.
    // With 2 GiB allowed to the group, 1 GiB used and a list of 1 GiB, the margin is 5% of 2 GiB,
    // about 102 MiB, which leaves about 922 MiB.
    const struct {
        const char* name;
        Files files;
        // The size of the list affects only the margin. With 400 MiB available of 8 GiB, a list of
        // 100 MiB leaves room for 300 MiB, but one of 500 MiB calls for the full 5%, about 410
        // MiB, and so nothing is allowed.
        std::uint64_t listBytes;
        // The most that is allowed; nullopt when not even 0 bytes are.
        std::optional<std::uint64_t> largest;
    } cases[] = {
        {"system memory, 64 MiB floor",
         {{"proc/meminfo", "MemTotal:  1048576 kB\nMemAvailable:  262144 kB\n"}},
         kGiB,
         192 * kMiB},
        {"system memory, a list past 5% of it leaves all 5%",
         {{"proc/meminfo", "MemTotal:  16777216 kB\nMemAvailable:  4194304 kB\n"}},
         kGiB,
         4 * kGiB - 16 * kGiB / 20},
        {"less than 5% available, a small list leaves the floor",
         {{"proc/meminfo", eightGiBLittleFree}},
         64 * 1024,
         336 * kMiB},
        {"less than 5% available, a list of 100 MiB leaves as much",
         {{"proc/meminfo", eightGiBLittleFree}},
         100 * kMiB,
         300 * kMiB},
        {"less than 5% available, a list past 5% is refused",
         {{"proc/meminfo", eightGiBLittleFree}},
         500 * kMiB,
         std::nullopt},
        {"less than the floor available, an empty list is refused",
         {{"proc/meminfo", "MemTotal:  8388608 kB\nMemAvailable:  61440 kB\n"}},
         0,
         std::nullopt},
        {"control group tighter than the system",
         {{"proc/meminfo", sixteenGiBMostlyFree},
          {"proc/self/cgroup", "0::/app\n"},
          {"cgroup/app/memory.max", Number(2 * kGiB)},
          {"cgroup/app/memory.current", Number(kGiB)}},
         kGiB,
         kGiB - 2 * kGiB / 20},
        {"control group already above its limit",
         {{"proc/meminfo", sixteenGiBMostlyFree},
          {"proc/self/cgroup", "4:memory:/box\n"},
          {"cgroup/memory/box/memory.limit_in_bytes", Number(kGiB)},
          {"cgroup/memory/box/memory.usage_in_bytes", Number(kGiB + 1)}},
         0,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Plant(c.files);
        // Built anew after each planting, so that no figure from an earlier case can be carried
        // over.
        const MemoryBudget budget(sources);
        if (c.largest) {
            // The two checks together fix the boundary to the byte; either one alone would also
            // pass with a margin that is too small or too large.
            EXPECT_TRUE(budget.Allows(*c.largest, c.listBytes));
            EXPECT_FALSE(budget.Allows(*c.largest + 1, c.listBytes));
        } else {
            // Less than the margin is already free, so even a request for nothing is refused.
            EXPECT_FALSE(budget.Allows(0, c.listBytes));
        }
        EXPECT_FALSE(budget.Allows(kMax, c.listBytes)) << "no wrap-around";
    }
}

// The process's own limits are exact and its own: whatever the list holds, they leave the floor
// and no share of the limit, which for RLIMIT_AS would mostly be libraries and reservations.
TEST_F(MemoryBudgetTest, TheProcessLimitsLeaveTheFloorWhateverTheListHolds) {
    constexpr std::uint64_t kTiB = kGiB << 10;
    // Far above what this process maps, so that the test itself still maps what it needs while
    // the limits are lowered, and so large that 5% of them would be 51 GiB.
    const auto real = ReadProcessLimits("/proc", {kMax, kMax});
    // The test relies on both figures being there, with the address space first and the data
    // second, because it indexes them below.
    ASSERT_EQ(real.size(), 2u);
    // Goes to the next whole GiB above the usage and adds 1 TiB: 3.5 GiB in use gives 1028 GiB.
    // Whole GiB also convert to kB without a remainder, so the sizes planted below are exact.
    const auto above = [](std::uint64_t used) { return (used / kGiB + 1) * kGiB + kTiB; };
    const std::uint64_t addressSpace = above(real[0].used);
    const std::uint64_t data = above(real[1].used);
    const struct {
        const char* name;
        std::uint64_t addressSpaceRoom;
        std::uint64_t dataRoom;
        // The smaller of the two rooms less the 64 MiB floor, as with 512 MiB of data left, which
        // gives 448 MiB.
        std::uint64_t largest;
    } cases[] = {
        {"1 GiB of address space and data left", kGiB, kGiB, kGiB - 64 * kMiB},
        {"less data than address space left", kGiB, 512 * kMiB, 448 * kMiB},
        {"less address space than data left", 256 * kMiB, kGiB, 192 * kMiB},
    };
    rlimit savedAddressSpace{};
    rlimit savedData{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &savedAddressSpace), 0);
    ASSERT_EQ(::getrlimit(RLIMIT_DATA, &savedData), 0);
    // The test only ever lowers the soft limits. Skipping here, before the first setrlimit, leaves
    // nothing to restore.
    if (savedAddressSpace.rlim_max < addressSpace || savedData.rlim_max < data ||
        savedAddressSpace.rlim_cur < addressSpace || savedData.rlim_cur < data) {
        GTEST_SKIP() << "this process's limits are lower than the test's";
    }
    // Starts from the saved values so that the hard limit stays as it was; a process without
    // privileges could not raise it again afterwards.
    rlimit lowered = savedAddressSpace;
    lowered.rlim_cur = addressSpace;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &lowered), 0);
    lowered = savedData;
    lowered.rlim_cur = data;
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &lowered), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The limits are the real ones just set, while the usage is planted as the limit less the
        // room wanted. The budget therefore sees exactly that much left, whatever the process
        // really uses.
        Plant({{"proc/self/status",
                "VmSize:\t" + std::to_string((addressSpace - c.addressSpaceRoom) >> 10) +
                    " kB\nVmData:\t" + std::to_string((data - c.dataRoom) >> 10) + " kB\n"}});
        const MemoryBudget budget(sources);
        // A margin that grew with the list would fail here: a list of 1 GiB would claim at least
        // all the room there is, and the largest list would claim 5% of more than 1 TiB.
        for (const std::uint64_t listBytes : {std::uint64_t{0}, 64 * kMiB, kGiB, kMax}) {
            SCOPED_TRACE(testing::Message() << "list of " << listBytes << " bytes");
            EXPECT_TRUE(budget.Allows(c.largest, listBytes));
            EXPECT_FALSE(budget.Allows(c.largest + 1, listBytes));
        }
    }
    // Reached even when a check in the loop fails, because EXPECT does not leave the function. An
    // ASSERT in the loop would return with the limits still lowered for the tests that follow.
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &savedAddressSpace), 0);
    ASSERT_EQ(::setrlimit(RLIMIT_DATA, &savedData), 0);
}

// Nothing is planted, so neither folder the sources name holds a file to read. A missing figure
// counts as no limit, not as no memory, and even the largest request with the largest list is
// allowed.
TEST_F(MemoryBudgetTest, AllowsAnythingWhenNoFigureCanBeRead) {
    EXPECT_TRUE(MemoryBudget(sources).Allows(kMax, kMax));
}

}  // namespace
}  // namespace arvelon::platform
