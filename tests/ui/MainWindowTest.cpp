// The main window driven by clicks and keys, with real widgets on the offscreen platform.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "Child.h"
#include "DialogSeams.h"
#include "EventWaits.h"
#include "FileBytes.h"
#include "QtPath.h"
#include "RefusingPort.h"
#include "Sieve.h"
#include "TemporaryFolder.h"
#include "Unprivileged.h"
#include "UrlRecorder.h"
#include "core/CountingRun.h"
#include "core/LimitText.h"
#include "identity/SiteHost.h"
#include "online/Md5Hex.h"
#include "online/SettingsFile.h"
#include "online/UpdateCheck.h"
#include "platform/WorkerThread.h"
#include "platformqt/ExitSignals.h"
#include "platformqt/QtDispatcher.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/VerbatimSpinBox.h"
#include "ui/MainWindow.h"
#include "ui/UpdateNotice.h"

namespace arvelon::ui {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using test::ReadBytes;

// A window whose update check runs nowhere: the test publishes the check's result.
class HeldCheckWindow : public MainWindow {
  public:
    using MainWindow::MainWindow;

    std::shared_ptr<online::CheckOutcome> heldCheck;

  protected:
    void StartUpdateChecker(std::shared_ptr<online::CheckOutcome> outcome) override {
        heldCheck = std::move(outcome);
    }
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The start-up check of a long test talks to nobody and keeps its settings here.
        qputenv("XDG_CONFIG_HOME", config.Path().c_str());
        dialogs.questionAnswers = {true};
        mainWindow = std::make_unique<MainWindow>(SiteDown(), *dispatcher);
        ShowActive();
    }

    void TearDown() override {
        if (mainWindow != nullptr) {
            mainWindow->StopCount();
        }
        dispatcher->Close();
        mainWindow.reset();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    }

    // A new window whose update check has started and waits for the test's result.
    HeldCheckWindow& OpenWithHeldCheck() {
        auto window = std::make_unique<HeldCheckWindow>(SiteDown(), *dispatcher);
        HeldCheckWindow& held = *window;
        mainWindow = std::move(window);
        mainWindow->PollUpdateCheck();
        return held;
    }
    // Focus, and with it every key and focus change, reaches only the active window.
    void ShowActive() {
        mainWindow->show();
        QApplication::setActiveWindow(mainWindow.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    }
    // The window's controls, found by their object names.
    template <typename Control>
    Control* Child(const char* name) const {
        return test::Child<Control>(mainWindow.get(), name);
    }
    QRadioButton* SlowRadio() const { return Child<QRadioButton>("slowRadio"); }
    QRadioButton* FastRadio() const { return Child<QRadioButton>("fastRadio"); }
    QRadioButton* FastestRadio() const { return Child<QRadioButton>("fastestRadio"); }
    QRadioButton* InfiniteRadio() const { return Child<QRadioButton>("infiniteRadio"); }
    QRadioButton* UpToLimitRadio() const { return Child<QRadioButton>("upToLimitRadio"); }
    widgets::VerbatimSpinBox* LimitField() const {
        return Child<widgets::VerbatimSpinBox>("limitField");
    }
    QPushButton* CountButton() const { return Child<QPushButton>("countButton"); }
    QCheckBox* KeepListCheck() const { return Child<QCheckBox>("keepListCheck"); }
    QPushButton* SaveButton() const { return Child<QPushButton>("saveButton"); }
    QLabel* LastPrimeValue() const { return Child<QLabel>("lastPrimeValue"); }
    QLabel* PrimeCountValue() const { return Child<QLabel>("primeCountValue"); }
    QLabel* ElapsedValue() const { return Child<QLabel>("elapsedValue"); }
    QAction* SaveAction() const { return Child<QAction>("saveAction"); }
    QAction* ExitAction() const { return Child<QAction>("exitAction"); }
    QAction* UpdateNotificationsAction() const {
        return Child<QAction>("updateNotificationsAction");
    }
    QTimer* UpdateCheckTimer() const { return Child<QTimer>("updateCheckTimer"); }

    QLineEdit* Field() const { return LimitField()->findChild<QLineEdit*>(); }
    // Types `text` into the limit field in place of what it held, as a user does.
    void TypeLimit(const QString& text) {
        LimitField()->setFocus();
        Field()->selectAll();
        QTest::keyClick(Field(), Qt::Key_Backspace);
        QTest::keyClicks(Field(), text);
    }
    // A key as the window system delivers it: to the focused control, shortcuts first.
    void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(mainWindow->windowHandle(), key, modifiers);
    }
    // A mnemonic presses its button after a short animation.
    void WaitForTheButtonToComeUp() {
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return !CountButton()->isDown(); }));
    }
    void Click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The button offers a new count: no worker is left (while one finishes, it is disabled).
    bool Idle() const {
        return CountButton()->isEnabled() && CountButton()->text() == "&Count Prime Numbers";
    }
    void WaitUntilIdle() {
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Idle(); }));
    }
    void CountTo(QRadioButton* method, const QString& limit) {
        Click(method);
        TypeLimit(limit);
        Click(CountButton());
        WaitUntilIdle();
    }
    QString Labels() const { return LastPrimeValue()->text() + " / " + PrimeCountValue()->text(); }
    // Saves through the button to `path`, as answered in the file prompt, and waits for the end.
    void SaveTo(const fs::path& path) {
        dialogs.saveAnswers = {test::QtPath(path)};
        Click(SaveButton());
        WaitForTheSave();
    }
    void WaitForTheSave() {
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return !mainWindow->Saving(); }));
    }
    // Keeps the first `count` primes, for a save that takes a while: a Fastest count up to the
    // last of them. It takes a second here and minutes under ThreadSanitizer, whose checks slow
    // every vector load, when another such count shares the processors at the same low priority.
    void KeepPrimes(std::size_t count) {
        const std::map<std::size_t, const char*> lastPrimes = {{300'000, "4256233"},
                                                               {1'000'000, "15485863"}};
        Click(FastestRadio());
        TypeLimit(lastPrimes.at(count));
        Click(CountButton());
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Idle(); }, 480'000));
        ASSERT_EQ(PrimeCountValue()->text(), QString::number(count));
    }
    // The save's progress dialog, once it shows.
    QProgressDialog* VisibleProgress() const {
        auto* progress = mainWindow->findChild<QProgressDialog*>();
        return progress != nullptr && progress->isVisible() ? progress : nullptr;
    }
    std::ptrdiff_t FilesInFolder() const {
        return std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator());
    }

    // The start-up check's settings.
    const test::TemporaryFolder config;
    // The maker's site of these tests, where nobody answers.
    identity::Site SiteDown() const {
        return {"127.0.0.1:" + QString::number(siteDown.Port()), {}};
    }
    test::RefusingPort siteDown;
    std::unique_ptr<platformqt::QtDispatcher> dispatcher =
        std::make_unique<platformqt::QtDispatcher>();
    // Every question is answered Yes; a save prompt answers as a test sets it.
    test::DialogSeams dialogs;
    std::unique_ptr<MainWindow> mainWindow;
    test::UrlRecorder urls;
    // Where the tests save.
    const test::TemporaryFolder folder;
};

