// The main window driven by clicks and keys, with real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <memory>

#include "EventWaits.h"
#include "RefusingPort.h"
#include "UrlRecorder.h"
#include "app/AppForm.h"
#include "app/SiteHost.h"
#include "core/CountingRun.h"
#include "core/PrimeList.h"
#include "core/RunState.h"
#include "platform/Dialogs.h"
#include "platform/QtDispatcher.h"
#include "platform/SpinEdit.h"
#include "platform/Thread.h"
#include "services/NewVer.h"
#include "services/SettingsStore.h"
#include "services/UpdateCheck.h"

namespace arvelon::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Drives a real TAppForm with clicks, keys and menu actions, then compares its labels, buttons and
// saved files with known results. The fixture routes message boxes, beeps and save dialogs into
// its own members, so a test reads there what the window asked for. Counting runs on a worker, so
// a test turns the event loop until the window is idle before it reads final results. The stop
// flag, the prime list and the update flags live outside the form and outlast it, so tests that
// depend on them set them first.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    // Reads to the end without formatting, and the binary mode keeps carriage returns and the byte
    // order mark. A file that cannot be opened gives an empty string.
    return {std::istreambuf_iterator<char>(file), {}};
}

class AppFormTest : public ::testing::Test {
  protected:
    // The dispatcher and the handlers go in before the form is built, so that a message raised by
    // its constructor is already recorded.
    void SetUp() override {
        // The start-up check of a long test talks to nobody and keeps its settings here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        SetSiteHostForTesting("127.0.0.1:" + QString::number(siteDown.Port()));
        platform::InstallDispatcher(dispatcher.get());
        platform::SetMessageBoxHandler(
            [this](const platform::MessageBoxRequest& request) { messages.push_back(request); });
        platform::SetBeepHandler([this] { ++beeps; });
        platform::SetSaveDialogHandler([this](const platform::SaveDialogRequest& request) {
            saveRequests.push_back(request);
            return saveAnswer;
        });
        form = std::make_unique<TAppForm>();
        form->show();
        // The process id keeps test processes that run side by side apart. Tests of one process
        // share the name, so TearDown removes the folder for the next one.
        folder = fs::temp_directory_path() / ("arvelon-form-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }

    // The order matters: the worker is told to stop and the dispatcher is closed before the form
    // goes, and the handlers, which capture this fixture, are removed only after the wait for the
    // workers. The wait is an EXPECT, so a timeout still lets the rest of the cleanup run.
    void TearDown() override {
        core::StopRequested.store(true);
        dispatcher->Close();
        form.reset();
        EXPECT_TRUE(platform::TThread::WaitForAll(10s));
        platform::InstallDispatcher(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        platform::SetBeepHandler(nullptr);
        platform::SetSaveDialogHandler(nullptr);
        fs::remove_all(folder);
    }

    // The line edit inside the spin edit, where the keystrokes are sent.
    QLineEdit* Field() const { return form->SpinEdit1->findChild<QLineEdit*>(); }
    void TypeLimit(const QString& text) {
        // With the old text selected, the first key typed replaces it instead of adding to it.
        Field()->selectAll();
        QTest::keyClicks(Field(), text);
    }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Both conditions are needed: a stop brings the caption back at once, while the worker may
    // still be running. The caption is passed as a bare pointer, so its text must end in a null
    // character.
    bool Idle() const {
        return !core::WorkerRunning() &&
               form->Button1->text() == QString::fromUtf8(core::kCountCaption.data());
    }
    void WaitUntilIdle() {
        // A failed ASSERT leaves only this helper, not the test that called it, which goes on with
        // its own checks.
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Idle(); }));
    }
    // Needs an idle window, because the same button stops a run in progress, and the limited mode
    // selected, which is how the window opens.
    void CountTo(QRadioButton* method, const QString& limit) {
        Click(method);
        TypeLimit(limit);
        Click(form->Button1);
        WaitUntilIdle();
    }
    // The last prime found and the number of primes: a run to 100 gives "97 / 25".
    QString Labels() const { return form->Label3->text() + " / " + form->Label5->text(); }

