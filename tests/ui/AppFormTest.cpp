// The main window driven by clicks and keys, with real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "EventWaits.h"
#include "RefusingPort.h"
#include "UrlRecorder.h"
#include "core/CountingRun.h"
#include "identity/SiteHost.h"
#include "online/Md5Hex.h"
#include "online/SettingsStore.h"
#include "online/UpdateCheck.h"
#include "platformwidgets/Dialogs.h"
#include "platformqt/ExitSignals.h"
#include "platformqt/QtDispatcher.h"
#include "platformwidgets/SpinEdit.h"
#include "platform/WorkerThread.h"
#include "ui/AppForm.h"
#include "ui/NewVer.h"

namespace arvelon::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Binary mode keeps the byte order mark and the "\r\n" line ends exactly as they lie on disk, so
// tests can compare whole files byte for byte. A file that cannot be opened gives an empty string,
// because the stream iterator then equals the end iterator at once.
std::string ReadBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Fixture that puts recorders where the program would open dialogs, beep or launch a browser, so
// that no modal window can block a test. The tests read what was recorded in `messages`,
// `questions`, `saveRequests`, `beeps` and `urls`.
class AppFormTest : public ::testing::Test {
  protected:
    // The order matters: the settings folder, the dispatcher and the handlers must be in place
    // before the form is built, since its constructor can already report an error through the
    // message box handler.
    void SetUp() override {
        // The start-up check of a long test talks to nobody and keeps its settings here.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        platform::InstallDispatcher(dispatcher.get());
        platform::SetMessageBoxHandler(
            [this](const platform::MessageBoxRequest& request) { messages.push_back(request); });
        platform::SetBeepHandler([this] { ++beeps; });
        // The answer is read when the dialog is asked for, so a test sets `saveAnswer` before it
        // clicks; left empty, it stands for a cancelled dialog.
        platform::SetSaveDialogHandler([this](const platform::SaveDialogRequest& request) {
            saveRequests.push_back(request);
            return saveAnswer;
        });
        platform::SetQuestionHandler([this](const platform::QuestionRequest& request) {
            questions.push_back(request);
            return true;
        });
        form = std::make_unique<TAppForm>(SiteDown());
        ShowActive();
        // The process id keeps test processes that run side by side out of each other's files.
        // TearDown removes the folder, so each test starts with an empty one.
        folder = fs::temp_directory_path() / ("arvelon-form-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }

    // Takes the fixture down in the order the program needs: ask the worker to stop, close the
    // dispatcher so that no queued step reaches the window, destroy the form, and only then wait
    // for the threads. The handlers go last because they capture `this`.
    void TearDown() override {
        // A test may end with no form, as the one that times the end of a slow run does.
        if (form != nullptr) {
            form->Run().StopRequested.store(true);
        }
        dispatcher->Close();
        form.reset();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
        platform::InstallDispatcher(nullptr);
        platform::SetMessageBoxHandler(nullptr);
        platform::SetBeepHandler(nullptr);
        platform::SetSaveDialogHandler(nullptr);
        platform::SetQuestionHandler(nullptr);
        fs::remove_all(folder);
    }

    // Focus, and with it every key and focus change, reaches only the active window.
    void ShowActive() {
        form->show();
        QApplication::setActiveWindow(form.get());
        // A failed ASSERT leaves only this helper, not the test that called it; the test goes on
        // and is marked as failed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    QLineEdit* Field() const { return form->SpinEdit1->findChild<QLineEdit*>(); }
    // Types `text` into the limit field in place of what it held, as a user does.
    void TypeLimit(const QString& text) {
        // Backspace after selecting everything is what empties the field. Typing an empty `text`
        // sends no key at all, so without it the old limit would stay.
        form->SpinEdit1->setFocus();
        Field()->selectAll();
        QTest::keyClick(Field(), Qt::Key_Backspace);
        QTest::keyClicks(Field(), text);
    }
    // A key as the window system delivers it: to the focused control, shortcuts first.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The key goes to the window handle and not to a widget, so Qt itself picks the receiver.
        // A test that uses this must have put the focus where it wants the key.
        QTest::keyClick(form->windowHandle(), key, modifiers);
    }
    // A mnemonic presses its button after a short animation.
    void WaitForTheButtonToComeUp() {
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return !form->Button1->isDown(); }));
    }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Both conditions are needed. After a stop the caption is back at once while the worker may
    // still be running, so the caption alone would report idle too early.
    bool Idle() const {
        return !form->Run().WorkerRunning() &&
               form->Button1->text() == QString::fromUtf8(core::kCountCaption.data());
    }
    void WaitUntilIdle() {
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Idle(); }));
    }
    // Expects an idle form: during a run the same click on `Button1` would stop that run instead
    // of starting a new one.
    void CountTo(QRadioButton* method, const QString& limit) {
        Click(method);
        TypeLimit(limit);
        Click(form->Button1);
        WaitUntilIdle();
    }
    QString Labels() const { return form->Label3->text() + " / " + form->Label5->text(); }

    QTemporaryDir config;
    // The maker's site of these tests, where nobody answers.
    identity::Site SiteDown() const {
        return {"127.0.0.1:" + QString::number(siteDown.Port()), {}};
    }
    test::RefusingPort siteDown;
    // Held by pointer because a closed dispatcher is not used again: the test that ends the
    // program twice puts a fresh one in its place.
    std::unique_ptr<platform::QtDispatcher> dispatcher = std::make_unique<platform::QtDispatcher>();
    std::unique_ptr<TAppForm> form;
    std::vector<platform::MessageBoxRequest> messages;
    std::vector<platform::SaveDialogRequest> saveRequests;
    std::optional<QString> saveAnswer;
    std::vector<platform::QuestionRequest> questions;  // answered Yes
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
    // Nothing has been counted yet, so there is no list to save.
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
    // The form from SetUp is dropped first and its messages are cleared, so that the single
    // message expected below can come only from the second constructor.
    form.reset();
    messages.clear();
    form = std::make_unique<TAppForm>(SiteDown(), ARVELON_VERSIONLESS_EXECUTABLE);
    ASSERT_EQ(messages.size(), 1u);
    // 61 is ENODATA on Linux, and "No data available" is the system's own text for it.
    EXPECT_EQ(messages[0].text, "System Error.  Code: 61.\r\nNo data available");
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    // The caption is fixed text and does not come from the identity, which is empty here.
    EXPECT_EQ(messages[0].caption, "Arvelon Tally");
    EXPECT_TRUE(form->windowTitle().isEmpty());
    EXPECT_TRUE(form->ProductIdentity().AppTitle.isEmpty());
    EXPECT_TRUE(form->ProductIdentity().ProductName.isEmpty());
    CountTo(form->RadioButtonFast, "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

TEST_F(AppFormTest, EveryMethodCountsToTheKnownResults) {
    const struct {
        // A pointer to member lets the table name a radio button without a form at hand; the loop
        // applies it to the current form.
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
    // Each label pair reads "largest prime / number of primes" up to and including the limit: up
    // to 10 there are 2, 3, 5 and 7, hence "7 / 4", and a limit of 2 gives "2 / 1". An empty field
    // counts as 0 and finds nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        CountTo(form.get()->*c.method, c.limit);
        EXPECT_EQ(Labels(), c.labels);
        // The time differs from run to run, so only its unit is checked.
        EXPECT_TRUE(form->Label7->text().endsWith(" s"));
        EXPECT_TRUE(form->Button1->isEnabled());
    }
    // The last two runs found no primes, yet saving stays available once a run has been made.
    EXPECT_TRUE(form->BitBtn3->isEnabled());
}

TEST_F(AppFormTest, EnterInTheLimitFieldStartsAndStopsAndKeepsTheTypedText) {
    Click(form->RadioButton1);  // Infinite
    form->SpinEdit1->setFocus();
    QTest::keyClick(Field(), Qt::Key_Return);
    EXPECT_EQ(form->Button1->text(), "&STOP");
    // More than 100 primes on the label prove that the worker is running and that its steps reach
    // the window before the stop is tried.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return form->Label5->text().toInt() > 100; }));
    // The keypad's Enter is a different key code from Return, and Shift is held as well; the field
    // has to accept both forms.
    QTest::keyClick(Field(), Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    WaitUntilIdle();

    // A text the field's own range would not allow is read as typed when Enter confirms it.
    Click(form->RadioButton2);
    TypeLimit("0x1F");
    QTest::keyClick(Field(), Qt::Key_Return);
    WaitUntilIdle();
    // 0x1F is 31, itself a prime and the eleventh one, so the limit is included in the count.
    EXPECT_EQ(Labels(), "31 / 11");
    EXPECT_EQ(form->SpinEdit1->text(), "0x1F");
    EXPECT_EQ(form->SpinEdit1Value(), 31u);
}

TEST_F(AppFormTest, TheLimitIsReadAsTypedWhicheverWayTheButtonIsPressed) {
    // The texts cover how the limit is parsed: "$40" is hexadecimal 64, whose largest prime below
    // is 61, the 18th. Leading spaces and a plus sign are accepted, while a trailing space, a
    // negative number or an empty text finds no primes.
    const struct {
        const char* text;
        const char* labels;
    } limits[] = {
        {"", "0 / 0"},   {"0x1F", "31 / 11"},  {"$40", "61 / 18"},
        {"-5", "0 / 0"}, {"  +97", "97 / 25"}, {"100 ", "0 / 0"},
    };
    QWidget otherWindow;
    // The ways differ in what happens to the field before the press. Tab takes the focus out of
    // it, Alt+C leaves the focus there, and the other window makes the whole form inactive; each
    // could tempt a spin box to rewrite its text.
    const struct {
        const char* name;
        std::function<void()> press;
    } presses[] = {
        {"click", [this] { Click(form->Button1); }},
        {"Tab and Space",
         [this] {
             PressKey(Qt::Key_Tab);
             // An ASSERT in a lambda leaves only the lambda, so the checks in the loop below still
             // run after a failure here.
             ASSERT_EQ(QApplication::focusWidget(), form->Button1);
             PressKey(Qt::Key_Space);
         }},
        {"Alt+C",
         [this] {
             PressKey(Qt::Key_C, Qt::AltModifier);
             WaitForTheButtonToComeUp();
         }},
        {"click after another window was active",
         [&] {
             otherWindow.show();
             QApplication::setActiveWindow(&otherWindow);
             ASSERT_TRUE(QTest::qWaitForWindowActive(&otherWindow));
             // The other window is hidden before the form is activated again, so that it cannot
             // keep or take back the activation.
             otherWindow.hide();
             ShowActive();
             Click(form->Button1);
         }},
    };
    // Runs all 24 combinations, four ways of pressing with six texts each.
    for (const auto& press : presses) {
        for (const auto& limit : limits) {
            SCOPED_TRACE(std::string(press.name) + ": \"" + limit.text + "\"");
            Click(form->RadioButtonFast);
            TypeLimit(limit.text);
            // Checked before the press too, so that a change made while typing is told apart from
            // one made by the press.
            ASSERT_EQ(form->SpinEdit1->text(), limit.text);
            press.press();
            WaitUntilIdle();
            EXPECT_EQ(Labels(), limit.labels);
            EXPECT_EQ(form->SpinEdit1->text(), limit.text);
        }
    }

    // Above the arrows' range the text still counts as typed: the run goes on until stopped.
    TypeLimit("2147483648");
    // 2147483648 is one more than the largest signed 32-bit integer, where the arrows end. If the
    // text were cut to the range, the field would show 2147483647 afterwards.
    Click(form->Button1);
    EXPECT_EQ(form->Button1->text(), "&STOP");
    EXPECT_EQ(form->SpinEdit1->text(), "2147483648");
    Click(form->Button1);
    WaitUntilIdle();
}

TEST_F(AppFormTest, TheLimitFieldShowsAndReadsAsciiDigitsInEveryLocale) {
    // A default-constructed QLocale is a copy of the current default. The default belongs to the
    // whole process, so it is put back at the end to keep later tests unaffected.
    const QLocale previous;
    for (const auto language :
         {QLocale::Arabic, QLocale::Persian, QLocale::Bengali, QLocale::Hindi}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        // The form is built after the default has changed, because widgets take up their locale
        // when they are created.
        form = std::make_unique<TAppForm>(SiteDown());
        ShowActive();
        EXPECT_EQ(form->SpinEdit1->text(), "100000");
        EXPECT_EQ(form->SpinEdit1Value(), 100000u);
        form->SpinEdit1->setFocus();
        // A step makes the field write its own text, which is where local digits could slip in;
        // the start value alone would not show that.
        PressKey(Qt::Key_Up);
        EXPECT_EQ(form->SpinEdit1->text(), "100001");
    }
    QLocale::setDefault(previous);
}

// A step starts from the number the text stands for and writes the result in plain decimal: "0x1F"
// is 31 and becomes "32", and an empty field counts as 0. At either end the value stays put, and
// 99999999999 is first brought down to 2147483647, so that one step down gives 2147483646.
TEST_F(AppFormTest, TheArrowsStepTheTypedNumberWithinTheRange) {
    const struct {
        const char* text;
        Qt::Key key;
        const char* stepped;
    } cases[] = {
        {"0x1F", Qt::Key_Up, "32"},
        {"  +97", Qt::Key_Down, "96"},
        {"", Qt::Key_Up, "1"},
        {"0", Qt::Key_Down, "0"},
        {"2147483647", Qt::Key_Up, "2147483647"},
        {"99999999999", Qt::Key_Down, "2147483646"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TypeLimit(c.text);
        PressKey(c.key);
        EXPECT_EQ(form->SpinEdit1->text(), c.stepped);
    }
}

TEST_F(AppFormTest, TheFocusStaysWhereTheUserLeftItWhenARunStartsStopsAndEnds) {
    Click(form->RadioButton1);  // Infinite
    form->Button1->setFocus();
    PressKey(Qt::Key_Space);
    EXPECT_EQ(form->Button1->text(), "&STOP");
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return form->Label5->text().toInt() > 100; }));
    PressKey(Qt::Key_Space);
    // Checked before the worker has ended: if stopping moved the focus on to the check box, the
    // user's next Space would switch the list off instead of starting a run.
    EXPECT_NE(QApplication::focusWidget(), form->CheckBox1);
    WaitUntilIdle();
    EXPECT_EQ(QApplication::focusWidget(), form->Button1);
    PressKey(Qt::Key_Space);
    EXPECT_EQ(form->Button1->text(), "&STOP") << "the next Space starts another run";
    // None of the Space presses so far may have landed on the check box.
    EXPECT_TRUE(form->CheckBox1->isChecked());
    PressKey(Qt::Key_Space);
    WaitUntilIdle();

    // The save button goes off when a run starts; its focus goes to the count button, so that
    // the next Enter stops the run instead of reaching the next control in the tab order.
    ASSERT_TRUE(form->BitBtn3->isEnabled());
    form->BitBtn3->setFocus();
    // The mnemonic starts a run without moving the focus itself, so the save button still has it
    // at the moment it is disabled.
    PressKey(Qt::Key_C, Qt::AltModifier);
    WaitForTheButtonToComeUp();
    EXPECT_EQ(form->Button1->text(), "&STOP");
    ASSERT_EQ(QApplication::focusWidget(), form->Button1);
    PressKey(Qt::Key_Return);
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    WaitUntilIdle();
}