TEST_F(MainWindowTest, OpensWithTheProductIdentityAndTheInitialState) {
    EXPECT_EQ(mainWindow->windowTitle(), "QUINDEL - Arvelon Tally");
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(FastRadio()->isChecked());
    EXPECT_TRUE(UpToLimitRadio()->isChecked());
    EXPECT_TRUE(KeepListCheck()->isChecked());
    EXPECT_EQ(LimitField()->text(), "100000");
    EXPECT_FALSE(SaveButton()->isEnabled());
    EXPECT_FALSE(UpdateNotificationsAction()->isVisible());
    EXPECT_EQ(mainWindow->centralWidget()->size(), QSize(306, 343));
    EXPECT_EQ(CountButton()->geometry(), QRect(8, 144, 290, 45));
    EXPECT_EQ(LimitField()->geometry(), QRect(185, 22, 113, 22));
    EXPECT_EQ(mainWindow->minimumSize(), mainWindow->maximumSize()) << "the border is fixed";
    EXPECT_FALSE(mainWindow->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Labels(), "0 / 0");
    EXPECT_EQ(ElapsedValue()->text(), "0 s");
}

TEST_F(MainWindowTest, AnExecutableWithoutVersionInformationStillOpensAWorkingWindow) {
    mainWindow.reset();
    dialogs.messages.clear();
    mainWindow =
        std::make_unique<MainWindow>(SiteDown(), *dispatcher, ARVELON_VERSIONLESS_EXECUTABLE);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "System Error.  Code: 61.\r\nNo data available");
    EXPECT_EQ(dialogs.messages[0].icon, widgets::MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].caption, "Arvelon Tally");
    EXPECT_TRUE(mainWindow->windowTitle().isEmpty());
    EXPECT_TRUE(mainWindow->ProductIdentity().AppTitle.isEmpty());
    EXPECT_TRUE(mainWindow->ProductIdentity().ProductName.isEmpty());
    CountTo(FastRadio(), "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

TEST_F(MainWindowTest, EveryMethodCountsToTheKnownResults) {
    const struct {
        const char* method;
        const char* limit;
        const char* labels;
    } cases[] = {
        {"slowRadio", "10", "7 / 4"},
        {"fastRadio", "10", "7 / 4"},
        {"fastestRadio", "10", "7 / 4"},
        {"slowRadio", "100", "97 / 25"},
        {"fastRadio", "100", "97 / 25"},
        {"fastestRadio", "100", "97 / 25"},
        {"slowRadio", "100000", "99991 / 9592"},
        {"fastRadio", "100000", "99991 / 9592"},
        {"fastestRadio", "100000", "99991 / 9592"},
        {"fastRadio", "2", "2 / 1"},
        {"fastRadio", "3", "3 / 2"},
        {"slowRadio", "1", "0 / 0"},
        {"slowRadio", "", "0 / 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        CountTo(Child<QRadioButton>(c.method), c.limit);
        EXPECT_EQ(Labels(), c.labels);
        EXPECT_TRUE(ElapsedValue()->text().endsWith(" s"));
        EXPECT_TRUE(CountButton()->isEnabled());
    }
    EXPECT_TRUE(SaveButton()->isEnabled());
}

TEST_F(MainWindowTest, EnterInTheLimitFieldStartsAndStopsAndKeepsTheTypedText) {
    Click(InfiniteRadio());  // Infinite
    LimitField()->setFocus();
    QTest::keyClick(Field(), Qt::Key_Return);
    EXPECT_EQ(CountButton()->text(), "&STOP");
    ASSERT_TRUE(
        test::ProcessEventsUntil([this] { return PrimeCountValue()->text().toInt() > 100; }));
    QTest::keyClick(Field(), Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(CountButton()->text(), "&Count Prime Numbers");
    WaitUntilIdle();

    // A text the field's own range would not allow is read as typed when Enter confirms it.
    Click(UpToLimitRadio());
    TypeLimit("0x1F");
    QTest::keyClick(Field(), Qt::Key_Return);
    WaitUntilIdle();
    EXPECT_EQ(Labels(), "31 / 11");
    EXPECT_EQ(LimitField()->text(), "0x1F");
    EXPECT_EQ(core::ReadLimitText(LimitField()->text().toStdString()), 31u);
}

TEST_F(MainWindowTest, TheLimitIsReadAsTypedWhicheverWayTheButtonIsPressed) {
    const struct {
        const char* text;
        const char* labels;
    } limits[] = {
        {"", "0 / 0"},   {"0x1F", "31 / 11"},  {"$40", "61 / 18"},
        {"-5", "0 / 0"}, {"  +97", "97 / 25"}, {"100 ", "0 / 0"},
    };
    QWidget otherWindow;
    const struct {
        const char* name;
        std::function<void()> press;
    } presses[] = {
        {"click", [this] { Click(CountButton()); }},
        {"Tab and Space",
         [this] {
             PressKey(Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), CountButton());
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
             otherWindow.hide();
             ShowActive();
             Click(CountButton());
         }},
    };
    for (const auto& press : presses) {
        for (const auto& limit : limits) {
            SCOPED_TRACE(std::string(press.name) + ": \"" + limit.text + "\"");
            Click(FastRadio());
            TypeLimit(limit.text);
            ASSERT_EQ(LimitField()->text(), limit.text);
            press.press();
            WaitUntilIdle();
            EXPECT_EQ(Labels(), limit.labels);
            EXPECT_EQ(LimitField()->text(), limit.text);
        }
    }

    // Above the arrows' range the text still counts as typed: the run goes on until stopped.
    TypeLimit("2147483648");
    Click(CountButton());
    EXPECT_EQ(CountButton()->text(), "&STOP");
    EXPECT_EQ(LimitField()->text(), "2147483648");
    Click(CountButton());
    WaitUntilIdle();
}

TEST_F(MainWindowTest, TheLimitFieldShowsAndReadsAsciiDigitsInEveryLocale) {
    const QLocale previous;
    for (const auto language :
         {QLocale::Arabic, QLocale::Persian, QLocale::Bengali, QLocale::Hindi}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language));
        mainWindow = std::make_unique<MainWindow>(SiteDown(), *dispatcher);
        ShowActive();
        EXPECT_EQ(LimitField()->text(), "100000");
        EXPECT_EQ(core::ReadLimitText(LimitField()->text().toStdString()), 100000u);
        LimitField()->setFocus();
        PressKey(Qt::Key_Up);
        EXPECT_EQ(LimitField()->text(), "100001");
    }
    QLocale::setDefault(previous);
}