    QTemporaryDir config;
    test::RefusingPort siteDown;
    std::unique_ptr<platform::QtDispatcher> dispatcher = std::make_unique<platform::QtDispatcher>();
    std::unique_ptr<TAppForm> form;
    std::vector<platform::MessageBoxRequest> messages;
    std::vector<platform::SaveDialogRequest> saveRequests;
    // What the save dialog answers; empty, as at the start of each test, it stands for a cancelled
    // dialog.
    std::optional<QString> saveAnswer;
    int beeps = 0;
    test::UrlRecorder urls;
    fs::path folder;
};

TEST_F(AppFormTest, OpensWithTheProductIdentityAndTheInitialState) {
    EXPECT_EQ(form->windowTitle(), "QUINDEL - Arvelon Tally");
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(form->RadioButtonFast->isChecked());
    EXPECT_TRUE(form->RadioButton2->isChecked());
    EXPECT_TRUE(form->CheckBox1->isChecked());
    EXPECT_EQ(form->SpinEdit1->text(), "100000");
    EXPECT_FALSE(form->BitBtn3->isEnabled());
    EXPECT_FALSE(form->UpdateNotifications1->isVisible());
    EXPECT_EQ(form->centralWidget()->size(), QSize(306, 343));
    EXPECT_EQ(form->Button1->geometry(), QRect(8, 144, 290, 45));
    EXPECT_EQ(form->SpinEdit1->geometry(), QRect(185, 22, 113, 22));
    EXPECT_EQ(form->minimumSize(), form->maximumSize()) << "the border is fixed";
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Labels(), "0 / 0");
    EXPECT_EQ(form->Label7->text(), "0 s");
}