TEST_F(AppFormTest, AssistiveTechnologyReadsEachResultWithItsCaption) {
    CountTo(form->RadioButtonFast, "100");
    const struct {
        QLabel* result;
        QLabel* caption;
        QString text;
    } cases[] = {{form->Label3, form->Label2, "97"},
                 {form->Label5, form->Label4, "25"},
                 {form->Label7, form->Label6, form->Label7->text()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption->text().toStdString());
        // Asks through Qt's accessibility layer, as a screen reader would, and not through the
        // labels' own properties.
        QAccessibleInterface* result = QAccessible::queryAccessibleInterface(c.result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(QAccessible::Name), c.text);
        const auto labels = result->relations(QAccessible::Label);
        // Exactly one caption may be tied to a result; with none, a reader would announce a bare
        // number such as "97".
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), c.caption->text());
    }
}

TEST_F(AppFormTest, FastestShowsLoadingUntilTheResultsArrive) {
    Click(form->RadioButtonFastest);
    TypeLimit("100000");
    Click(form->Button1);
    // No wait stands between the click and these reads, so the click itself has to set the text.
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
    // Closing is to be tested in the middle of a run, so some results must have arrived first.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return form->Label5->text().toInt() > 10; }));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->Run().StopRequested.load());
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    // What the program does once its loop has ended: no step may reach the window any more.
    dispatcher->Close();
    // The labels are noted once the dispatcher is closed. The worker is then waited for before
    // events are processed, so any step it still tried to post would have its chance to change
    // them.
    const QString shown = Labels();
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    QApplication::processEvents();
    EXPECT_EQ(Labels(), shown);
}