TEST_F(MainWindowTest, TheArrowsStepTheTypedNumberWithinTheRange) {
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
        EXPECT_EQ(LimitField()->text(), c.stepped);
    }
}

// Tab into a group of radio buttons lands on the checked one, and leaves the group at the next
// Tab; the arrows change the choice, and the checked button is then where Tab lands.
TEST_F(MainWindowTest, TabIntoEachRadioGroupLandsOnItsCheckedButton) {
    ShowActive();
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    };
    Child<QPushButton>("aboutButton")->setFocus();
    EXPECT_EQ(press(Qt::Key_Tab), FastRadio());
    EXPECT_EQ(press(Qt::Key_Tab), UpToLimitRadio()) << "Tab stopped in the method group again";
    EXPECT_TRUE(FastRadio()->isChecked());
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), FastRadio());
    EXPECT_EQ(press(Qt::Key_Right), FastestRadio());
    EXPECT_TRUE(FastestRadio()->isChecked());
    EXPECT_EQ(press(Qt::Key_Tab), UpToLimitRadio());
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), FastestRadio());
    EXPECT_TRUE(UpToLimitRadio()->isChecked()) << "Tab changed the range";
}

TEST_F(MainWindowTest, TheFocusStaysWhereTheUserLeftItWhenARunStartsStopsAndEnds) {
    Click(InfiniteRadio());  // Infinite
    CountButton()->setFocus();
    PressKey(Qt::Key_Space);
    EXPECT_EQ(CountButton()->text(), "&STOP");
    ASSERT_TRUE(
        test::ProcessEventsUntil([this] { return PrimeCountValue()->text().toInt() > 100; }));
    PressKey(Qt::Key_Space);
    EXPECT_NE(QApplication::focusWidget(), KeepListCheck());
    WaitUntilIdle();
    EXPECT_EQ(QApplication::focusWidget(), CountButton());
    PressKey(Qt::Key_Space);
    EXPECT_EQ(CountButton()->text(), "&STOP") << "the next Space starts another run";
    EXPECT_TRUE(KeepListCheck()->isChecked());
    PressKey(Qt::Key_Space);
    WaitUntilIdle();

    // The save button goes off when a run starts; its focus goes to the count button, so that
    // the next Enter stops the run instead of reaching the next control in the tab order.
    ASSERT_TRUE(SaveButton()->isEnabled());
    SaveButton()->setFocus();
    PressKey(Qt::Key_C, Qt::AltModifier);
    WaitForTheButtonToComeUp();
    EXPECT_EQ(CountButton()->text(), "&STOP");
    ASSERT_EQ(QApplication::focusWidget(), CountButton());
    PressKey(Qt::Key_Return);
    EXPECT_EQ(CountButton()->text(), "&Count Prime Numbers");
    WaitUntilIdle();
}