TEST_F(AppFormTest, AnExecutableWithoutVersionInformationStillOpensAWorkingWindow) {
    form.reset();
    messages.clear();
    // These texts are not part of the form and outlast its reset. Uncleared, they could carry the
    // first window's values into the checks for empty ones below.
    for (QString* text : {&CompanyName, &ProductName, &AppTitle, &AppVersion}) {
        text->clear();
    }
    form = std::make_unique<TAppForm>(ARVELON_VERSIONLESS_EXECUTABLE);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "System Error.  Code: 61.\r\nNo data available");
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(messages[0].caption, QApplication::applicationDisplayName());
    EXPECT_TRUE(form->windowTitle().isEmpty());
    EXPECT_TRUE(AppTitle.isEmpty());
    EXPECT_TRUE(ProductName.isEmpty());
    CountTo(form->RadioButtonFast, "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

TEST_F(AppFormTest, EveryMethodCountsToTheKnownResults) {
    // Members are named by pointer, so the table needs no form. The limit itself is counted: 2
    // gives "2 / 1" and 3 gives "3 / 2". All rows run on one window, so a small result after a
    // large one, such as "2 / 1" after "99991 / 9592", also shows that each run starts afresh.
    const struct {
        QRadioButton* TAppForm::*method;
        const char* limit;
        const char* labels;
    } cases[] = {
        {&TAppForm::RadioButtonSlow, "10", "7 / 4"},
        {&TAppForm::RadioButtonFast, "10", "7 / 4"},
        {&TAppForm::RadioButtonFastest, "10", "7 / 4"},
        {&TAppForm::RadioButtonSlow, "100", "97 / 25"},
        {&TAppForm::RadioButtonFast, "100", "97 / 25"},
        {&TAppForm::RadioButtonFastest, "100", "97 / 25"},
        {&TAppForm::RadioButtonSlow, "100000", "99991 / 9592"},
        {&TAppForm::RadioButtonFast, "100000", "99991 / 9592"},
        {&TAppForm::RadioButtonFastest, "100000", "99991 / 9592"},
        {&TAppForm::RadioButtonFast, "2", "2 / 1"},
        {&TAppForm::RadioButtonFast, "3", "3 / 2"},
        {&TAppForm::RadioButtonSlow, "1", "0 / 0"},
        {&TAppForm::RadioButtonSlow, "", "0 / 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        // std::unique_ptr has no ->* operator, hence the plain pointer.
        CountTo(form.get()->*c.method, c.limit);
        EXPECT_EQ(Labels(), c.labels);
        EXPECT_TRUE(form->Label7->text().endsWith(" s"));
        EXPECT_TRUE(form->Button1->isEnabled());
    }
    // The last runs found no prime, so saving stays available even after an empty result.
    EXPECT_TRUE(form->BitBtn3->isEnabled());
}

TEST_F(AppFormTest, EnterInTheLimitFieldStartsAndStopsAndKeepsTheTypedText) {
    Click(form->RadioButton1);  // Infinite
    form->SpinEdit1->setFocus();
    QTest::keyClick(Field(), Qt::Key_Return);
    EXPECT_EQ(form->Button1->text(), "&STOP");
    // Waits for real progress, so that the next key stops a run under way. A label that is not a
    // number converts to 0 and keeps the wait going.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return form->Label5->text().toInt() > 100; }));
    // Key_Enter is the keypad's key, unlike Key_Return above; with Shift held it must still stop
    // the run.
    QTest::keyClick(Field(), Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    // The caption is back already, but the next run must not start before the worker has ended.
    WaitUntilIdle();

    // A text the field's own range would not allow is read as typed when Enter confirms it.
    Click(form->RadioButton2);
    // Hexadecimal for 31, which is itself the 11th prime, hence "31 / 11". The field must keep the
    // typed form and not rewrite it as 31.
    TypeLimit("0x1F");
    QTest::keyClick(Field(), Qt::Key_Return);
    WaitUntilIdle();
    EXPECT_EQ(Labels(), "31 / 11");
    EXPECT_EQ(form->SpinEdit1->text(), "0x1F");
    EXPECT_EQ(form->SpinEdit1Value(), 31u);
}

TEST_F(AppFormTest, FastestShowsLoadingUntilTheResultsArrive) {
    Click(form->RadioButtonFastest);
    TypeLimit("100000");
    Click(form->Button1);
    // Read straight after the click, before the test turns the event loop again; the wait below is
    // what lets the results in.
    EXPECT_EQ(form->Label3->text(), "Loading...");
    EXPECT_EQ(form->Label5->text(), "Loading...");
    EXPECT_EQ(form->Label7->text(), "Loading...");
    WaitUntilIdle();
    EXPECT_EQ(Labels(), "99991 / 9592");
}

TEST_F(AppFormTest, ClosingDuringARunClosesAtOnceAndNothingIsShownAfterwards) {
    Click(form->RadioButtonSlow);
    Click(form->RadioButton1);
    Click(form->Button1);
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return form->Label5->text().toInt() > 10; }));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(core::StopRequested.load());
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    // What the program does once its loop has ended: no step may reach the window any more.
    dispatcher->Close();
    // Taken once the dispatcher is closed. The worker then runs to its end and the pending events
    // are processed, so a late step that still reached the labels would show as a difference.
    // TearDown closes the same dispatcher again, so closing twice must be allowed.
    const QString shown = Labels();
    EXPECT_TRUE(platform::TThread::WaitForAll(10s));
    QApplication::processEvents();
    EXPECT_EQ(Labels(), shown);
}

// What the program does once its loop has ended, timed: the worker is told to stop, no step may
// reach the window any more, and the worker is gone well within 200 ms.
TEST_F(AppFormTest, ASlowRunEndsPromptlyWhenTheProgramEnds) {
    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "Exit" : "close");
        // Each pass needs its own window, as the pass before destroyed its form. In the first pass
        // the window from SetUp goes only after the new one is built.
        form = std::make_unique<TAppForm>();
        form->show();
        Click(form->RadioButtonSlow);
        Click(form->RadioButton1);
        Click(form->Button1);
        test::ProcessEventsFor(300);
        if (byExit) {
            // Queued so that it fires inside exec() below; triggered before the loop runs, Exit
            // would have no loop to end.
            QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
            QApplication::exec();
        } else {
            form->close();
        }
        QElapsedTimer ending;
        ending.start();
        // Set here for both ways of ending, because Exit, unlike closing the window, leaves the
        // flag false.
        core::StopRequested.store(true);
        dispatcher->Close();
        form.reset();
        EXPECT_TRUE(platform::TThread::WaitForAll(std::chrono::milliseconds(200)));
        // The wait has its own limit of 200 ms; this one also counts closing the dispatcher and
        // destroying the form.
        EXPECT_LT(ending.elapsed(), 200);
        // The old dispatcher is closed for good, so the next pass, and TearDown after the last
        // one, get a new one.
        dispatcher = std::make_unique<platform::QtDispatcher>();
        platform::InstallDispatcher(dispatcher.get());
    }
}