// What the program does once its loop has ended, timed: the worker is told to stop, no step may
// reach the window any more, and the worker is gone well within 200 ms.
TEST_F(AppFormTest, ASlowRunEndsPromptlyWhenTheProgramEnds) {
    // Both ways out are timed, because closing the window asks the run to stop while Exit only
    // ends the event loop.
    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "Exit" : "close");
        form = std::make_unique<TAppForm>(SiteDown());
        form->show();
        Click(form->RadioButtonSlow);
        Click(form->RadioButton1);
        Click(form->Button1);
        // Gives the slow method time to be deep in its work when the end comes.
        test::ProcessEventsFor(300);
        if (byExit) {
            // The trigger has to wait for the loop: quitting before `exec` has started would have
            // no effect, and `exec` would not return.
            QTimer::singleShot(0, form.get(), [this] { form->Exit1->trigger(); });
            QApplication::exec();
        } else {
            form->close();
        }
        QElapsedTimer ending;
        ending.start();
        // Set here for both ways, since after Exit nothing has asked the worker to stop yet.
        form->Run().StopRequested.store(true);
        dispatcher->Close();
        form.reset();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(200)));
        EXPECT_LT(ending.elapsed(), 200);
        // The next turn needs an open dispatcher, and TearDown calls `Close` on whatever is held
        // here.
        dispatcher = std::make_unique<platform::QtDispatcher>();
        platform::InstallDispatcher(dispatcher.get());
    }
}

