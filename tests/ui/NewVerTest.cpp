// The update notice on the offscreen platform: place, texts, link, hover and closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "EventWaits.h"
#include "UrlRecorder.h"
#include "platformwidgets/LinkLabel.h"
#include "ui/NewVer.h"

namespace arvelon::ui {
namespace {

// True once the notice has started and no opening or closing animation is running.
bool Settled(const TNewVer& notice) {
    // The animation is looked up as a child object of the notice, so one that has finished counts
    // as running until it is deleted. Tests wait on this before they check visibility.
    return !notice.TimerStart->isActive() && notice.findChild<QPropertyAnimation*>() == nullptr;
}

// Each test gets a fresh fixture. Members are destroyed in reverse order of declaration, so the
// notice goes before the window, identity, site and check result it was built from; keep it
// declared last.
class NewVerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The result must be filled in before Open, which hands it to the notice's constructor.
        check.ServerVersion = "2.3";
        check.ServerUrl = "https://www.quindel.example/download/";
        notice = Open();
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    }
    // A notice for `check`, its close timer stopped: the tests tick it themselves.
    std::unique_ptr<TNewVer> Open() {
        auto opened = std::make_unique<TNewVer>(&mainWindow, product, site, check);
        opened->TimerClose->stop();
        return opened;
    }
    const identity::Identity product{"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"};
    const identity::Site site{"www.quindel.example", {}};
    online::CheckResult check;
    QWidget mainWindow;
    // File, javascript and ftp are listed beside the web schemes because the link test feeds the
    // notice such addresses and expects none of them to be opened.
    test::UrlRecorder urls{{"http", "https", "file", "javascript", "ftp"}};
    std::unique_ptr<TNewVer> notice;
};

TEST_F(NewVerTest, AppearsInTheTopRightCornerWithThePlainTexts) {
    // The left edge is the screen's right edge less the width of 320 and a margin of 5: 1920 - 325
    // = 1595. On a second screen starting at x = 1920 it is 1920 + 1280 - 325 = 2875.
    EXPECT_EQ(NoticeTopLeft({0, 0, 1920, 1080}), QPoint(1595, 5));
    EXPECT_EQ(NoticeTopLeft({1920, 0, 1280, 1024}), QPoint(1920 + 955, 5));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->pos(), NoticeTopLeft(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_EQ(notice->size(), QSize(320, 68));
    EXPECT_EQ(notice->Label1->text(), "UPDATE AVAILABLE");
    EXPECT_EQ(notice->Label2->text(), "Click to download Arvelon Tally 2.3");
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(notice->windowFlags() & Qt::FramelessWindowHint);

    // A version text from the server is shown as it is, never as markup.
    check.ServerVersion = "<b>9</b>";
    // Nothing waits for this notice to settle, so its texts must be in place once the constructor
    // returns.
    const auto second = Open();
    EXPECT_EQ(second->Label2->textFormat(), Qt::PlainText);
    EXPECT_EQ(second->Label2->text(), "Click to download Arvelon Tally <b>9</b>");
}

TEST_F(NewVerTest, ClosesItselfOnTheEleventhTick) {
    for (int tick = 1; tick <= 10; ++tick) {
        notice->TimerCloseTimer();
    }
    // Ten ticks must not close the notice; running the event loop gives a close begun too early
    // time to show.
    test::ProcessEventsFor(150);
    EXPECT_TRUE(notice->isVisible());
    notice->TimerCloseTimer();
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->NoticeCountdown(), 0);
    EXPECT_FALSE(notice->TimerClose->isActive());
}

TEST_F(NewVerTest, AnEarlyCloseStaysClosed) {
    for (int tick = 1; tick <= 3; ++tick) {
        notice->TimerCloseTimer();
    }
    QTest::mouseClick(notice->Button1, Qt::LeftButton);
    EXPECT_FALSE(notice->isVisible());
    // The remaining ticks arrive after the click, so the eleventh falls on a notice already
    // closed. It must not reappear, and the countdown must still end at 0.
    for (int tick = 4; tick <= 11; ++tick) {
        notice->TimerCloseTimer();
    }
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->NoticeCountdown(), 0);
}

TEST_F(NewVerTest, TheLinkOpensAWebAddressOnlyAndClosesTheNotice) {
    const struct {
        const char* serverUrl;
        const char* opened;
    } cases[] = {
        {"https://www.quindel.example/download/", "https://www.quindel.example/download/"},
        {"http://mirror.example/at.tar.gz", "http://mirror.example/at.tar.gz"},
        {"", "http://www.quindel.example"},
        {"file:///etc/passwd", "http://www.quindel.example"},
        {"javascript:alert(1)", "http://www.quindel.example"},
        {"ftp://mirror.example/at", "http://www.quindel.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serverUrl);
        // The recorder is shared by all cases, so it is emptied for the count below to cover this
        // click alone.
        urls.opened.clear();
        check.ServerUrl = c.serverUrl;
        // The click closes the notice, so every case needs a new one, built from the address just
        // set.
        notice = Open();
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
        QTest::mouseClick(notice->Label2, Qt::LeftButton);
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened[0].toString(), c.opened);
        EXPECT_FALSE(notice->isVisible());
    }
}

TEST_F(NewVerTest, TheLinkLightsUpWhileTheCursorIsOnIt) {
    const QPalette palette = QGuiApplication::palette();
    QCursor::setPos(notice->Label2->mapToGlobal(notice->Label2->rect().center()));
    notice->TimerLinkTimer();
    EXPECT_EQ(notice->Label2->palette().color(QPalette::WindowText),
              palette.color(QPalette::Highlight));
    // A label of width w covers x from 0 to w - 1, so x = w is the first position past it.
    QCursor::setPos(notice->Label2->mapToGlobal(QPoint(notice->Label2->width(), 0)));
    notice->TimerLinkTimer();  // the right edge is outside
    EXPECT_EQ(notice->Label2->palette().color(QPalette::WindowText),
              palette.color(QPalette::WindowText));
}

}  // namespace
}  // namespace arvelon::ui
