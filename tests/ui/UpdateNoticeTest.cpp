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

#include "Child.h"
#include "EventWaits.h"
#include "UrlRecorder.h"
#include "platformwidgets/LinkLabel.h"
#include "ui/UpdateNotice.h"

namespace arvelon::ui {
namespace {

// The notice's parts, found by their object names.
QLabel* Headline(const UpdateNotice& n) {
    return test::Child<QLabel>(&n, "headline");
}
widgets::LinkLabel* DownloadLink(const UpdateNotice& n) {
    return test::Child<widgets::LinkLabel>(&n, "downloadLink");
}
QPushButton* CloseButton(const UpdateNotice& n) {
    return test::Child<QPushButton>(&n, "closeButton");
}
QTimer* AppearTimer(const UpdateNotice& n) {
    return test::Child<QTimer>(&n, "appearTimer");
}
QTimer* LinkHoverTimer(const UpdateNotice& n) {
    return test::Child<QTimer>(&n, "linkHoverTimer");
}
QTimer* CloseTimer(const UpdateNotice& n) {
    return test::Child<QTimer>(&n, "closeTimer");
}

// One timeout of `timer`, at once.
void Tick(QTimer* timer) {
    // The signal is emitted by name through the meta-object, in this thread, so connected slots
    // have run when this returns. It does not depend on the timer being active, which matters
    // because Open() stops the close timer.
    QMetaObject::invokeMethod(timer, "timeout");
}

// True once the notice has started and no opening or closing animation is running.
bool Settled(const UpdateNotice& notice) {
    // Both halves are needed: before the appear timer fires there is no animation either, so the
    // second test alone would be true too early. An animation counts as running for as long as it
    // is a child of the notice.
    return !AppearTimer(notice)->isActive() && notice.findChild<QPropertyAnimation*>() == nullptr;
}

// Each test gets a fresh notice that has finished opening. A test that needs other server data
// changes `check` and calls Open() again. Members are destroyed in reverse order, so the notice
// goes before the URL recorder, the main window and the data it was built from.
class UpdateNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        check.ServerVersion = "2.3";
        check.ServerUrl = "https://www.quindel.example/download/";
        notice = Open();
        // A failed assertion here keeps the test body from running, so the tests can rely on a
        // notice that is fully open.
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    }
    // A notice for `check`, its close timer stopped: the tests tick it themselves.
    std::unique_ptr<UpdateNotice> Open() {
        // Returns without waiting for the opening animation. Callers that click or check
        // visibility wait for Settled() first, while reading a label's text needs no wait.
        auto opened = std::make_unique<UpdateNotice>(&mainWindow, product, site, check);
        CloseTimer(*opened)->stop();
        return opened;
    }
    const identity::Identity product{"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"};
    const identity::Site site{"www.quindel.example", {}};
    online::CheckResult check;
    QWidget mainWindow;
    // The schemes file, javascript and ftp are listed beside the web ones although the link must
    // not open them, so the link test can tell a fallback from an address passed on unchanged.
    test::UrlRecorder urls{{"http", "https", "file", "javascript", "ftp"}};
    std::unique_ptr<UpdateNotice> notice;
};

TEST_F(UpdateNoticeTest, AppearsInTheTopRightCornerWithThePlainTexts) {
    // The notice is 320 wide and keeps 5 pixels from the right and top edges: 1920 - 320 - 5 =
    // 1595. On the second screen the result is offset by that screen's own left edge: 1920 + (1280
    // - 320 - 5) = 1920 + 955.
    EXPECT_EQ(NoticeTopLeft({0, 0, 1920, 1080}), QPoint(1595, 5));
    EXPECT_EQ(NoticeTopLeft({1920, 0, 1280, 1024}), QPoint(1920 + 955, 5));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->pos(), NoticeTopLeft(QGuiApplication::primaryScreen()->geometry()));
    EXPECT_EQ(notice->size(), QSize(320, 68));
    EXPECT_EQ(Headline(*notice)->text(), "UPDATE AVAILABLE");
    EXPECT_EQ(DownloadLink(*notice)->text(), "Click to download Arvelon Tally 2.3");
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(notice->windowFlags() & Qt::FramelessWindowHint);

    // A version text from the server is shown as it is, never as markup.
    check.ServerVersion = "<b>9</b>";
    const auto second = Open();
    EXPECT_EQ(DownloadLink(*second)->textFormat(), Qt::PlainText);
    EXPECT_EQ(DownloadLink(*second)->text(), "Click to download Arvelon Tally <b>9</b>");
}