TEST_F(AppFormTest, ExitDuringARunEndsTheLoopWithoutTheCloseStep) {
    Click(form->RadioButton1);
    Click(form->Button1);
    // A delay of 50 ms lets the loop turn a few times with the run under way before Exit comes.
    QTimer::singleShot(50, form.get(), [this] { form->Exit1->trigger(); });
    QApplication::exec();  // returns once Exit ends the loop
    EXPECT_EQ(form->Button1->text(), "&STOP") << "Exit does not ask the window";
    // The run is still going at this point; TearDown stops it.
    EXPECT_FALSE(form->Run().StopRequested.load());
}

TEST_F(AppFormTest, SaveWritesTheKeptListAndReportsFailures) {
    const fs::path path = folder / "primes.txt";
    // The new list is only 15 bytes long, three for the mark and three for each of four primes, so
    // any rest of the 5000 old bytes would show up in the comparison.
    std::ofstream(path) << std::string(5000, '9');  // an older, longer file
    CountTo(form->RadioButtonFast, "10");
    ASSERT_TRUE(form->BitBtn3->isEnabled());

    saveAnswer = QString::fromStdString(path.string());
    Click(form->BitBtn3);
    ASSERT_EQ(saveRequests.size(), 1u);
    EXPECT_EQ(saveRequests[0].defaultSuffix, "txt");
    EXPECT_EQ(saveRequests[0].filter, "Text File (*.txt)");
    EXPECT_TRUE(saveRequests[0].confirmOverwrite);
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");

    // A run without the list empties it; the command stays available and writes the mark alone.
    form->CheckBox1->setChecked(false);
    CountTo(form->RadioButtonFast, "100");
    EXPECT_TRUE(form->BitBtn3->isEnabled());
    // Saves through the menu command this time, which must give the same result as the button.
    form->SavetoFile1->trigger();
    EXPECT_EQ(ReadBytes(path), "\xEF\xBB\xBF");

    saveAnswer = std::nullopt;  // cancelled: nothing written
    fs::remove(path);
    Click(form->BitBtn3);
    EXPECT_FALSE(fs::exists(path));

    // The parent folder does not exist, so creating the file has to fail.
    saveAnswer = QString::fromStdString((folder / "no-such-folder" / "p.txt").string());
    Click(form->BitBtn3);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith("Cannot create file \"" +
                                            QString::fromStdString(folder.string())));
    EXPECT_EQ(messages[0].icon, platform::MessageIcon::Error);
    EXPECT_EQ(messages[0].caption, "Arvelon Tally");
    EXPECT_TRUE(form->isVisible());
}