TEST_F(MainWindowTest, AssistiveTechnologyReadsEachResultWithItsCaption) {
    CountTo(FastRadio(), "100");
    const struct {
        QLabel* result;
        QLabel* caption;
        QString text;
    } cases[] = {{LastPrimeValue(), Child<QLabel>("lastPrimeCaption"), "97"},
                 {PrimeCountValue(), Child<QLabel>("primeCountCaption"), "25"},
                 {ElapsedValue(), Child<QLabel>("elapsedCaption"), ElapsedValue()->text()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption->text().toStdString());
        QAccessibleInterface* result = QAccessible::queryAccessibleInterface(c.result);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->text(QAccessible::Name), c.text);
        const auto labels = result->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1);
        EXPECT_EQ(labels[0].first->text(QAccessible::Name), c.caption->text());
    }
}

// A limit no count reaches while the test looks: a quick one on many processors could end while
// the press is still being handled. The results arrive at the stop.
TEST_F(MainWindowTest, FastestShowsLoadingUntilTheResultsArrive) {
    Click(FastestRadio());
    TypeLimit("2147483647");
    Click(CountButton());
    EXPECT_EQ(LastPrimeValue()->text(), "Loading...");
    EXPECT_EQ(PrimeCountValue()->text(), "Loading...");
    EXPECT_EQ(ElapsedValue()->text(), "Loading...");
    Click(CountButton());
    WaitUntilIdle();
    bool isNumber = false;
    EXPECT_GE(PrimeCountValue()->text().toULongLong(&isNumber), 1u);
    EXPECT_TRUE(isNumber) << Labels().toStdString();
    EXPECT_TRUE(ElapsedValue()->text().endsWith(" s"));
}

// While a count with a limit runs, its result labels and the count button say how far it has got
// in their tooltips and accessible descriptions, and the labels keep their texts; the
// descriptions go when it stops. A count without end describes nothing.
TEST_F(MainWindowTest, ARunningCountDescribesHowFarItHasGot) {
    const QList<QWidget*> described = {LastPrimeValue(), PrimeCountValue(), ElapsedValue(),
                                       CountButton()};
    const QRegularExpression progress("^\\d{1,2}% done(, about .+ left)?$");
    Click(FastestRadio());
    TypeLimit("1000000000");
    Click(CountButton());
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !LastPrimeValue()->toolTip().isEmpty(); }));
    for (QWidget* widget : described) {
        EXPECT_TRUE(progress.match(widget->toolTip()).hasMatch())
            << widget->toolTip().toStdString();
        EXPECT_EQ(widget->accessibleDescription(), widget->toolTip());
    }
    EXPECT_EQ(Labels(), "Loading... / Loading...");
    EXPECT_EQ(ElapsedValue()->text(), "Loading...");
    Click(CountButton());
    WaitUntilIdle();
    for (QWidget* widget : described) {
        EXPECT_TRUE(widget->toolTip().isEmpty());
        EXPECT_TRUE(widget->accessibleDescription().isEmpty());
    }

    // Without end: the number passed and the time, the labels as they are.
    const QRegularExpression endless("^Counting: past \\d+ after \\d+ s$");
    for (QRadioButton* method : {FastRadio(), FastestRadio()}) {
        Click(method);
        Click(InfiniteRadio());
        Click(CountButton());
        ASSERT_TRUE(
            test::ProcessEventsUntil([&] { return !LastPrimeValue()->toolTip().isEmpty(); }));
        for (QWidget* widget : described) {
            EXPECT_TRUE(endless.match(widget->toolTip()).hasMatch())
                << widget->toolTip().toStdString();
            EXPECT_EQ(widget->accessibleDescription(), widget->toolTip());
        }
        Click(CountButton());
        WaitUntilIdle();
        EXPECT_TRUE(LastPrimeValue()->toolTip().isEmpty());
        EXPECT_TRUE(CountButton()->accessibleDescription().isEmpty());
    }
}

TEST_F(MainWindowTest, ClosingDuringARunClosesAtOnceAndNothingIsShownAfterwards) {
    Click(SlowRadio());
    Click(InfiniteRadio());
    Click(CountButton());
    ASSERT_TRUE(
        test::ProcessEventsUntil([this] { return PrimeCountValue()->text().toInt() > 10; }));
    EXPECT_TRUE(mainWindow->close());
    EXPECT_FALSE(mainWindow->isVisible());
    // Told to stop: the button waits, disabled, for the worker's candidate to end.
    EXPECT_EQ(CountButton()->text(), "&Count Prime Numbers");
    EXPECT_FALSE(CountButton()->isEnabled());
    // What the program does once its loop has ended: no step may reach the window any more.
    dispatcher->Close();
    const QString shown = Labels();
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
    QApplication::processEvents();
    EXPECT_EQ(Labels(), shown);
}

// What the program does once its loop has ended, timed: the worker is told to stop, no step may
// reach the window any more, and the worker is gone well within 200 ms.
TEST_F(MainWindowTest, ASlowRunEndsPromptlyWhenTheProgramEnds) {
    for (const bool byExit : {false, true}) {
        SCOPED_TRACE(byExit ? "Exit" : "close");
        mainWindow = std::make_unique<MainWindow>(SiteDown(), *dispatcher);
        mainWindow->show();
        Click(SlowRadio());
        Click(InfiniteRadio());
        Click(CountButton());
        test::ProcessEventsFor(300);
        if (byExit) {
            QTimer::singleShot(0, mainWindow.get(), [this] { ExitAction()->trigger(); });
            QApplication::exec();
        } else {
            mainWindow->close();
        }
        QElapsedTimer ending;
        ending.start();
        mainWindow->StopCount();
        dispatcher->Close();
        mainWindow.reset();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(200)));
        EXPECT_LT(ending.elapsed(), 200);
        dispatcher = std::make_unique<platformqt::QtDispatcher>();
    }
}

