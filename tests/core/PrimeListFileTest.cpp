// The saved list's file: exact bytes, replacement of old files, the order of its syncs, and
// every failure.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "FileBytes.h"
#include "Sanitized.h"
#include "Sieve.h"
#include "TemporaryFolder.h"
#include "Unprivileged.h"
#include "core/PrimeListFile.h"
#include "core/PrimeStore.h"
#include "platform/Utf8TextWriter.h"

namespace arvelon::core {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;

// Set in the child runs of the tests below: the file that run saves to.
constexpr const char* kObservedSave = "ARVELON_OBSERVED_SAVE";

PrimeStore StoreOf(std::initializer_list<std::uint64_t> primes) {
    PrimeStore store;
    for (const std::uint64_t prime : primes) {
        store.push_back(prime);
    }
    return store;
}

// A file name with no room left for a temporary suffix within the 255-byte limit on one name.
std::string LongName() {
    return std::string(250, 'p');
}

// The message of the FileError the save throws; none when it succeeds.
std::optional<std::string> SaveFailure(const fs::path& path, const PrimeStore& primes) {
    try {
        WritePrimeListFile(path.string(), primes);
        return std::nullopt;
    } catch (const platform::FileError& error) {
        return error.what();
    }
}

std::vector<std::string> FolderListing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The files below `folder` and its folders, by their paths relative to it.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_directory()) {
            files.push_back(fs::relative(entry.path(), folder).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

class PrimeListFileTest : public ::testing::Test {
  protected:
    // Where a list that is written in place is staged first: the user's state folder, here one of
    // the test's own, which a process that gives up root replaces by a folder below it (any user
    // may add one, as in /tmp).
    PrimeListFileTest() {
        fs::permissions(state.Path(), fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(folder.Path(), fs::perms::others_exec, fs::perm_options::add);
        // A child run of a test (below) keeps its parent's.
        if (std::getenv(kObservedSave) == nullptr) {
            ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        }
    }
    ~PrimeListFileTest() override { ::unsetenv("XDG_STATE_HOME"); }

    // What every user's state folder holds.
    std::vector<std::string> StateListing() const { return FilesBelow(state.Path()); }

    const test::TemporaryFolder folder;
    const test::TemporaryFolder state;
};

TEST_F(PrimeListFileTest, WritesTheExactBytes) {
    const struct {
        std::initializer_list<std::uint64_t> primes;
        std::string bytes;
    } cases[] = {
        {{2, 3, 5, 7},
         "\xEF\xBB\xBF"
         "2\r\n3\r\n5\r\n7\r\n"},
        {{}, "\xEF\xBB\xBF"},
        {{18446744073709551557u},
         "\xEF\xBB\xBF"
         "18446744073709551557\r\n"},
    };
    for (const auto& c : cases) {
        const auto path = folder / "primes.txt";
        WritePrimeListFile(path.string(), StoreOf(c.primes));
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
}

TEST_F(PrimeListFileTest, ReplacesALongerFileCompletely) {
    const auto path = folder / "old.txt";
    std::ofstream(path) << std::string(10000, 'x');
    WritePrimeListFile(path.string(), StoreOf({2, 3}));
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n");
}

TEST_F(PrimeListFileTest, AFileThatCannotBeCreatedNamesItsFullPathAndTheReason) {
    const auto cwd = fs::current_path();
    fs::current_path(folder.Path());
    EXPECT_EQ(SaveFailure("missing/primes.txt", StoreOf({2})),
              "Cannot create file \"" + (folder / "missing/primes.txt").string() +
                  "\". No such file or directory");
    fs::current_path(cwd);
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

TEST_F(PrimeListFileTest, AFailedWriteIsReportedNotPresentedAsSaved) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "/dev/full is not available";
    }
    EXPECT_EQ(SaveFailure("/dev/full", StoreOf({2, 3, 5})),
              "Cannot write file \"/dev/full\". No space left on device. The file was not saved.");
}

// A save that does not finish never leaves part of a list: replaced at the end, the older file
// stays exactly as it was; written in place, the file is left empty, or removed if the save made
// it. No debris either way.
TEST_F(PrimeListFileTest, AnUnfinishedSaveLeavesNoPartialList) {
    PrimeStore primes;
    for (std::uint64_t i = 0; i < 5 * kSaveProgressStep; ++i) {
        primes.push_back(i);
    }
    // A file size limit makes the writes fail part way, as a full disk would.
    const auto saveWithSizeLimit = [&](const fs::path& path, rlim_t bytes) {
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit saved {};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_THROW(WritePrimeListFile(path.string(), primes), platform::FileError);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    };
    const struct {
        const char* name;
        std::function<void(const fs::path&)> save;
    } saves[] = {
        {"cancelled",
         [&](const fs::path& path) {
             SaveControl control;
             control.progress = [](std::size_t written, std::size_t total) {
                 EXPECT_LT(written, total);
                 return written < 2 * kSaveProgressStep;
             };
             EXPECT_FALSE(WritePrimeListFile(path.string(), primes, control));
         }},
        {"the disk filled up", [&](const fs::path& path) { saveWithSizeLimit(path, 1000); }},
        {"the disk was full from the start",
         [&](const fs::path& path) { saveWithSizeLimit(path, 1); }},
    };
    const struct {
        const char* name;
        fs::path path;
        bool older;
        std::optional<std::string> after;  // none: no file remains
    } targets[] = {
        {"replaced at the end", folder / "primes.txt", true, "the older list"},
        {"copied over in place", folder / LongName(), true, "the older list"},
        {"made in place", folder / LongName(), false, std::nullopt},
    };
    for (const auto& target : targets) {
        for (const auto& save : saves) {
            SCOPED_TRACE(std::string(target.name) + ", " + save.name);
            if (target.older) {
                std::ofstream(target.path) << "the older list";
            }
            save.save(target.path);
            EXPECT_EQ(
                fs::exists(target.path) ? std::optional(ReadBytes(target.path)) : std::nullopt,
                target.after);
            EXPECT_EQ(
                std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                target.after ? 1 : 0);
            EXPECT_EQ(StateListing(), std::vector<std::string>{}) << "a temporary copy was left";
            fs::remove(target.path);
        }
    }
}

// Sets or clears the immutable attribute of `folder`, which keeps even root from adding a file to
// it (EPERM) but not from writing one already there; false where the file system or user may not.
bool MakeImmutable(const fs::path& folder, bool immutable) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
}

// Runs `body` as the unprivileged user "nobody", and gives whether it returned true: in a child
// process that gives up root, with a state folder of its own, as a user has; in this process when
// it is not root.
bool AsNobody(const std::function<bool()>& body) {
    if (::geteuid() != 0) {
        return body();
    }
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string ownState = std::string(std::getenv("XDG_STATE_HOME")) + "/nobody";
        ::setenv("XDG_STATE_HOME", ownState.c_str(), 1);
        ::_exit(test::GiveUpRoot() && body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// As AsNobody, who is first given `folder` and what it holds; root would be refused by nothing.
bool WithoutPrivileges(const fs::path& folder, const std::function<bool()>& body) {
    if (::geteuid() == 0) {
        EXPECT_EQ(::lchown(folder.c_str(), test::kNobody, test::kNobody), 0) << folder;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            EXPECT_EQ(::lchown(entry.path().c_str(), test::kNobody, test::kNobody), 0)
                << entry.path();
        }
        fs::permissions(folder.parent_path(), fs::perms::others_exec, fs::perm_options::add);
    }
    return AsNobody(body);
}

// Saves as an unprivileged user who owns the file's folder; gives whether the save succeeded.
bool SaveWithoutPrivileges(const fs::path& path, const PrimeStore& primes) {
    return WithoutPrivileges(path.parent_path(), [&] { return !SaveFailure(path, primes); });
}

// Where no file can be made beside the target, the save writes the target itself: the file
// keeps its inode, its owner and its mode.
TEST_F(PrimeListFileTest, AFolderThatTakesNoNewFileIsWrittenInPlace) {
    const struct {
        const char* name;
        fs::path path;
        // Closes the folder to new files, or opens it again; false where that cannot be done here.
        std::function<bool(const fs::path& folder, bool closed)> close;
        bool withoutPrivileges;
    } cases[] = {
        // The temporary name would pass the limit on one name, whoever saves.
        {"a name near the length limit", folder / "long" / LongName(),
         [](const fs::path&, bool) { return true; }, false},
        // Saved by a user other than root, whom no permission keeps out.
        {"a folder without write permission", folder / "locked" / "primes.txt",
         [](const fs::path& parent, bool closed) {
             fs::permissions(parent, closed ? fs::perms::owner_read | fs::perms::owner_exec
                                            : fs::perms::owner_all);
             return true;
         },
         true},
        // Only root may make a folder immutable: last, as it may end the test.
        {"an immutable folder", folder / "immutable" / "primes.txt", MakeImmutable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parent = c.path.parent_path();
        fs::create_directory(parent);
        std::ofstream(c.path) << std::string(10000, 'x');
        fs::permissions(c.path, fs::perms::owner_read | fs::perms::owner_write);
        struct stat before {};
        ::stat(c.path.c_str(), &before);
        if (!c.close(parent, true)) {
            GTEST_SKIP() << c.name << " cannot be made here";
        }
        const PrimeStore primes = StoreOf({2, 3});
        EXPECT_TRUE(c.withoutPrivileges ? SaveWithoutPrivileges(c.path, primes)
                                        : !SaveFailure(c.path, primes));
        c.close(parent, false);
        EXPECT_EQ(ReadBytes(c.path),
                  "\xEF\xBB\xBF"
                  "2\r\n3\r\n");
        struct stat after {};
        ::stat(c.path.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced, not written in place";
        EXPECT_EQ(fs::status(c.path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(std::distance(fs::directory_iterator(parent), fs::directory_iterator()), 1);
        EXPECT_EQ(StateListing(), std::vector<std::string>{}) << "a temporary copy was left";
    }
}

// Where the folder takes no new file, the older file keeps every byte until the new list is whole
// and synced elsewhere; the copy over it is the save's last step, and the last chance to abandon
// it.
TEST_F(PrimeListFileTest, TheCopyOverAnOlderFileComesLastAndCanStillBeRefused) {
    const auto path = folder / LongName();
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copied" : "refused at the copy");
        std::ofstream(path) << "the older list";
        std::optional<std::string> olderAtTheCopy;
        std::optional<std::size_t> temporaryCopies;
        SaveControl control;
        control.beginCopy = [&] {
            olderAtTheCopy = ReadBytes(path);
            temporaryCopies = StateListing().size();
            return copy;
        };
        const bool saved = WritePrimeListFile(path.string(), StoreOf({2, 3}), control);
        EXPECT_EQ(saved, copy);
        EXPECT_EQ(olderAtTheCopy, "the older list");
        EXPECT_EQ(temporaryCopies, 1u) << "the list was not staged in the state folder";
        EXPECT_EQ(ReadBytes(path), copy ? std::string("\xEF\xBB\xBF"
                                                      "2\r\n3\r\n")
                                        : std::string("the older list"));
        EXPECT_EQ(StateListing(), std::vector<std::string>{}) << "a temporary copy was left";
    }
}

// Without a place for the temporary copy, the save fails before it touches the older file, and
// says why.
TEST_F(PrimeListFileTest, NoPlaceForTheTemporaryCopyLeavesTheOlderFileUntouched) {
    const auto path = folder / LongName();
    std::ofstream(path) << "the older list";
    std::ofstream(folder / "a file");
    ::setenv("XDG_STATE_HOME", (folder / "a file" / "state").c_str(), 1);
    const auto failure = SaveFailure(path, StoreOf({2, 3}));
    EXPECT_EQ(failure, "Cannot create file \"" + path.string() +
                           "\". No temporary copy of the list could be made in the program's "
                           "state folder, where it is written first: Not a directory");
    EXPECT_EQ(ReadBytes(path), "the older list");
}

// A user who may replace files in a folder may still not write every file there: one made
// read-only keeps its bytes and its mode, as the shell's `>` would leave it.
TEST_F(PrimeListFileTest, AFileTheUserMayNotWriteIsLeftAsItWas) {
    const auto path = folder / "protected" / "primes.txt";
    fs::create_directory(path.parent_path());
    std::ofstream(path) << "the older list";
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(path, readOnly);
    const std::string expected = "Cannot create file \"" + path.string() + "\". Permission denied";
    EXPECT_TRUE(WithoutPrivileges(path.parent_path(),
                                  [&] {
                                      const auto failure = SaveFailure(path, StoreOf({2, 3}));
                                      return failure == expected;
                                  }))
        << "the save did not fail with: " << expected;
    EXPECT_EQ(ReadBytes(path), "the older list");
    EXPECT_EQ(fs::status(path).permissions(), readOnly);
    EXPECT_EQ(FolderListing(path.parent_path()), std::vector<std::string>{"primes.txt"});
}

// A link is followed to the file it names, relative to the link's own folder, through a chain of
// links and whether that file exists yet or not; the links stay links. A loop fails and makes
// nothing.
TEST_F(PrimeListFileTest, LinksAreFollowedToTheFileTheyName) {
    const struct {
        const char* name;
        // (link, what it names), made in this order below the case's folder.
        std::vector<std::pair<fs::path, fs::path>> links;
        // The file the list lands in; none for a save that must fail.
        std::optional<fs::path> written;
        const char* reason;
    } cases[] = {
        {"a link to an existing file", {{"list.txt", "real.txt"}}, "real.txt", nullptr},
        {"a broken link", {{"list.txt", "missing.txt"}}, "missing.txt", nullptr},
        {"a chain through another folder",
         {{"list.txt", "sub/next.txt"}, {"sub/next.txt", "../other/last.txt"}},
         "other/last.txt",
         nullptr},
        {"a loop",
         {{"list.txt", "loop.txt"}, {"loop.txt", "list.txt"}},
         std::nullopt,
         "Too many levels of symbolic links"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto root = folder / ("case" + std::to_string(++number));
        fs::create_directories(root / "sub");
        fs::create_directories(root / "other");
        std::ofstream(root / "real.txt") << "the older list";
        for (const auto& [link, named] : c.links) {
            fs::create_symlink(named, root / link);
        }
        const auto path = root / "list.txt";
        const std::optional<std::string> expected =
            c.reason ? std::optional("Cannot create file \"" + path.string() + "\". " + c.reason)
                     : std::nullopt;
        EXPECT_TRUE(
            WithoutPrivileges(root, [&] { return SaveFailure(path, StoreOf({2})) == expected; }))
            << "the save's outcome was not " << expected.value_or("a success");
        for (const auto& [link, named] : c.links) {
            std::error_code notALink;
            EXPECT_EQ(fs::read_symlink(root / link, notALink), named) << "the link was replaced";
        }
        if (c.written) {
            EXPECT_EQ(ReadBytes(root / *c.written),
                      "\xEF\xBB\xBF"
                      "2\r\n");
        }
        std::size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            files += fs::is_regular_file(entry.symlink_status());
        }
        EXPECT_EQ(files, c.written && *c.written != "real.txt" ? 2u : 1u)
            << "a temporary file was left behind, or the list landed elsewhere";
    }
}

TEST_F(PrimeListFileTest, AFolderWhereNothingCanBeCreatedIsReportedByName) {
    // /proc takes no new files, whoever asks.
    const auto failure = SaveFailure("/proc/arvelon-primes.txt", StoreOf({2}));
    ASSERT_TRUE(failure) << "no error raised";
    EXPECT_TRUE(failure->starts_with("Cannot create file \"/proc/arvelon-primes.txt\". "))
        << *failure;
}

std::size_t OpenDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// However a save fails to start, it leaves no descriptor open: a program that saves again and
// again would run out of them.
TEST_F(PrimeListFileTest, ASaveThatCannotStartLeavesNoDescriptorOpen) {
    const auto pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directory(folder / "a folder");
    std::ofstream(folder / "a file");
    const fs::path refused[] = {folder / "missing" / "primes.txt", pipe, folder / "a folder",
                                folder / "a file" / "primes.txt"};
    const std::size_t before = OpenDescriptors();
    for (const auto& path : refused) {
        EXPECT_TRUE(SaveFailure(path, StoreOf({2}))) << path;
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

std::string ReadWhatIsThere(int fd) {
    std::string bytes;
    char buffer[4096];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;
}

// A pipe's reader gets each line as it is written, not a block of them later.
TEST_F(PrimeListFileTest, APipeReceivesEveryLineAsItIsWritten) {
    const auto pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // One-digit lines, so that the lines before the first report fit in the pipe.
    PrimeStore primes;
    std::string expected = "\xEF\xBB\xBF";
    for (std::uint64_t i = 0; i < 2 * kSaveProgressStep; ++i) {
        primes.push_back(i % 10);
        if (i < kSaveProgressStep) {
            expected += std::to_string(i % 10) + "\r\n";
        }
    }
    std::string arrived;
    SaveControl control;
    control.progress = [&](std::size_t, std::size_t) {
        arrived = ReadWhatIsThere(reader);
        return false;
    };
    EXPECT_FALSE(WritePrimeListFile(pipe.string(), primes, control));
    ::close(reader);
    EXPECT_EQ(arrived, expected);
}

// A reader that opens the pipe and never reads holds the save only until it is cancelled; the
// reader then finds the end of the file after what the pipe took.
TEST_F(PrimeListFileTest, ACancelEndsASaveWaitingOnAPipeNobodyReads) {
    const auto pipe = folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    PrimeStore primes;  // far more than a pipe takes before its reader reads
    for (const std::uint64_t prime : test::PrimesUpTo(1'000'000)) {
        primes.push_back(prime);
    }
    platform::CancelFlag cancel;
    SaveControl control;
    control.cancel = &cancel;
    auto saved = std::async(std::launch::async,
                            [&] { return WritePrimeListFile(pipe.string(), primes, control); });
    EXPECT_EQ(saved.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the save did not wait for the reader";
    cancel.Set();
    const bool ended = saved.wait_for(std::chrono::seconds(1)) == std::future_status::ready;
    std::string arrived;
    if (!ended) {
        // Lets a save stuck in its write end, with EPIPE, so that the test itself can end.
        const auto previous = std::signal(SIGPIPE, SIG_IGN);
        ::close(reader);
        saved.wait();
        std::signal(SIGPIPE, previous);
    } else {
        arrived = ReadWhatIsThere(reader);
        ::close(reader);
    }
    ASSERT_TRUE(ended) << "the cancel did not reach the waiting save";
    EXPECT_FALSE(saved.get());
    EXPECT_TRUE(
        arrived.starts_with("\xEF\xBB\xBF"
                            "2\r\n3\r\n"));
    EXPECT_LT(arrived.size(), 200'000u) << "the pipe took the whole list";
}

// A tmpfs of its own for one test, unmounted when it goes; mounting needs root.
class SmallDisk {
  public:
    SmallDisk(const fs::path& where, const std::string& options) : where_(where) {
        fs::create_directory(where);
        mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    ~SmallDisk() {
        if (mounted_ && ::umount2(where_.c_str(), 0) != 0) {
            ::umount2(where_.c_str(), MNT_DETACH);
        }
    }
    bool Mounted() const { return mounted_; }

  private:
    fs::path where_;
    bool mounted_ = false;
};

// Takes every byte and then every inode left on the disk that holds `folder`.
void FillDisk(const fs::path& folder) {
    const auto fillerPath = [&](int n) { return folder / ("filler-" + std::to_string(n)); };
    std::ofstream filler(fillerPath(0), std::ios::binary);
    const std::string page(4096, 'f');
    while (filler.write(page.data(), page.size()) && filler.flush()) {
    }
    for (int n = 1;; ++n) {
        const int fd = ::open(fillerPath(n).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            return;
        }
        ::close(fd);
    }
}

// A full disk fails the save and leaves the older list exactly as it was, with nothing beside
// it; writing the older file in place would empty it for a list that cannot fit.
TEST_F(PrimeListFileTest, AFullDiskLeavesTheOlderFileWhole) {
    PrimeStore primes;
    for (const std::uint64_t prime : test::PrimesUpTo(2'000'000)) {
        primes.push_back(prime);
    }
    const fs::path disk = folder / "disk";
    const fs::path path = disk / "primes.txt";
    const std::string older =
        "\xEF\xBB\xBF"
        "2\r\n3\r\n";
    const struct {
        const char* name;
        bool filledFirst;
        std::string failure;
    } cases[] = {
        {"no new file can be made", true,
         "Cannot create file \"" + path.string() + "\". No space left on device"},
        {"the disk fills while the list is written", false,
         "Cannot write file \"" + path.string() +
             "\". No space left on device. The file was not saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SmallDisk mounted(disk, "size=256k,nr_inodes=16");
        if (!mounted.Mounted()) {
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        }
        std::ofstream(path) << older;
        if (c.filledFirst) {
            FillDisk(disk);
        }
        const std::vector<std::string> before = FolderListing(disk);
        EXPECT_EQ(SaveFailure(path, primes), c.failure);
        EXPECT_EQ(ReadBytes(path), older);
        EXPECT_EQ(FolderListing(disk), before);
    }
}

// Where the list goes first to a temporary copy: a full cache fails the save with the older file
// untouched and nothing left behind; a copy over the older file that fails keeps the whole list
// in the temporary copy, and says where.
TEST_F(PrimeListFileTest, AFullDiskAroundTheTemporaryCopyLosesNoList) {
    PrimeStore primes;
    std::string whole = "\xEF\xBB\xBF";
    for (const std::uint64_t prime : test::PrimesUpTo(200'000)) {
        primes.push_back(prime);
        whole += std::to_string(prime) + "\r\n";
    }
    const fs::path disk = folder / "disk";
    const SmallDisk mounted(disk, "size=64k");
    if (!mounted.Mounted()) {
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    }
    {
        SCOPED_TRACE("the state folder fills");
        const auto path = folder / LongName();
        std::ofstream(path) << "the older list";
        ::setenv("XDG_STATE_HOME", disk.c_str(), 1);
        const auto failure = SaveFailure(path, primes);
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->starts_with("Cannot write file \"" + path.string() +
                                         "\". No space left on device in \"" + disk.string()))
            << *failure;
        EXPECT_EQ(ReadBytes(path), "the older list");
        EXPECT_EQ(FilesBelow(disk), std::vector<std::string>{});
        fs::remove(path);
    }
    {
        SCOPED_TRACE("the copy over the older file fills its disk");
        const auto path = disk / LongName();
        std::ofstream(path) << "the older list";
        const auto failure = SaveFailure(path, primes);
        std::vector<std::string> kept = StateListing();
        std::erase_if(kept, [](const std::string& name) { return !name.ends_with(".part"); });
        ASSERT_EQ(kept.size(), 1u);
        const auto copy = state.Path() / kept[0];
        EXPECT_EQ(failure, "Cannot write file \"" + path.string() +
                               "\". No space left on device. The whole list is kept in \"" +
                               copy.string() + "\".");
        EXPECT_TRUE(ReadBytes(copy) == whole) << "the temporary copy is not the whole list";
    }
}

std::vector<std::string> LinesOf(const fs::path& path) {
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

using test::kSanitized;

// Runs the current test again in a child process that saves to `target` with the sync shim
// preloaded and `environment` set, in this process's state folder; Run... waits for it and gives
// false when the child's checks failed.
pid_t StartSaveInChild(const fs::path& target,
                       const std::vector<std::pair<const char*, std::string>>& environment) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("LD_PRELOAD", ARVELON_SYNC_SHIM, 1);
        ::setenv(kObservedSave, target.c_str(), 1);
        for (const auto& [name, value] : environment) {
            ::setenv(name, value.c_str(), 1);
        }
        ::execl("/proc/self/exe", "PrimeListFileTest", filter.c_str(), "--gtest_brief=1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

bool RunSaveInChild(const fs::path& target,
                    const std::vector<std::pair<const char*, std::string>>& environment) {
    int status = 0;
    ::waitpid(StartSaveInChild(target, environment), &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The writes, syncs and renames a child run made while saving to `target`, in order, each run
// of writes to one file as one line, with the target as "<target>", its folder as "<folder>", any
// other file in that folder as "<temporary>", a temporary copy elsewhere as "<staged>" and the
// record of a copy in place as "<record>".
std::vector<std::string> CallsOfSave(const fs::path& target, const fs::path& log) {
    EXPECT_TRUE(RunSaveInChild(target, {{"ARVELON_SYNC_LOG", log.string()}}))
        << "the child run failed";
    const fs::path canonicalTarget = fs::weakly_canonical(target);
    const fs::path targetFolder = canonicalTarget.parent_path();
    std::vector<std::string> calls;
    for (const std::string& line : LinesOf(log)) {
        std::istringstream words(line);
        std::string call;
        words >> call;
        for (std::string path; words >> path;) {
            // A file made unnamed and linked later is still named by its number in /proc.
            if (path == "(deleted)") {
                continue;
            }
            call += path == canonicalTarget                                      ? " <target>"
                    : path == targetFolder                                       ? " <folder>"
                    : fs::path(path).parent_path() == targetFolder               ? " <temporary>"
                    : fs::path(path).extension() == ".copy"                      ? " <record>"
                    : fs::path(path).parent_path().filename() == "arvelon-tally" ? " <staged>"
                                                                                 : " " + path;
        }
        if (calls.empty() || calls.back() != call) {
            calls.push_back(call);
        }
    }
    return calls;
}

// The list reaches the disk before it takes the older file's name, and the new name reaches it
// after; nothing is written to the file once it is synced: a crash at any moment leaves one whole
// list under that name.
TEST_F(PrimeListFileTest, TheFileIsSyncedBeforeItTakesItsNameAndTheFolderAfter) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's runtime must be the first library loaded, before the shim";
    }
    if (const char* target = std::getenv(kObservedSave)) {
        EXPECT_TRUE(WritePrimeListFile(target, StoreOf({2, 3})));
        return;
    }
    const struct {
        const char* name;
        fs::path target;
        bool older;
        std::vector<std::string> calls;
    } cases[] = {
        {"replaced at the end",
         folder / "primes.txt",
         true,
         {"write <temporary>", "sync <temporary>", "rename <temporary> <target>", "sync <folder>"}},
        {"copied over in place",
         folder / LongName(),
         true,
         {"write <staged>", "sync <staged>", "write <record>", "sync <record>", "write <target>",
          "sync <target>"}},
        {"made in place",
         folder / LongName(),
         false,
         {"write <target>", "sync <target>", "sync <folder>"}},
        {"a device", "/dev/null", false, {}},
    };
    const fs::path log = folder / "calls.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.older) {
            std::ofstream(c.target) << "the older list";
        }
        EXPECT_EQ(CallsOfSave(c.target, log), c.calls);
        fs::remove(log);
        if (c.target.parent_path() == folder.Path()) {
            fs::remove(c.target);
        }
    }
}

// Once the new file has its name, a folder that fails to sync does not undo the save: the file
// is whole in its place, and the message says so rather than that nothing was saved.
TEST_F(PrimeListFileTest, AFolderThatFailsToSyncLeavesTheSavedFileAndSaysSo) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's runtime must be the first library loaded, before the shim";
    }
    if (const char* target = std::getenv(kObservedSave)) {
        try {
            WritePrimeListFile(target, StoreOf({2, 3}));
            ADD_FAILURE() << "no error raised";
        } catch (const platform::FolderSyncError& error) {
            EXPECT_STREQ(error.what(), ("The list was saved to \"" + std::string(target) +
                                        "\", but the system could not confirm that it reached "
                                        "the disk (Input/output error). It may be lost if the "
                                        "power fails.")
                                           .c_str());
        }
        return;
    }
    const fs::path target = folder / "primes.txt";
    std::ofstream(target) << "the older list";
    EXPECT_TRUE(RunSaveInChild(target, {{"ARVELON_FAIL_FOLDER_SYNC", "1"}}));
    EXPECT_EQ(ReadBytes(target),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n");
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"primes.txt"});
}

// What a file is to everyone else, beyond its bytes.
struct FileIdentity {
    ino_t inode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;  // the ACL among them

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const fs::path& path) {
    FileIdentity identity;
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    identity.inode = info.st_ino;
    identity.owner = info.st_uid;
    identity.group = info.st_gid;
    identity.mode = info.st_mode & 07777;
    std::string names(4096, '\0');
    const ssize_t length = ::listxattr(path.c_str(), names.data(), names.size());
    for (std::size_t start = 0; length > 0 && start < static_cast<std::size_t>(length);) {
        const std::string name = names.c_str() + start;
        std::string value(4096, '\0');
        const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        identity.attributes[name] = value;
        start += name.size() + 1;
    }
    return identity;
}

std::ostream& operator<<(std::ostream& out, const FileIdentity& identity) {
    out << "inode " << identity.inode << ", owner " << identity.owner << ":" << identity.group
        << ", mode " << std::oct << identity.mode << std::dec << ", attributes";
    for (const auto& [name, value] : identity.attributes) {
        out << " " << name;
    }
    return out;
}

constexpr std::string_view kNewList =
    "\xEF\xBB\xBF"
    "2\r\n3\r\n";

// Saving over a file keeps it the same file to everyone else, as `cp` does: its owner and group,
// its mode (less the setuid bit, which a write by its owner drops), its ACL and attributes, and
// every one of its names.
TEST_F(PrimeListFileTest, AReplacedFileStaysTheSameFileToEveryoneElse) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made by root";
    }
    const auto run = [](const char* command) { return std::system(command) == 0; };
    const struct {
        const char* name;
        bool savedByRoot;
        // Makes the file and gives true; false where this machine cannot.
        std::function<bool(const fs::path& file)> make;
        mode_t dropped;  // mode bits the save is to clear
        bool sameInode;
    } cases[] = {
        {"a file of root's in a folder of the saver's, which he may write by its group", false,
         [](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return ::chown(file.c_str(), 0, test::kNobody) == 0 &&
                    ::chmod(file.c_str(), 0664) == 0;
         },
         0, true},
        {"a file of another user, saved by root", true,
         [](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return ::chown(file.c_str(), test::kNobody, test::kNobody) == 0;
         },
         0, false},
        {"a file with an ACL", true,
         [&](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return run(("setfacl -m u:nobody:rw '" + file.string() + "' 2>/dev/null").c_str());
         },
         0, false},
        {"a file with an extended attribute", true,
         [](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return ::setxattr(file.c_str(), "user.origin", "kept", 4, 0) == 0;
         },
         0, false},
        {"a setuid program of the saver's own", false,
         [](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return ::chown(file.c_str(), test::kNobody, test::kNobody) == 0 &&
                    ::chmod(file.c_str(), 04755) == 0;
         },
         S_ISUID, true},
        {"a file with a second name", false,
         [](const fs::path& file) {
             std::ofstream(file) << "the older list";
             return ::chown(file.c_str(), test::kNobody, test::kNobody) == 0 &&
                    ::link(file.c_str(), (file.string() + ".other").c_str()) == 0;
         },
         0, true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto caseFolder = folder / ("case" + std::to_string(++number));
        fs::create_directory(caseFolder);
        ASSERT_EQ(::chown(caseFolder.c_str(), test::kNobody, test::kNobody), 0);
        const auto file = caseFolder / "primes.txt";
        if (!c.make(file)) {
            ADD_FAILURE() << "cannot be made here (is the acl package installed?)";
            continue;
        }
        FileIdentity expected = IdentityOf(file);
        expected.mode &= ~c.dropped;
        const auto save = [&] { return !SaveFailure(file, StoreOf({2, 3})); };
        EXPECT_TRUE(c.savedByRoot ? save() : AsNobody(save)) << "the save failed";
        EXPECT_EQ(ReadBytes(file), kNewList);
        FileIdentity after = IdentityOf(file);
        EXPECT_EQ(after.inode == expected.inode, c.sameInode);
        after.inode = expected.inode;
        EXPECT_EQ(after, expected);
        for (const auto& name : FolderListing(caseFolder)) {
            EXPECT_EQ(ReadBytes(caseFolder / name), kNewList) << name << " kept the older list";
        }
        EXPECT_EQ(StateListing(), std::vector<std::string>{}) << "a temporary copy was left";
    }
}

// In a folder like /tmp, a user may write a file he does not own but not rename over it: the
// save writes it in place, as `cp` does.
TEST_F(PrimeListFileTest, AStickyFolderTakesTheListInPlace) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made by root";
    }
    const auto shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const auto file = shared / "primes.txt";
    std::ofstream(file) << "the older list";
    fs::permissions(file, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                             fs::perms::others_exec));
    const FileIdentity before = IdentityOf(file);
    EXPECT_TRUE(AsNobody([&] { return !SaveFailure(file, StoreOf({2, 3})); }));
    EXPECT_EQ(ReadBytes(file), kNewList);
    EXPECT_EQ(IdentityOf(file), before);
    EXPECT_EQ(FolderListing(shared), std::vector<std::string>{"primes.txt"});
}

// In a sticky folder anyone may write, the kernel follows no link of another user for root
// (fs.protected_symlinks), as it refuses a shell's `>`: a link planted there reaches nothing. The
// rule is the kernel's, here or, where this machine has it off, as the sync shim applies it to the
// planted link's folder: the save must not reach the file another way.
TEST_F(PrimeListFileTest, ALinkPlantedInASharedFolderIsRefusedAsTheKernelRefusesIt) {
    const auto refused = [](const fs::path& link) {
        return "Cannot create file \"" + link.string() + "\". Permission denied";
    };
    if (const char* target = std::getenv(kObservedSave)) {
        EXPECT_EQ(SaveFailure(target, StoreOf({2, 3})), refused(target));
        return;
    }
    const auto shared = folder / "shared";
    const auto systemFile = folder / "system.conf";
    const auto link = shared / "x.txt";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    std::ofstream(systemFile) << "a system file";
    fs::create_symlink(systemFile, link);
    std::ifstream setting("/proc/sys/fs/protected_symlinks");
    int protectedSymlinks = 0;
    setting >> protectedSymlinks;
    const bool byTheKernel = protectedSymlinks != 0 && ::geteuid() == 0;
    if (byTheKernel) {
        ASSERT_EQ(::lchown(link.c_str(), test::kNobody, test::kNobody), 0);
        EXPECT_EQ(SaveFailure(link, StoreOf({2, 3})), refused(link));
    } else if (kSanitized) {
        GTEST_SKIP() << "fs.protected_symlinks is off here (or the test is not root), and the "
                        "shim that applies it cannot be preloaded under a sanitizer";
    } else {
        EXPECT_TRUE(RunSaveInChild(link, {{"ARVELON_PROTECTED_LINKS", shared.string()}}));
    }
    EXPECT_EQ(ReadBytes(systemFile), "a system file");
    EXPECT_EQ(FolderListing(shared), std::vector<std::string>{"x.txt"});
}

// The names of open descriptors reach what those descriptors are: /dev/stdout a pipe.
TEST_F(PrimeListFileTest, TheNameOfAnOpenDescriptorReachesIt) {
    const struct {
        const char* name;
        std::function<std::string(int writeEnd)> path;
        bool asStandardOutput;
    } cases[] = {
        {"/proc/self/fd/N",
         [](int writeEnd) { return "/proc/self/fd/" + std::to_string(writeEnd); }, false},
        {"/dev/stdout", [](int) { return std::string("/dev/stdout"); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ends[0]);
            if (c.asStandardOutput) {
                ::dup2(ends[1], STDOUT_FILENO);
            }
            ::_exit(SaveFailure(c.path(ends[1]), StoreOf({2, 3})) ? 1 : 0);
        }
        ::close(ends[1]);
        const std::string received = ReadWhatIsThere(ends[0]);
        ::close(ends[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save failed";
        EXPECT_EQ(received, kNewList);
    }
}

// The target is written through the descriptor opened at the start: a name that is meanwhile
// given to a pipe nobody reads holds nothing up, and the file the user chose gets the list.
TEST_F(PrimeListFileTest, ATargetSwappedForAPipeBeforeTheCopyIsNotWaitedOn) {
    const auto path = folder / LongName();  // no room for a temporary name: copied in place
    std::ofstream(path) << "the older list";
    const int chosen = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(chosen, 0);
    SaveControl control;
    control.beginCopy = [&] {
        fs::remove(path);
        return ::mkfifo(path.c_str(), 0600) == 0;
    };
    auto finished = std::make_shared<std::promise<bool>>();
    std::thread([finished, path, control] {
        finished->set_value(WritePrimeListFile(path.string(), StoreOf({2, 3}), control));
    }).detach();
    auto result = finished->get_future();
    // Far beyond what the copy of two lines takes: only a save stuck on the pipe gets here.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the save waits for a reader of the pipe";
    EXPECT_TRUE(result.get());
    EXPECT_EQ(ReadWhatIsThere(chosen), kNewList) << "the chosen file did not get the list";
    ::close(chosen);
    EXPECT_TRUE(fs::is_fifo(path));
}

// A whole list of a few hundred thousand primes and its file's bytes.
std::pair<PrimeStore, std::string> ListAndBytes() {
    std::pair<PrimeStore, std::string> list{PrimeStore(), "\xEF\xBB\xBF"};
    for (const std::uint64_t prime : test::PrimesUpTo(200'000)) {
        list.first.push_back(prime);
        list.second += std::to_string(prime) + "\r\n";
    }
    return list;
}

// Killed at any step, a save leaves nothing that the next save into the folder, or the next start,
// does not clear away; killed while it copies the list in place, over an older file now cut
// short, it leaves the whole list, which the next start names once.
TEST_F(PrimeListFileTest, ASaveKilledAtAnyStepLeavesNothingBehindButAWholeList) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's runtime must be the first library loaded, before the shim";
    }
    const auto [primes, whole] = ListAndBytes();
    if (const char* target = std::getenv(kObservedSave)) {
        WritePrimeListFile(target, primes);  // killed on the way
        return;
    }
    const fs::path staging = state.Path() / "arvelon-tally";
    const auto hasTemporary = [](const fs::path& where) {
        return fs::exists(where) && std::ranges::any_of(FolderListing(where), [](const auto& name) {
                   return name.ends_with(".part");
               });
    };
    const struct {
        const char* name;
        fs::path target;
        fs::path slowFolder;  // where every sync waits, so that the save stays in its step
        std::function<bool()> inStep;
        bool cutShort;
    } cases[] = {
        {"writing beside the file", folder / "primes.txt", folder.Path(),
         [&] { return hasTemporary(folder.Path()); }, false},
        {"staging the list", folder / LongName(), staging, [&] { return hasTemporary(staging); },
         false},
        {"copying it in place", folder / LongName(), folder.Path(),
         [&] { return fs::file_size(folder / LongName()) == whole.size(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(c.target) << "the older list";
        const pid_t child = StartSaveInChild(
            c.target, {{"ARVELON_SYNC_DELAY_MS", "600000"}, {"ARVELON_SLOW_FOLDER", c.slowFolder}});
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!c.inStep() && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_TRUE(c.inStep()) << "the save never reached the step";
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const auto stage = [&]() -> std::optional<fs::path> {
            for (const auto& name : StateListing()) {
                if (name.ends_with(".part")) {
                    return state.Path() / name;
                }
            }
            return std::nullopt;
        }();
        const std::vector<std::string> told = TakeCutShortSaveMessages();
        if (c.cutShort) {
            ASSERT_TRUE(stage);
            EXPECT_EQ(told, std::vector<std::string>{"A save of \"" + c.target.string() +
                                                     "\" was cut short; the whole list is in \"" +
                                                     stage->string() + "\"."});
            EXPECT_TRUE(ReadBytes(*stage) == whole) << "the staged list is not whole";
            EXPECT_EQ(TakeCutShortSaveMessages(), std::vector<std::string>{})
                << "named a second time";
            EXPECT_TRUE(fs::exists(*stage)) << "the list the user needs was removed";
            fs::remove_all(staging);
        } else {
            EXPECT_EQ(told, std::vector<std::string>{});
            EXPECT_EQ(StateListing(), std::vector<std::string>{});
        }
        EXPECT_FALSE(SaveFailure(c.target, StoreOf({2, 3})));
        EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{c.target.filename()})
            << "a temporary file was left beside the file";
        fs::remove(c.target);
    }
}

// A new file takes its name only if no other file took it meanwhile, also on a file system whose
// rename cannot be told so.
TEST_F(PrimeListFileTest, ANewFileIsMadeWhereRenamesTakeNoFlags) {
    if (kSanitized) {
        GTEST_SKIP() << "the sanitizer's runtime must be the first library loaded, before the shim";
    }
    if (const char* target = std::getenv(kObservedSave)) {
        EXPECT_TRUE(WritePrimeListFile(target, StoreOf({2, 3})));
        return;
    }
    const auto path = folder / "primes.txt";
    EXPECT_TRUE(RunSaveInChild(path, {{"ARVELON_NO_RENAME_FLAGS", "1"}}));
    EXPECT_EQ(ReadBytes(path), kNewList);
    EXPECT_EQ(FolderListing(folder.Path()), std::vector<std::string>{"primes.txt"});
}

}  // namespace
}  // namespace arvelon::core