TEST_F(AppFormTest, ALongSaveShowsItsProgressAndCanBeCancelled) {
    CountTo(form->RadioButtonFast, "10");
    // Pads the list with odd numbers until it holds four million entries; they need not be prime,
    // since only the amount to write matters. The list may be changed from here because CountTo
    // has waited for the worker to end.
    for (std::uint64_t prime = 11; form->Run().PrimeList.size() < 4'000'000; prime += 2) {
        form->Run().PrimeList.push_back(prime);
    }
    const fs::path path = folder / "long.txt";
    std::ofstream(path) << "the older list";
    saveAnswer = QString::fromStdString(path.string());
    // A busy desktop: every turn of the event loop inside the save's progress step takes 5 ms, so
    // that the save lasts long enough to show its progress however fast the disk is.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] { QThread::msleep(5); });
    // An interval of 0 makes the timer fire on every turn of the event loop.
    busy.start(0);
    bool progressShown = false;
    // Fires while the click below is still inside the save, so the lambda may refer to the test's
    // local variables. If no dialog exists by then, `progressShown` stays false and the test
    // fails.
    QTimer::singleShot(900, form.get(), [&] {
        if (auto* progress = form->findChild<QProgressDialog*>()) {
            progressShown = progress->isVisible();
            progress->cancel();
        }
    });
    Click(form->BitBtn3);
    EXPECT_TRUE(progressShown);
    EXPECT_EQ(ReadBytes(path), "the older list");
    // The folder holds just the older file, so the cancelled save has left no partial file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(messages.empty());
}