TEST_F(MainWindowTest, ExitDuringARunEndsTheLoopWithoutTheCloseStep) {
    Click(InfiniteRadio());
    Click(CountButton());
    QTimer::singleShot(50, mainWindow.get(), [this] { ExitAction()->trigger(); });
    QApplication::exec();  // returns once Exit ends the loop
    EXPECT_EQ(CountButton()->text(), "&STOP") << "Exit does not ask the window";
}

TEST_F(MainWindowTest, SaveWritesTheKeptListAndReportsFailures) {
    const fs::path path = folder / "primes.txt";
    std::ofstream(path) << std::string(5000, '9');  // an older, longer file
    CountTo(FastRadio(), "10");
    ASSERT_TRUE(SaveButton()->isEnabled());

    SaveTo(path);
    ASSERT_EQ(dialogs.savePrompts.size(), 1u);
    EXPECT_EQ(dialogs.savePrompts[0].defaultSuffix, "txt");
    EXPECT_EQ(dialogs.savePrompts[0].filter, "Text File (*.txt)");
    EXPECT_TRUE(dialogs.savePrompts[0].confirmOverwrite);
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");

    dialogs.saveAnswers = {std::nullopt};  // cancelled: nothing written
    fs::remove(path);
    Click(SaveButton());
    EXPECT_FALSE(mainWindow->Saving());
    EXPECT_FALSE(fs::exists(path));

    SaveTo(folder / "no-such-folder" / "p.txt");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        dialogs.messages[0].text.startsWith("Cannot create file \"" + test::QtPath(folder.Path())));
    EXPECT_EQ(dialogs.messages[0].icon, widgets::MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].caption, "Arvelon Tally");
    EXPECT_TRUE(mainWindow->isVisible());
}