TEST_F(AppFormTest, ExitDuringARunEndsTheLoopWithoutTheCloseStep) {
    Click(form->RadioButton1);
    Click(form->Button1);
    QTimer::singleShot(50, form.get(), [this] { form->Exit1->trigger(); });
    QApplication::exec();  // returns once Exit ends the loop
    EXPECT_EQ(form->Button1->text(), "&STOP") << "Exit does not ask the window";
    // TearDown leaves the flag true, so after an earlier test in the same process this also shows
    // that starting a run clears it. The worker is still counting here, and TearDown stops it.
    EXPECT_FALSE(core::StopRequested.load());
}

TEST_F(AppFormTest, SaveWritesTheKeptListAndReportsFailures) {
    const fs::path path = folder / "primes.txt";
    // Longer than what replaces it, so leftover bytes would show if the save did not cut the file:
    // the new content is 3 bytes of mark and 4 lines of 3 bytes, 15 in all. The temporary stream
    // closes at the end of this statement.
    std::ofstream(path) << std::string(5000, '9');  // an older, longer file
    CountTo(form->RadioButtonFast, "10");
    ASSERT_TRUE(form->BitBtn3->isEnabled());

    saveAnswer = QString::fromStdString(path.string());
    Click(form->BitBtn3);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].defaultSuffix, "txt");
    EXPECT_EQ(saveRequests[0].filter, "Text File (*.txt)");
    EXPECT_TRUE(saveRequests[0].confirmOverwrite);
    // The mark is a literal of its own because a hexadecimal escape takes in every hex digit that
    // follows: joined to the text, \xBF and the digit 2 would become one escape.
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");

    // A run without the list empties it; the command stays available and writes the mark alone.
    form->CheckBox1->setChecked(false);
    CountTo(form->RadioButtonFast, "100");
    EXPECT_TRUE(form->BitBtn3->isEnabled());
    form->SavetoFile1->trigger();
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");

    saveAnswer = std::nullopt;  // cancelled: nothing written
    // With the file gone, its absence after the click proves that nothing was written.
    fs::remove(path);
    Click(form->BitBtn3);
    EXPECT_FALSE(fs::exists(path));

    saveAnswer = QString::fromStdString((folder / "no-such-folder" / "p.txt").string());
    Click(form->BitBtn3);
    // One message in the whole test, so the two saves and the cancelled one before it raised none.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Cannot create file \"" +
                                            QString::fromStdString(folder.string())));
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(messages[0].caption, QApplication::applicationDisplayName());
    EXPECT_TRUE(form->isVisible());
}

TEST_F(AppFormTest, ALongSaveShowsItsProgressAndCanBeCancelled) {
    // A real run first, because it is what enables the save button.
    CountTo(form->RadioButtonFast, "10");
    // Fills the list to four million entries so that the save takes long enough. The values are
    // plain odd numbers, 15 among them, since only the amount matters. The window is idle, so no
    // worker touches the list meanwhile.
    for (std::uint64_t prime = 11; core::PrimeList.size() < 4'000'000; prime += 2) {
        core::PrimeList.push_back(prime);
    }
    const fs::path path = folder / "long.txt";
    std::ofstream(path) << "the older list";
    saveAnswer = QString::fromStdString(path.string());
    bool progressShown = false;
    // Set before the click, because the save keeps control until it ends and the timer has to fire
    // while it runs. A save finished within 900 ms would leave no dialog to find, and the test
    // would fail on progressShown.
    QTimer::singleShot(900, form.get(), [&] {
        if (auto* progress = form->findChild<QProgressDialog*>()) {
            progressShown = progress->isVisible();
            progress->cancel();
        }
    });
    Click(form->BitBtn3);
    EXPECT_TRUE(progressShown);
    // A cancelled save must leave the target as it was, and the single folder entry checked next
    // means that no partial file stays beside it.
    EXPECT_EQ(ReadBytes(path), "the older list");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppFormTest, SaveFromTheMenuBeepsWhileThereIsNothingToSave) {
    // QAction::trigger() does nothing on a disabled action, so the beep also shows that the menu
    // command stays enabled while the button is not.
    form->SavetoFile1->trigger();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(saveRequests.empty());
}