// A logout during a save ends the program as File > Exit does: the save is abandoned, the older
// file stays as it was, and no temporary file is left beside it.
TEST_F(AppFormTest, ATerminationSignalDuringASaveAbandonsItAndEndsTheProgram) {
    int exits = 0;
    // Lives until the end of the test, so the signal raised below reaches this handler instead of
    // killing the test process.
    const platform::ExitSignals exitSignals([&] {
        ++exits;
        form->Exit1Click();
    });
    CountTo(form->RadioButtonFast, "10");
    for (std::uint64_t prime = 11; form->Run().PrimeList.size() < 4'000'000; prime += 2) {
        form->Run().PrimeList.push_back(prime);
    }
    const fs::path path = folder / "long.txt";
    std::ofstream(path) << "the older list";
    saveAnswer = QString::fromStdString(path.string());
    // Timers run only inside the save's progress step, so the signal arrives mid-save.
    bool raisedDuringSave = false;
    QTimer::singleShot(0, form.get(), [&] {
        // Two entries, the older list and the temporary file beside it, prove that the signal
        // comes while the new list is being written.
        raisedDuringSave = fs::exists(path) && std::distance(fs::directory_iterator(folder),
                                                             fs::directory_iterator()) == 2;
        std::raise(SIGTERM);
    });
    // Returns only when the save has been abandoned, so all the checks below see the final state.
    Click(form->BitBtn3);
    EXPECT_TRUE(raisedDuringSave) << "the temporary file was not there";
    // One signal must lead to one exit, however often the save turns the event loop afterwards.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(ReadBytes(path), "the older list");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    EXPECT_TRUE(messages.empty()) << "an abandoned save is not reported as a failure";
}

TEST_F(AppFormTest, NothingStartsWhileASaveWritesTheList) {
    CountTo(form->RadioButtonFast, "10");
    for (std::uint64_t prime = 11; form->Run().PrimeList.size() < 300'000; prime += 2) {
        form->Run().PrimeList.push_back(prime);
    }
    // Built before the save from the same list, so a count that replaced or emptied the list
    // during the save would show as a difference.
    std::string expected = "\xEF\xBB\xBF";
    for (const std::uint64_t prime : form->Run().PrimeList) {
        expected += std::to_string(prime) + "\r\n";
    }
    const fs::path path = folder / "during.txt";
    saveAnswer = QString::fromStdString(path.string());
    // Runs from the save's first turn of the event loop, before its progress blocks any input.
    QTimer::singleShot(0, form.get(), [this] {
        // Four attempts, two to count and two to save; each has to be turned away while the list
        // is being read.
        Click(form->Button1);
        PressKey(Qt::Key_C, Qt::AltModifier);
        Click(form->BitBtn3);
        form->SavetoFile1->trigger();
    });
    Click(form->BitBtn3);
    // Alt+C may have left the button pressed down for its animation, which ends only when events
    // are processed again.
    WaitForTheButtonToComeUp();
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(saveRequests.size(), 1u) << "no second save";
    EXPECT_TRUE(Idle()) << "no count";
    EXPECT_EQ(form->Button1->text(), "&Count Prime Numbers");
    EXPECT_EQ(form->Run().PrimeList.size(), 300'000u);
    // Turned-away attempts answer with a beep. At least three of the four have to be heard.
    EXPECT_GE(beeps, 3);
}

// Drops to an unprivileged user that may start no thread at all, as on a system out of them.
bool ForbidNewThreads(rlimit& saved) {
    // Root is exempt from this limit on Linux, so it has to be given up first. The group goes
    // before the user, because without root the group could no longer be changed. This cannot be
    // undone within the process, so call it only in one that is about to end.
    if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
        return false;
    }
    ::getrlimit(RLIMIT_NPROC, &saved);
    // Only the soft limit drops to 0. The hard limit is kept, so that an unprivileged process may
    // raise the soft one back to `saved` later.
    const rlimit none{0, saved.rlim_max};
    return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}