// The save commands stay on once a count has kept its list, but a count that kept none leaves
// nothing to save: neither command asks for a file or touches one, and both say why. A limit
// below 4 runs no count and leaves the list as it was.
TEST_F(MainWindowTest, ASaveAfterACountThatKeptNoListLeavesTheFileAndSaysWhy) {
    const fs::path path = folder / "primes.txt";
    const std::string upTo10 =
        "\xEF\xBB\xBF"
        "2\r\n3\r\n5\r\n7\r\n";
    CountTo(FastRadio(), "10");
    KeepListCheck()->setChecked(false);
    CountTo(FastRadio(), "3");
    SaveTo(path);
    ASSERT_EQ(ReadBytes(path), upTo10);

    CountTo(FastRadio(), "100000");
    EXPECT_EQ(Labels(), "99991 / 9592");
    KeepListCheck()->setChecked(true);
    CountTo(FastRadio(), "3");
    const struct {
        const char* name;
        std::function<void()> press;
    } commands[] = {{"button", [this] { Click(SaveButton()); }},
                    {"menu item", [this] { SaveAction()->trigger(); }}};
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        ASSERT_TRUE(SaveButton()->isEnabled());
        dialogs.messages.clear();
        dialogs.savePrompts.clear();
        dialogs.saveAnswers = {test::QtPath(path)};
        command.press();
        WaitForTheSave();
        EXPECT_TRUE(dialogs.savePrompts.empty());
        EXPECT_EQ(ReadBytes(path), upTo10);
        EXPECT_EQ(FilesInFolder(), 1);
        EXPECT_EQ(dialogs.beeps, 0);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text,
                  "The last count kept no list: tick \"Save Prime Number List\" before counting.");
        EXPECT_EQ(dialogs.messages[0].icon, widgets::MessageIcon::Error);
        EXPECT_EQ(dialogs.messages[0].caption, "Arvelon Tally");
    }
    CountTo(FastRadio(), "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

// A save that fails before its first block is reported while its progress dialog has not shown
// yet. The error box runs an event loop of its own for as long as the user reads it: the dialog
// must not show meanwhile nor afterwards, and Cancel, Escape and the close box of any progress
// dialog still there must leave the program running.
TEST_F(MainWindowTest, ASaveThatFailsAtOnceShowsNoProgressAndEveryPressIsSafe) {
    const struct {
        const char* name;
        fs::path target;
        QString message;
    } failures[] = {
        {"a folder that does not exist", folder / "no-such-folder" / "p.txt",
         "Cannot create file \"" + test::QtPath(folder / "no-such-folder" / "p.txt") + "\"."},
        {"a device that takes no byte", folder / "full.txt",
         "Cannot write file \"" + test::QtPath(folder / "full.txt") + "\". No space left"},
    };
    fs::create_symlink("/dev/full", folder / "full.txt");
    const struct {
        const char* name;
        std::function<void(QProgressDialog*)> press;
    } presses[] = {
        {"Cancel",
         [this](QProgressDialog* progress) { Click(progress->findChild<QPushButton*>()); }},
        {"Escape", [](QProgressDialog* progress) { QTest::keyClick(progress, Qt::Key_Escape); }},
        {"close box", [](QProgressDialog* progress) { progress->close(); }},
    };
    CountTo(FastRadio(), "10");
    for (const auto& failure : failures) {
        for (const auto& press : presses) {
            SCOPED_TRACE(std::string(failure.name) + ", " + press.name);
            const auto pressEveryProgressDialog = [&] {
                for (QProgressDialog* progress : mainWindow->findChildren<QProgressDialog*>()) {
                    press.press(progress);
                }
            };
            bool progressShownWithTheBox = true;
            dialogs.onMessage = [&](const widgets::MessageBoxRequest&) {
                // A user reading the box, past the dialog's 500 ms; unlike QTest::qWait, this
                // loop leaves the objects scheduled for deletion alone, as the box's own does.
                test::ProcessEventsFor(1000);
                progressShownWithTheBox = VisibleProgress() != nullptr;
                pressEveryProgressDialog();
            };
            dialogs.messages.clear();
            SaveTo(failure.target);
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_TRUE(dialogs.messages[0].text.startsWith(failure.message))
                << dialogs.messages[0].text.toStdString();
            EXPECT_FALSE(progressShownWithTheBox);
            dialogs.onMessage = nullptr;
            test::ProcessEventsFor(1000);
            EXPECT_EQ(VisibleProgress(), nullptr) << "the ended save's progress showed";
            pressEveryProgressDialog();
            EXPECT_FALSE(mainWindow->Saving());
        }
    }
    SaveTo(folder / "after.txt");
    EXPECT_EQ(ReadBytes(folder / "after.txt"),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");
    CountTo(FastRadio(), "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

// The save runs beside the window and shows its progress; Cancel or Escape leaves the older file
// as it was, with nothing beside it.
TEST_F(MainWindowTest, ALongSaveShowsItsProgressAndCanBeCancelled) {
    ASSERT_NO_FATAL_FAILURE(KeepPrimes(1'000'000));
    const fs::path path = folder / "long.txt";
    const struct {
        const char* name;
        std::function<void(QProgressDialog*)> cancel;
    } cancels[] = {
        {"Cancel",
         [this](QProgressDialog* progress) { Click(progress->findChild<QPushButton*>()); }},
        {"Escape", [](QProgressDialog* progress) { QTest::keyClick(progress, Qt::Key_Escape); }},
    };
    for (const auto& c : cancels) {
        SCOPED_TRACE(c.name);
        std::ofstream(path) << "the older list";
        dialogs.saveAnswers = {test::QtPath(path)};
        Click(SaveButton());
        // Meanwhile the worker waits for this thread at its first report of progress; one turn
        // of the event loop then shows the dialog and takes a few reports, far from the end.
        QThread::msleep(600);
        QCoreApplication::processEvents();
        QProgressDialog* progress = VisibleProgress();
        ASSERT_NE(progress, nullptr);
        ASSERT_TRUE(mainWindow->Saving());
        c.cancel(progress);
        // The dialog stays until the worker has left the older file as it was.
        EXPECT_EQ(VisibleProgress(), progress);
        EXPECT_EQ(progress->labelText(), "Cancelling...");
        WaitForTheSave();
        EXPECT_TRUE(ReadBytes(path) == "the older list") << "the list was saved all the same";
        EXPECT_EQ(FilesInFolder(), 1);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_EQ(VisibleProgress(), nullptr);
    }
}

// A logout during a save ends the program as File > Exit does: the save is abandoned, the older
// file stays as it was, and no temporary file is left beside it.
TEST_F(MainWindowTest, ATerminationSignalDuringASaveAbandonsItAndEndsTheProgram) {
    int exits = 0;
    const platformqt::ExitSignals exitSignals([&] {
        ++exits;
        mainWindow->ExitProgram();
    });
    ASSERT_NO_FATAL_FAILURE(KeepPrimes(1'000'000));
    const fs::path path = folder / "long.txt";
    std::ofstream(path) << "the older list";
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] { QThread::msleep(5); });
    busy.start(0);
    // The signal comes once the save's temporary file is there.
    QTimer signalMidSave;
    QObject::connect(&signalMidSave, &QTimer::timeout, [&] {
        if (FilesInFolder() == 2) {
            signalMidSave.stop();
            std::raise(SIGTERM);
        }
    });
    signalMidSave.start(0);
    dialogs.saveAnswers = {test::QtPath(path)};
    Click(SaveButton());
    QApplication::exec();  // returns once the signal ends the loop
    EXPECT_EQ(exits, 1);
    // As the program ends: no step reaches the window any more, and the window waits for the save.
    dispatcher->Close();
    mainWindow.reset();
    EXPECT_TRUE(ReadBytes(path) == "the older list") << "the list was saved all the same";
    EXPECT_EQ(FilesInFolder(), 1);
    EXPECT_TRUE(dialogs.messages.empty()) << "an abandoned save is not reported as a failure";
}

TEST_F(MainWindowTest, NothingStartsWhileASaveWritesTheList) {
    ASSERT_NO_FATAL_FAILURE(KeepPrimes(300'000));
    std::string expected = "\xEF\xBB\xBF";
    for (const std::uint64_t prime : test::PrimesUpTo(4'256'233)) {
        expected += std::to_string(prime) + "\r\n";
    }
    const fs::path path = folder / "during.txt";
    dialogs.saveAnswers = {test::QtPath(path)};
    Click(SaveButton());
    // Before the progress shows and blocks any input.
    ASSERT_TRUE(mainWindow->Saving());
    Click(CountButton());
    PressKey(Qt::Key_C, Qt::AltModifier);
    Click(SaveButton());
    SaveAction()->trigger();
    WaitForTheButtonToComeUp();
    WaitForTheSave();
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(dialogs.savePrompts.size(), 1u) << "no second save";
    EXPECT_TRUE(Idle()) << "no count";
    EXPECT_EQ(PrimeCountValue()->text(), "300000");
    EXPECT_GE(dialogs.beeps, 3);
}

// A pipe is written as it is, line by line: one that no program reads fails at once instead of
// waiting for a reader, and one whose reader goes away mid-save fails the save; the program's
// signal handling keeps it running either way.
TEST_F(MainWindowTest, SavesOntoPipesFailWithAMessageAndTheProgramGoesOn) {
    const platformqt::ExitSignals exitSignals([] {});
    ASSERT_NO_FATAL_FAILURE(KeepPrimes(1'000'000));
    const fs::path pipe = folder / "pipe.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const QString pipeName = test::QtPath(pipe);

    dialogs.saveAnswers = {pipeName};
    Click(SaveButton());
    const bool ended = test::ProcessEventsUntil([this] { return !mainWindow->Saving(); }, 5000);
    if (!ended) {
        ::close(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK));  // releases the waiting save
        WaitForTheSave();
    }
    EXPECT_TRUE(ended) << "the save waited for a reader";
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Cannot create file \"" + pipeName + "\". No program is reading from this pipe.");

    // The reader is there before the save opens the pipe; it takes the first bytes, then goes.
    const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    std::thread reader([readEnd] {
        pollfd arrival{readEnd, POLLIN, 0};
        ::poll(&arrival, 1, 10'000);
        char bytes[100];
        [[maybe_unused]] const ssize_t got = ::read(readEnd, bytes, sizeof bytes);
        ::close(readEnd);
    });
    SaveTo(pipe);
    reader.join();
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(
        dialogs.messages[1].text.startsWith("Cannot write file \"" + pipeName + "\". Broken pipe"))
        << dialogs.messages[1].text.toStdString();
    CountTo(FastRadio(), "100");
    EXPECT_EQ(Labels(), "97 / 25");
}

// The save button and the File menu's item decide alike in every state: the item answers exactly
// when the button is enabled and beeps otherwise; during a save both refuse.
TEST_F(MainWindowTest, SaveButtonAndMenuItemAgreeInEveryState) {
    dialogs.saveAnswers = {std::nullopt};  // each prompt is cancelled
    // An answer is the file prompt, or the message that the last count kept no list.
    const auto expectAgreement = [this](const char* state, bool available, bool listKept = true) {
        SCOPED_TRACE(state);
        EXPECT_EQ(SaveButton()->isEnabled(), available);
        const std::size_t prompts = dialogs.savePrompts.size();
        const std::size_t messages = dialogs.messages.size();
        const int beeps = dialogs.beeps;
        SaveAction()->trigger();
        EXPECT_EQ(dialogs.savePrompts.size() - prompts, available && listKept ? 1u : 0u);
        EXPECT_EQ(dialogs.messages.size() - messages, available && !listKept ? 1u : 0u);
        EXPECT_EQ(dialogs.beeps - beeps, available ? 0 : 1);
    };
    expectAgreement("nothing kept yet", false);
    CountTo(FastRadio(), "10");
    expectAgreement("a list kept", true);
    Click(InfiniteRadio());
    Click(CountButton());
    expectAgreement("while a count runs", false);
    Click(CountButton());
    WaitUntilIdle();
    expectAgreement("after a stopped count", true);
    Click(UpToLimitRadio());
    KeepListCheck()->setChecked(false);
    CountTo(FastRadio(), "100");
    expectAgreement("after a count that kept no list", true, false);
    KeepListCheck()->setChecked(true);
    CountTo(FastRadio(), "100");

    // The worker waits for this thread at its first report, so the save is under way throughout.
    dialogs.saveAnswers = {test::QtPath(folder / "during.txt")};
    Click(SaveButton());
    ASSERT_TRUE(mainWindow->Saving());
    const std::size_t prompts = dialogs.savePrompts.size();
    const int beeps = dialogs.beeps;
    Click(SaveButton());
    SaveAction()->trigger();
    EXPECT_EQ(dialogs.savePrompts.size(), prompts) << "no second save during a save";
    EXPECT_EQ(dialogs.beeps - beeps, 2);
    WaitForTheSave();
}

// Drops to an unprivileged user that may start no thread at all, as on a system out of them.
bool ForbidNewThreads(rlimit& saved) {
    if (!test::GiveUpRoot()) {
        return false;
    }
    ::getrlimit(RLIMIT_NPROC, &saved);
    const rlimit none{0, saved.rlim_max};
    return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}

TEST_F(MainWindowTest, AThreadThatCannotStartIsReportedAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto withoutThreads = [this] {
        // A window whose update check has not started: the timer below starts it.
        mainWindow = std::make_unique<MainWindow>(SiteDown(), *dispatcher);
        UpdateCheckTimer()->stop();
        ShowActive();
        rlimit saved{};
        if (!ForbidNewThreads(saved)) {
            std::fputs("could not limit the threads\n", stderr);
            std::_Exit(2);
        }
        Click(CountButton());
        const bool reported = dialogs.messages.size() == 1 &&
                              dialogs.messages[0].caption == "Arvelon Tally" &&
                              dialogs.messages[0].icon == widgets::MessageIcon::Error;
        const bool idle = Idle() && platform::WorkerThread::WaitForAll(0ms);
        UpdateCheckTimer()->start(0);
        const bool checkReported =
            test::ProcessEventsUntil([this] { return dialogs.messages.size() == 2; }, 5000);
        ::setrlimit(RLIMIT_NPROC, &saved);
        CountTo(FastRadio(), "100000");
        const bool countsAgain = Labels() == "99991 / 9592";
        std::fprintf(stderr, "reported %d idle %d check reported %d counts again %d\n", reported,
                     idle, checkReported, countsAgain);
        std::_Exit(reported && idle && checkReported && countsAgain ? 0 : 1);
    };
    EXPECT_EXIT(withoutThreads(), ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, SaveFromTheMenuBeepsWhileThereIsNothingToSave) {
    SaveAction()->trigger();
    EXPECT_EQ(dialogs.beeps, 1);
    EXPECT_TRUE(dialogs.savePrompts.empty());
}

TEST_F(MainWindowTest, UpdateNotificationsAppearOnceTheCheckHasFinished) {
    const struct {
        int showUpdate;
        bool newVersion;
        bool checked;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.showUpdate);
        HeldCheckWindow& window = OpenWithHeldCheck();
        EXPECT_FALSE(UpdateNotificationsAction()->isVisible());
        EXPECT_TRUE(UpdateCheckTimer()->isActive());

        online::CheckResult result;
        result.ShowUpdate = c.showUpdate;
        result.NewVersionAvailable = c.newVersion;
        window.heldCheck->Publish(result);
        mainWindow->PollUpdateCheck();
        EXPECT_FALSE(UpdateCheckTimer()->isActive());
        EXPECT_TRUE(UpdateNotificationsAction()->isVisible());
        EXPECT_TRUE(UpdateNotificationsAction()->isEnabled());
        EXPECT_EQ(UpdateNotificationsAction()->isChecked(), c.checked);
        EXPECT_EQ(mainWindow->findChildren<UpdateNotice*>().size(), c.newVersion ? 1 : 0);
        mainWindow->PollUpdateCheck();
        EXPECT_EQ(mainWindow->findChildren<UpdateNotice*>().size(), c.newVersion ? 1 : 0)
            << "one notice per run";
    }
}

TEST_F(MainWindowTest, TheNotificationSwitchStoresZeroThenOne) {
    const online::SettingsFile store(online::SettingsFilePath("SWITCH"));
    HeldCheckWindow& window = OpenWithHeldCheck();
    online::CheckResult result;
    result.ShowUpdate = 1;
    result.Settings = store;
    window.heldCheck->Publish(result);
    mainWindow->PollUpdateCheck();
    const auto stored = [&store](const char* value) {
        return test::ProcessEventsUntil([&] { return store.ReadString("ShowUpdate") == value; });
    };
    UpdateNotificationsAction()->trigger();
    EXPECT_FALSE(UpdateNotificationsAction()->isChecked()) << "the switch waits for the disk";
    EXPECT_TRUE(stored("0"));
    UpdateNotificationsAction()->trigger();
    EXPECT_TRUE(UpdateNotificationsAction()->isChecked());
    EXPECT_TRUE(stored("1"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(MainWindowTest, OnlineHelpOpensTheProductsHelpPage) {
    QApplication::setActiveWindow(mainWindow.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    QTest::keyClick(mainWindow.get(), Qt::Key_F1);
    ASSERT_EQ(urls.opened.size(), 1);
    const QString host = SiteDown().Host;
    const QString site = "http://" + host;
    EXPECT_EQ(urls.opened[0].toString(), site + "/help/arvelon-tally/");
    EXPECT_EQ(HelpAddress(host, "Big Prime Tool"), site + "/help/big-prime-tool/");
    EXPECT_EQ(HelpAddress(host, "ÄB C"), site + "/help/Äb-c/");
}

TEST_F(MainWindowTest, SavingUnderANameWithoutItsSuffixAsksBeforeReplacingTheFile) {
    const fs::path path = folder / "primes.txt";
    std::ofstream(path) << "the older list";
    CountTo(FastRadio(), "10");
    SaveTo(folder / "primes");
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0].text, "primes.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF"
              "2\r\n3\r\n5\r\n7\r\n");
    EXPECT_FALSE(fs::exists(folder / "primes"));
}

// A check ended early by a damaged settings file still shows the switch as stored; a click
// stores it where the file can be written and reports the failure where it cannot.
TEST_F(MainWindowTest, TheSwitchAfterACheckThatEndedEarly) {
    ASSERT_TRUE(QTest::qWaitForWindowActive(mainWindow.get()));
    const QString path =
        online::SettingsFilePath(online::Md5Hex(mainWindow->ProductIdentity().AppTitle));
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
             QFile::remove(path);
             QDir().mkpath(path);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        dialogs.messages.clear();
        mainWindow = std::make_unique<MainWindow>(SiteDown(), *dispatcher);
        mainWindow->PollUpdateCheck();
        ASSERT_TRUE(test::ProcessEventsUntil(
            [this] { return mainWindow->UpdateCheck()->CheckerFinished(); }));
        mainWindow->PollUpdateCheck();
        ASSERT_TRUE(
            mainWindow->UpdateCheck()->Result().CheckErrors.startsWith("SettingsError Error:"));
        EXPECT_TRUE(UpdateNotificationsAction()->isVisible());
        EXPECT_TRUE(UpdateNotificationsAction()->isChecked());

        UpdateNotificationsAction()->trigger();
        EXPECT_FALSE(UpdateNotificationsAction()->isChecked());
        if (c.stored) {
            EXPECT_TRUE(test::ProcessEventsUntil(
                [&] { return online::SettingsFile(path).ReadInteger("ShowUpdate", -1) == 0; }));
        } else {
            EXPECT_TRUE(test::ProcessEventsUntil([this] { return !dialogs.messages.empty(); }));
        }
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(10s));
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs.messages.size(), c.stored ? 0u : 1u);
    }
}

}  // namespace
}  // namespace arvelon::ui