TEST_F(UpdateNoticeTest, ClosesItselfOnTheEleventhTick) {
    for (int tick = 1; tick <= 10; ++tick) {
        Tick(CloseTimer(*notice));
    }
    // Lets the event loop run for a while, so that a close wrongly begun by the tenth tick would
    // have a chance to show before the check.
    test::ProcessEventsFor(150);
    EXPECT_TRUE(notice->isVisible());
    Tick(CloseTimer(*notice));
    // The eleventh tick may start a closing animation, so visibility is checked only after that
    // has ended. Closing hides the notice but does not delete it; the fixture still owns it and
    // reads its countdown below.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->CloseCountdown(), 0);
    EXPECT_FALSE(CloseTimer(*notice)->isActive());
}

TEST_F(UpdateNoticeTest, AnEarlyCloseStaysClosed) {
    for (int tick = 1; tick <= 3; ++tick) {
        Tick(CloseTimer(*notice));
    }
    QTest::mouseClick(CloseButton(*notice), Qt::LeftButton);
    // There is no wait between click and check: the close button has to hide the notice at once,
    // unlike the timed close.
    EXPECT_FALSE(notice->isVisible());
    // Delivers the rest of the eleven ticks to the closed notice. The countdown still has to end
    // at 0, and reaching its end must not bring the notice back.
    for (int tick = 4; tick <= 11; ++tick) {
        Tick(CloseTimer(*notice));
    }
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(notice->CloseCountdown(), 0);
}

TEST_F(UpdateNoticeTest, TheLinkOpensAWebAddressOnlyAndClosesTheNotice) {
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
        // The recorder is shared by all rows, so the address from the row before has to go, or the
        // count of one below would fail.
        urls.opened.clear();
        check.ServerUrl = c.serverUrl;
        // The new notice is built before the assignment destroys the old one, so for a moment both
        // exist. `check` must already hold the row's address, since it is handed over here.
        notice = Open();
        ASSERT_TRUE(test::ProcessEventsUntil([this] { return Settled(*notice); }, 10000));
        QTest::mouseClick(DownloadLink(*notice), Qt::LeftButton);
        // Fatal on failure, because the next line reads the first element and would be out of
        // range on an empty list.
        ASSERT_EQ(urls.opened.size(), 1);
        EXPECT_EQ(urls.opened[0].toString(), c.opened);
        EXPECT_FALSE(notice->isVisible());
    }
}

TEST_F(UpdateNoticeTest, TheLinkLightsUpWhileTheCursorIsOnIt) {
    // The expected colours come from the application's palette, not from fixed values, so the test
    // does not depend on the platform's theme.
    const QPalette palette = QGuiApplication::palette();
    QLabel* link = DownloadLink(*notice);
    QCursor::setPos(link->mapToGlobal(link->rect().center()));
    // The tick makes the notice look at the cursor position now, so the test need not wait for the
    // hover timer's own interval.
    Tick(LinkHoverTimer(*notice));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), palette.color(QPalette::Highlight));
    // A widget's pixels run from 0 to width - 1, so x = width is the first position beyond the
    // link.
    QCursor::setPos(link->mapToGlobal(QPoint(link->width(), 0)));
    Tick(LinkHoverTimer(*notice));  // the right edge is outside
    EXPECT_EQ(link->palette().color(QPalette::WindowText), palette.color(QPalette::WindowText));
}

}  // namespace
}  // namespace arvelon::ui