TEST_F(AppFormTest, AThreadThatCannotStartIsReportedAndTheProgramGoesOn) {
    // In this style the test binary is started again for the child, which runs the fixture afresh.
    // The lost user rights and the limit stay in that child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto withoutThreads = [this] {
        // Keeps the start-up check from trying to start a thread of its own and adding a second
        // message before the first is examined.
        form->TimerChecker->stop();
        rlimit saved{};
        if (!ForbidNewThreads(saved)) {
            std::fputs("could not limit the threads\n", stderr);
            // Code 2 sets a failed preparation apart from a failed expectation, which ends with 1.
            std::_Exit(2);
        }
        Click(form->Button1);
        const bool reported = messages.size() == 1 && messages[0].caption == "Arvelon Tally" &&
                              messages[0].icon == platform::MessageIcon::Error;
        // A wait of 0 ms succeeds only if no worker is counted as running, so the failed start
        // must not leave one registered.
        const bool idle = Idle() && platform::WorkerThread::WaitForAll(0ms);
        // Lets the next timer tick start the update check, whose thread cannot start either and
        // must be reported as the second message.
        form->CheckStarted = false;
        form->TimerChecker->start(0);
        const bool checkReported =
            test::ProcessEventsUntil([this] { return messages.size() == 2; }, 5000);
        ::setrlimit(RLIMIT_NPROC, &saved);
        // With the limit restored, a full count shows that the earlier failure has left nothing
        // blocked.
        CountTo(form->RadioButtonFast, "100000");
        const bool countsAgain = Labels() == "99991 / 9592";
        std::fprintf(stderr, "reported %d idle %d check reported %d counts again %d\n", reported,
                     idle, checkReported, countsAgain);
        // Ends the child on the spot, without TearDown or static destructors. The line printed
        // before tells which of the four conditions failed.
        std::_Exit(reported && idle && checkReported && countsAgain ? 0 : 1);
    };
    EXPECT_EXIT(withoutThreads(), ::testing::ExitedWithCode(0), "");
}

TEST_F(AppFormTest, SaveFromTheMenuBeepsWhileThereIsNothingToSave) {
    // The menu command can be triggered even before the first run, unlike the save button, so it
    // has to refuse by itself.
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showUpdate);
        form = std::make_unique<TAppForm>(SiteDown());
        // Marks the check as begun, so that the tick does not start a real one and the test can
        // publish a result of its own choosing.
        form->CheckStarted = true;
        form->TimerCheckerTimer();
        EXPECT_FALSE(form->UpdateNotifications1->isVisible());
        // Without a published result the tick changes nothing and the timer keeps asking.
        EXPECT_TRUE(form->TimerChecker->isActive());

        online::CheckResult result;
        result.ShowUpdate = c.showUpdate;
        result.NewVersionAvailable = c.newVersion;
        form->UpdateCheck->Publish(result);
        form->TimerCheckerTimer();
        EXPECT_FALSE(form->TimerChecker->isActive());
        EXPECT_TRUE(form->UpdateNotifications1->isVisible());
        EXPECT_TRUE(form->UpdateNotifications1->isEnabled());
        // Any stored value other than 0 in the table shows the switch as on; 2 does so without a
        // new version.
        EXPECT_EQ(form->UpdateNotifications1->isChecked(), c.checked);
        EXPECT_EQ(form->NewVer != nullptr, c.newVersion);
        ui::TNewVer* notice = form->NewVer;
        // A further tick after the result has been handled must not create a second notice.
        form->TimerCheckerTimer();
        EXPECT_EQ(form->NewVer, notice) << "one notice per run";
    }
}

