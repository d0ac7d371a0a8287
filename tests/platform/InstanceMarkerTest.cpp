// The instance marker: visible to other processes while held, shared by every copy.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <optional>

#include "platform/InstanceMarker.h"

namespace arvelon::platform {
namespace {

// Takes instance markers by name and checks where their lock file lies and whether IsRunning sees
// them. Both tests set XDG_RUNTIME_DIR before asking for a path, because the file's place depends
// on it.
TEST(InstanceMarkerTest, EveryCopyHoldsTheMarkerAndItGoesWithTheLast) {
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString name = "QUINDEL_Arvelon_Tally";
    EXPECT_EQ(InstanceMarker::LockFilePath(name), runtime.path() + "/QUINDEL_Arvelon_Tally.lock");
    EXPECT_FALSE(InstanceMarker::IsRunning(name));
    {
        std::optional<InstanceMarker> first(std::in_place, name);
        const InstanceMarker second(name);  // a second copy starts like the first
        EXPECT_TRUE(first->IsHeld());
        EXPECT_TRUE(second.IsHeld());
        EXPECT_TRUE(InstanceMarker::IsRunning(name));
        // Drops the first marker while the second lives, so the name must still count as running
        // until the block ends.
        first.reset();
        EXPECT_TRUE(InstanceMarker::IsRunning(name));
    }
    EXPECT_FALSE(InstanceMarker::IsRunning(name));
}

TEST(InstanceMarkerTest, WithoutARuntimeFolderTheUsersTemporaryFileIsUsed) {
    // This folder does not exist, so the path moves to the temporary folder, with more text
    // between the name and the suffix.
    qputenv("XDG_RUNTIME_DIR", "/nonexistent/runtime");
    const QString path = InstanceMarker::LockFilePath("QUINDEL_Arvelon_Tally");
    EXPECT_TRUE(path.startsWith(QDir::tempPath() + "/QUINDEL_Arvelon_Tally-"));
    EXPECT_TRUE(path.endsWith(".lock"));
    const InstanceMarker marker("QUINDEL_Arvelon_Tally");
    EXPECT_TRUE(marker.IsHeld());
}

}  // namespace
}  // namespace arvelon::platform