TEST_F(AppFormTest, UpdateNotificationsAppearOnceTheCheckHasFinished) {
    const struct {
        int showUpdate;
        bool newVersion;
        bool checked;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
    // Any ShowUpdate but 0 in the table gives a checked item, 2 as well as 1, and a notice is
    // created only when a new version is available.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showUpdate);
        form = std::make_unique<TAppForm>();
        // The test plays the check's part by setting its flags and calling the timer step by hand.
        // The finished flag must be cleared in each pass, or the first step would see the end of
        // the pass before.
        CheckStarted = true;
        services::CheckerFinished = false;
        form->TimerCheckerTimer();
        EXPECT_FALSE(form->UpdateNotifications1->isVisible());
        EXPECT_TRUE(form->TimerChecker->isActive());

        services::ShowUpdate = c.showUpdate;
        services::NewVersionAvailable = c.newVersion;
        // Stored last and with release order, so a reader that loads the flag with acquire order
        // also sees the two results written above it.
        services::CheckerFinished.store(true, std::memory_order_release);
        form->TimerCheckerTimer();
        EXPECT_FALSE(form->TimerChecker->isActive());
        EXPECT_TRUE(form->UpdateNotifications1->isVisible());
        EXPECT_TRUE(form->UpdateNotifications1->isEnabled());
        EXPECT_EQ(form->UpdateNotifications1->isChecked(), c.checked);
        EXPECT_EQ(form->NewVer != nullptr, c.newVersion);
        services::TNewVer* notice = form->NewVer;
        form->TimerCheckerTimer();
        EXPECT_EQ(form->NewVer, notice) << "one notice per run";
    }
}

TEST_F(AppFormTest, TheNotificationSwitchStoresZeroThenOne) {
    services::OpenSettingsStore("SWITCH");
    CheckStarted = true;
    services::ShowUpdate = 1;
    services::NewVersionAvailable = false;
    services::CheckerFinished.store(true, std::memory_order_release);
    // This step makes the switch visible and checks it, as ShowUpdate is 1, so the first trigger
    // below turns it off and the second on again.
    form->TimerCheckerTimer();
    form->UpdateNotifications1->trigger();
    EXPECT_FALSE(form->UpdateNotifications1->isChecked());
    EXPECT_EQ(services::SettingsStore->ReadString("ShowUpdate"), "0");
    form->UpdateNotifications1->trigger();
    EXPECT_TRUE(form->UpdateNotifications1->isChecked());
    EXPECT_EQ(services::SettingsStore->ReadString("ShowUpdate"), "1");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppFormTest, OnlineHelpOpensTheProductsHelpPage) {
    QApplication::setActiveWindow(form.get());
    // The F1 shortcut reaches the window only while it is active, so the key must wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1);
    const QString site = "http://" + SiteHost();
    EXPECT_EQ(urls.opened[0].toString(), site + "/help/arvelon-tally/");
    EXPECT_EQ(HelpAddress("Big Prime Tool"), site + "/help/big-prime-tool/");
    // Spaces become hyphens and only ASCII letters are lowered: B turns into b while Ä stays as it
    // is, which a full Unicode lowering would change.
    EXPECT_EQ(HelpAddress("ÄB C"), site + "/help/Äb-c/");
}

}  // namespace
}  // namespace arvelon::app