TEST_F(AppFormTest, TheNotificationSwitchStoresZeroThenOne) {
    const online::SettingsFile store(online::SettingsFilePath("SWITCH"));
    form->CheckStarted = true;
    online::CheckResult result;
    result.ShowUpdate = 1;
    // The result carries the settings file along, and the switch writes to that one, so the test
    // can read back the same file.
    result.Settings = store;
    form->UpdateCheck->Publish(result);
    form->TimerCheckerTimer();
    form->UpdateNotifications1->trigger();
    EXPECT_FALSE(form->UpdateNotifications1->isChecked());
    // Read straight after the click: the value is stored at once and not when the program ends.
    EXPECT_EQ(store.ReadString("ShowUpdate"), "0");
    form->UpdateNotifications1->trigger();
    EXPECT_TRUE(form->UpdateNotifications1->isChecked());
    EXPECT_EQ(store.ReadString("ShowUpdate"), "1");
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppFormTest, OnlineHelpOpensTheProductsHelpPage) {
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(form.get(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1);
    const QString host = SiteDown().Host;
    const QString site = "http://" + host;
    // The product name becomes a path by lower-casing it and turning spaces into hyphens: "Arvelon
    // Tally" gives "arvelon-tally".
    EXPECT_EQ(urls.opened[0].toString(), site + "/help/arvelon-tally/");
    EXPECT_EQ(HelpAddress(host, "Big Prime Tool"), site + "/help/big-prime-tool/");
    // Only ASCII letters are lower-cased: the B and C change, the Ä stays a capital.
    EXPECT_EQ(HelpAddress(host, "ÄB C"), site + "/help/Äb-c/");
}

TEST_F(AppFormTest, SavingUnderANameWithoutItsSuffixAsksBeforeReplacingTheFile) {
    const fs::path path = folder / "primes.txt";
    std::ofstream(path) << "the older list";
    CountTo(form->RadioButtonFast, "10");
    // The chosen name lacks the suffix and no file of that name exists; the clash arises only once
    // ".txt" has been added, so the form has to ask about it itself.
    saveAnswer = QString::fromStdString((folder / "primes").string());
    Click(form->BitBtn3);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].text, "primes.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");
    // The list must go to the completed name alone.
    EXPECT_FALSE(fs::exists(folder / "primes"));
}

// A check ended early by a damaged settings file still shows the switch as stored; a click
// stores it where the file can be written and reports the failure where it cannot.
TEST_F(AppFormTest, TheSwitchAfterACheckThatEndedEarly) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Must be the very file the form's own check will open, whose name is the MD5 of the
    // application title; otherwise the damage below would go unnoticed.
    const QString path = online::SettingsFilePath(online::Md5Hex(form->ProductIdentity().AppTitle));
    // The settings folder does not exist yet in the fresh temporary directory, and opening a file
    // for writing does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const struct {
        const char* name;
        std::function<void()> spoil;
        bool stored;
    } cases[] = {
        {"a count that is not text",
         [&] {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write("[Settings]\nHowMany=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\a)\n");
         },
         true},
        {"a folder in its place",
         [&] {
             // The file left by the first case has to go, as a folder cannot be made under a name
             // in use. For the same reason this case comes last: the first one could not open its
             // file where a folder stands.
             QFile::remove(path);
             QDir().mkpath(path);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        messages.clear();
        // Lets the first tick start a real check on the damaged settings; the second tick, after
        // the wait, takes up its result.
        form->CheckStarted = false;
        form->TimerCheckerTimer();
        ASSERT_TRUE(
            test::ProcessEventsUntil([this] { return form->UpdateCheck->CheckerFinished(); }));
        form->TimerCheckerTimer();
        ASSERT_TRUE(form->UpdateCheck->Result().CheckErrors.startsWith("SettingsError Error:"));
        EXPECT_TRUE(form->UpdateNotifications1->isVisible());
        EXPECT_TRUE(form->UpdateNotifications1->isChecked());

        form->UpdateNotifications1->trigger();
        // The switch turns off even where storing fails, and the user learns of the failure from
        // the message.
        EXPECT_FALSE(form->UpdateNotifications1->isChecked());
        EXPECT_EQ(messages.size(), c.stored ? 0u : 1u);
        if (c.stored) {
            // The default of -1 tells a missing entry from a stored 0.
            EXPECT_EQ(online::SettingsFile(path).ReadInteger("ShowUpdate", -1), 0);
        }
    }
}

}  // namespace
}  // namespace arvelon::ui
