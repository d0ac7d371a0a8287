// The settings writer: a write held up by a slow disk, the values set meanwhile, and a failure
// reported to the window's thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "QtPath.h"
#include "ScopedLoopDispatcher.h"
#include "TemporaryFolder.h"
#include "online/SettingWriter.h"
#include "online/SettingsFile.h"

namespace arvelon::online {
namespace {

using namespace std::chrono_literals;

// The first write is held, as a slow disk holds it, while three more values are set: only the
// last of them is written, after it, and the file keeps that one.
TEST(SettingWriterTest, TheLastValueSetIsTheLastOneWritten) {
    test::ScopedLoopDispatcher dispatcher;
    const test::TemporaryFolder folder;
    std::optional<SettingsFile> settings = SettingsFile(test::QtPath(folder / "settings.ini"));
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<int> written;
    SettingWriter writer(
        dispatcher,
        [&](int value) {
            {
                std::unique_lock lock(mutex);
                written.push_back(value);
                changed.notify_all();
                changed.wait(lock, [&] { return released; });
            }
            SetShowUpdate(settings, value != 0);
        },
        [](const std::string& message) { ADD_FAILURE() << message; });
    writer.Set(0);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return !written.empty(); }));
    }
    writer.Set(1);
    writer.Set(0);
    writer.Set(1);
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(dispatcher.CloseAndWaitForWorkers());
    EXPECT_EQ(written, (std::vector<int>{0, 1}));
    EXPECT_EQ(settings->ReadString("ShowUpdate"), "1");
}

TEST(SettingWriterTest, AFailedWriteIsReportedOnTheWindowsThread) {
    test::ScopedLoopDispatcher dispatcher;
    std::optional<SettingsFile> notOpened;
    std::vector<std::string> failures;
    bool reportedOnTheWindowsThread = false;
    SettingWriter writer(
        dispatcher, [&](int value) { SetShowUpdate(notOpened, value != 0); },
        [&](const std::string& message) {
            reportedOnTheWindowsThread = dispatcher.IsUiThread();
            failures.push_back(message);
        });
    writer.Set(1);
    ASSERT_TRUE(dispatcher.PumpUntil([&] { return !failures.empty(); }, 10s));
    EXPECT_EQ(failures, std::vector<std::string>{"The settings are not open yet."});
    EXPECT_TRUE(reportedOnTheWindowsThread);
}

}  // namespace
}  // namespace arvelon::online
