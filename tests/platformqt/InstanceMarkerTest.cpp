// The instance marker: visible to other processes while held, shared by every copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "QtPath.h"
#include "TemporaryFolder.h"
#include "platformqt/InstanceMarker.h"

namespace arvelon::platformqt {
namespace {

using namespace std::chrono_literals;

const QString kName = "QUINDEL_Arvelon_Tally";

TEST(InstanceMarkerTest, EveryCopyHoldsTheMarkerAndItGoesWithTheLast) {
    const test::TemporaryFolder runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.Path().c_str());
    EXPECT_EQ(InstanceMarker::LockFilePath(kName),
              test::QtPath(runtime / "QUINDEL_Arvelon_Tally.lock"));
    EXPECT_FALSE(InstanceMarker::IsRunning(kName));
    {
        std::optional<InstanceMarker> first(std::in_place, kName);
        const InstanceMarker second(kName);  // a second copy starts like the first
        EXPECT_TRUE(first->IsHeld());
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(InstanceMarker::IsRunning(kName));
        first.reset();
        EXPECT_TRUE(InstanceMarker::IsRunning(kName));
    }
    EXPECT_FALSE(InstanceMarker::IsRunning(kName));
}

TEST(InstanceMarkerTest, WithoutARuntimeFolderTheUsersTemporaryFileIsUsed) {
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/runtime");
    const QString path = InstanceMarker::LockFilePath(kName);
    EXPECT_TRUE(path.startsWith(QDir::tempPath() + "/QUINDEL_Arvelon_Tally-"));
    EXPECT_TRUE(path.endsWith(".lock"));
    const InstanceMarker marker(kName);
    EXPECT_TRUE(marker.IsHeld());
}

// What another process may have put at the marker's path before the program starts.
struct Occupant {
    const char* name;
    // Makes it at `path`; gives a descriptor to close once the marker is made, or -1.
    int (*occupy)(const QString& path);
    bool needsRoot = false;
};

void PrintTo(const Occupant& occupant, std::ostream* out) {
    *out << occupant.name;
}

// A second open file description's exclusive flock conflicts with the marker's shared one, as
// another process's would.
int HoldExclusively(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::flock(fd, LOCK_EX), 0);
    return fd;
}

int LinkElsewhere(const QString& path) {
    EXPECT_TRUE(QFile::link(QFileInfo(path).dir().filePath("elsewhere"), path));
    return -1;
}

int MakePipe(const QString& path) {
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return -1;
}

int GiveToNobody(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(::chown(name.constData(), 65534, 65534), 0);
    return -1;
}

class InstanceMarkerOccupiedTest : public ::testing::TestWithParam<Occupant> {};

// The marker neither waits nor holds, and makes nothing beside what is there.
TEST_P(InstanceMarkerOccupiedTest, StartUpGoesOnWithoutTheMarker) {
    if (GetParam().needsRoot && ::getuid() != 0) {
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const test::TemporaryFolder runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.Path().c_str());
    const QString path = InstanceMarker::LockFilePath(kName);
    const int held = GetParam().occupy(path);

    auto marker = std::async(std::launch::async,
                             [] { return std::make_unique<const InstanceMarker>(kName); });
    const bool prompt = marker.wait_for(10s) == std::future_status::ready;
    if (held >= 0) {
        ::close(held);  // lets a marker that waits for the lock go on
    }
    EXPECT_TRUE(prompt) << "the marker waited for the lock";
    EXPECT_FALSE(marker.get()->IsHeld());
    EXPECT_FALSE(InstanceMarker::IsRunning(kName));
    const QStringList entries =
        QDir(test::QtPath(runtime.Path()))
            .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries.join(' ').toStdString(), QFileInfo(path).fileName().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Occupants, InstanceMarkerOccupiedTest,
    ::testing::Values(Occupant{"HeldExclusively", HoldExclusively},
                      Occupant{"LinkToAnotherFile", LinkElsewhere}, Occupant{"Pipe", MakePipe},
                      Occupant{"AnotherUsersFile", GiveToNobody, /*needsRoot=*/true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace arvelon::platformqt
