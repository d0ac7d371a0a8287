// FeedbackWindow with real widgets and a real server on loopback: choosing, the message's limit,
// the keys, what Send posts and shows for every answer the maker's page can give, and the
// window's life while the post runs on its worker thread.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Child.h"
#include "DialogSeams.h"
#include "LoopbackServer.h"
#include "RefusingPort.h"
#include "platform/WorkerThread.h"
#include "platformqt/QtDispatcher.h"
#include "platformqt/Translate.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/LinkLabel.h"
#include "ui/FeedbackWindow.h"

namespace arvelon::ui {
namespace {

using online::FeedbackChoice;
using test::Listener;
using test::LoopbackServer;
using test::Reply;
using widgets::MessageIcon;
using namespace std::chrono_literals;

// The posted bodies the tests compare start with this text. It is the form encoding of the
// identity that Open passes to the window, with each space as a plus sign, so the two must change
// together.
const std::string kFormStart = "cmd=feedback&appname=QUINDEL+-+Arvelon+Tally&version=2.2";
// The two carriage returns join two sentences that are translated separately, as the German test
// further down shows.
const QString kSuccessText = "Your feedback is received.\r\rThank you!";
const QString kFailureText =
    "Something went wrong. Your feedback could not be delivered.\r\rPlease try again later.";
// Both attempts at their time-outs, with room to spare.
constexpr int kLongestPostMs = 20000;

// The window's parts, found by their object names.
widgets::LinkLabel* LikeChoice(const FeedbackWindow* w) {
    // Each lookup starts from the window passed in, because Open replaces the window. A widget
    // pointer kept across an Open would point into a deleted window.
    return test::Child<widgets::LinkLabel>(w, "likeChoice");
}
widgets::LinkLabel* DislikeChoice(const FeedbackWindow* w) {
    return test::Child<widgets::LinkLabel>(w, "dislikeChoice");
}
QLabel* LikeIcon(const FeedbackWindow* w) {
    return test::Child<QLabel>(w, "likeIcon");
}
QLabel* DislikeIcon(const FeedbackWindow* w) {
    return test::Child<QLabel>(w, "dislikeIcon");
}
QLabel* Heading(const FeedbackWindow* w) {
    return test::Child<QLabel>(w, "heading");
}
QPlainTextEdit* MessageEdit(const FeedbackWindow* w) {
    return test::Child<QPlainTextEdit>(w, "messageEdit");
}
QLineEdit* EmailEdit(const FeedbackWindow* w) {
    return test::Child<QLineEdit>(w, "emailEdit");
}
QPushButton* SendButton(const FeedbackWindow* w) {
    return test::Child<QPushButton>(w, "sendButton");
}

// Holds one window at a time, along with the things it works with. Site and translation are plain
// members that a test changes before it calls Open, so that the next window is built with them.
class FeedbackWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Runs as a box comes up and looks at whichever window is current at that moment, so it
        // stays valid when Open replaces the window. The or-assignment keeps a bad sighting even
        // if a later box is in order.
        dialogs.onMessage = [this](const widgets::MessageBoxRequest&) {
            busyCursorUnderABox |= feedback && feedback->cursor().shape() == Qt::BusyCursor;
        };
        Open();
    }

    // As the program ends: the hand-over closes before the window goes, and no post outlives it.
    void TearDown() override {
        // Closing first is also what allows the blocking wait below: this thread serves no more
        // events, so a worker must not depend on it to finish.
        dispatcher.Close();
        // The pointer is null when the window has already freed itself, and deleting null does
        // nothing.
        delete feedback.data();
        // In the derived fixtures the server is destroyed after this, so the wait also keeps it
        // alive until the last post has ended.
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(kLongestPostMs)));
    }

    // A new window that sends to `site`, its captions through `translation`.
    void Open() {
        // The counters are cleared with the old window, so each case of a table starts from zero
        // boxes and zero beeps.
        delete feedback.data();
        dialogs.messages.clear();
        dialogs.beeps = 0;
        busyCursorUnderABox = false;
        // The captions come from the translation given here, so a test that sets another one has
        // to call Open again; SetUp has already opened a window with the default.
        feedback =
            new FeedbackWindow({"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"}, site,
                               dispatcher, nullptr, translation);
        feedback->show();
        // A failed ASSERT leaves only this function, and the calling test runs on. The same holds
        // for Send and ExpectOneBox.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(feedback));
    }

    // Deletions the window asked for take place; true when it is gone.
    bool Freed() {
        // Qt keeps deferred deletions back until control returns to an event loop, and a test body
        // does not run in one. They are therefore sent explicitly, for all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return feedback.isNull();
    }

    // Clicks the panel of `choice`, unless it is none, and writes `message` and `email`.
    void Fill(FeedbackChoice choice, const QString& message, const QString& email = {}) {
        // None has no panel to click, so it leaves the choice as it stands and does not take back
        // an earlier one.
        if (choice != FeedbackChoice::None) {
            QTest::mouseClick(
                choice == FeedbackChoice::Like ? LikeChoice(feedback) : DislikeChoice(feedback),
                Qt::LeftButton);
        }
        MessageEdit(feedback)->setPlainText(message);
        EmailEdit(feedback)->setText(email);
    }

    // The site is stored and not just passed on, so a later plain Open in the same test sends to
    // it too.
    void Open(const identity::Site& at) {
        site = at;
        Open();
    }

    // Presses Send and returns while its post runs, if there is one.
    void StartSending() { SendButton(feedback)->click(); }

    // The window's answer is in, or the window is gone: Send is back on.
    bool PostEnded() const { return feedback.isNull() || SendButton(feedback)->isEnabled(); }

    // Waiting processes events, which lets the worker's result reach the window on this thread.
    // When the click starts no post, Send is still enabled and the wait ends at its first check.
    // This relies on the window turning Send off before the click returns.
    void Send() {
        StartSending();
        ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
    }

    // Counts the boxes since the last Open or the last explicit clear. The size is asserted and
    // not just expected, because the lines below index the first element.
    void ExpectOneBox(const QString& text, const QString& caption, MessageIcon icon) {
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0].text, text);
        EXPECT_EQ(dialogs.messages[0].caption, caption);
        EXPECT_EQ(dialogs.messages[0].icon, icon);
        EXPECT_FALSE(busyCursorUnderABox) << "the busy cursor outlived the post";
    }

    // The box is checked first and from the fixture's own record, so it does not matter whether
    // the window has already gone by then.
    void ExpectAcceptedAndClosed() {
        ExpectOneBox(kSuccessText, "Success", MessageIcon::Information);
        EXPECT_TRUE(Freed());
    }

    // Used for a refusing answer as well as for a failed connection: the user sees the same box,
    // and the window has to survive it.
    void ExpectRefusedAndOpen() {
        ExpectOneBox(kFailureText, "Failure", MessageIcon::Error);
        EXPECT_FALSE(Freed());
    }

    // Declared before the other members, so it is destroyed after them.
    platformqt::QtDispatcher dispatcher;
    // A name in a reserved domain. No test of this fixture gets as far as posting to it; those
    // that expect a post set another site before their window opens.
    identity::Site site{"www.quindel.example", {}};
    platformqt::Translation translation;
    test::DialogSeams dialogs;
    // Whether the window showed the busy cursor as any message box came up since it opened.
    bool busyCursorUnderABox = false;
    // The window can delete itself after a successful post or on Escape. The guarded pointer then
    // turns null, which is how Freed and PostEnded notice and what spares TearDown a second
    // deletion.
    QPointer<FeedbackWindow> feedback;
};

// Compares with the application's current palette instead of fixed colours, so it holds under
// whatever style is active. All three marks must agree.
bool LooksChosen(const widgets::LinkLabel* panel) {
    const QPalette style = QApplication::palette();
    return panel->palette().color(QPalette::Window) == style.color(QPalette::Highlight) &&
           panel->palette().color(QPalette::WindowText) == style.color(QPalette::HighlightedText) &&
           panel->frameShadow() == QFrame::Sunken;
}

// Not simply the opposite of LooksChosen: a panel that has switched its colours but not its frame
// is neither. The tests therefore ask both questions of a panel.
bool LooksUnchosen(const widgets::LinkLabel* panel) {
    const QPalette style = QApplication::palette();
    return panel->palette().color(QPalette::Window) == style.color(QPalette::Window) &&
           panel->palette().color(QPalette::WindowText) == style.color(QPalette::WindowText) &&
           panel->frameShadow() == QFrame::Raised;
}

TEST_F(FeedbackWindowTest, AChoiceMovesBetweenThePanelsAndNeverGoesBackToNone) {
    EXPECT_TRUE(LooksUnchosen(LikeChoice(feedback)));
    EXPECT_TRUE(LooksUnchosen(DislikeChoice(feedback)));
    // The rows run in order on one window, each starting from the choice the row before left. The
    // second clicks a panel that is already chosen, which must not clear it, and the face rows
    // show that a click on the icon counts for its panel.
    const struct {
        const char* click;
        QWidget* target;
        bool likeChosen;
    } clicks[] = {
        {"like face", LikeIcon(feedback), true},
        {"like panel", LikeChoice(feedback), true},
        {"dislike panel", DislikeChoice(feedback), false},
        {"dislike face", DislikeIcon(feedback), false},
        {"like face again", LikeIcon(feedback), true},
    };
    for (const auto& c : clicks) {
        // The point is measured from the top left corner of the clicked widget.
        QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(LooksChosen(LikeChoice(feedback)), c.likeChosen) << c.click;
        EXPECT_EQ(LooksUnchosen(LikeChoice(feedback)), !c.likeChosen) << c.click;
        EXPECT_EQ(LooksChosen(DislikeChoice(feedback)), !c.likeChosen) << c.click;
        EXPECT_EQ(LooksUnchosen(DislikeChoice(feedback)), c.likeChosen) << c.click;
    }
}

// Tab reaches the pair of panels once: the first before any choice, the chosen one after. Space
// chooses, an arrow chooses the other panel and goes there. A screen reader reads each panel as
// a radio button with its checked state, and each text box by its caption.
TEST_F(FeedbackWindowTest, TheChoiceAndTheTextBoxesAnswerTheKeyboardAndAScreenReader) {
    // Without an active window the application has no focus widget, and the key presses below
    // would have no target.
    QApplication::setActiveWindow(feedback);
    ASSERT_TRUE(QTest::qWaitForWindowActive(feedback));
    // Sends the key to whatever has the focus now and returns what has it afterwards, so one
    // comparison checks both the key and where it led.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    };
    const auto checked = [](QWidget* panel) {
        return QAccessible::queryAccessibleInterface(panel)->state().checked != 0;
    };
    // Starting on Send makes the first Tab wrap round to the start of the tab order.
    SendButton(feedback)->setFocus();
    EXPECT_EQ(press(Qt::Key_Tab), LikeChoice(feedback)) << "Tab skips the choice";
    EXPECT_EQ(press(Qt::Key_Space), LikeChoice(feedback));
    EXPECT_TRUE(LooksChosen(LikeChoice(feedback)));
    EXPECT_TRUE(checked(LikeChoice(feedback)));
    EXPECT_EQ(press(Qt::Key_Right), DislikeChoice(feedback)) << "the arrow did not move the focus";
    EXPECT_TRUE(LooksChosen(DislikeChoice(feedback)));
    EXPECT_TRUE(LooksUnchosen(LikeChoice(feedback)));
    EXPECT_FALSE(checked(LikeChoice(feedback)));
    EXPECT_TRUE(checked(DislikeChoice(feedback)));
    // From the chosen second panel Tab goes straight on to the message. Shift+Tab must then return
    // to that panel and not to the first one.
    EXPECT_EQ(press(Qt::Key_Tab), MessageEdit(feedback));
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), DislikeChoice(feedback))
        << "Tab back does not land on the chosen panel";

    const struct {
        QWidget* widget;
        QAccessible::Role role;
        QString name;
    } read[] = {
        {LikeChoice(feedback), QAccessible::RadioButton, "I like it!"},
        {DislikeChoice(feedback), QAccessible::RadioButton, "I dislike it!"},
        {MessageEdit(feedback), QAccessible::EditableText, "What did you like or dislike?"},
        {EmailEdit(feedback), QAccessible::EditableText, "Include my e-mail:"},
    };
    for (const auto& r : read) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(r.widget);
        EXPECT_EQ(accessible->role(), r.role) << r.name.toStdString();
        EXPECT_EQ(accessible->text(QAccessible::Name), r.name);
    }
}

TEST_F(FeedbackWindowTest, EscapeInEitherTextBoxOrOnSendClosesAndFreesTheWindow) {
    // These are functions and not pointers because each round opens a new window, whose widgets
    // exist only after that.
    const std::function<QWidget*(FeedbackWindow*)> targets[] = {
        [](FeedbackWindow* f) { return MessageEdit(f); },
        [](FeedbackWindow* f) { return EmailEdit(f); },
        [](FeedbackWindow* f) { return SendButton(f); },
    };
    for (const auto& target : targets) {
        Open();
        QWidget* widget = target(feedback);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        // The class name is read only if the check fails, which means that the window, and the
        // widget with it, still exists.
        EXPECT_TRUE(Freed()) << widget->metaObject()->className();
    }
}

TEST_F(FeedbackWindowTest, EnterSendsFromTheEmailBoxButBreaksTheLineInTheMessage) {
    MessageEdit(feedback)->setFocus();
    QTest::keyClick(MessageEdit(feedback), Qt::Key_Return);
    // The line break arrived and nothing beeped, so Return did not press Send here.
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), "\n");
    EXPECT_EQ(dialogs.beeps, 0);

    EmailEdit(feedback)->setFocus();
    // The message holds only the line break typed above and no panel is chosen, so Send has
    // nothing to post. The beep is the proof that Enter pressed it.
    QTest::keyClick(EmailEdit(feedback), Qt::Key_Return);
    EXPECT_EQ(dialogs.beeps, 1) << "Send with nothing to say beeps";
}

TEST_F(FeedbackWindowTest, TheTextBoxesHoldNoMoreThanTheirLimits) {
    EmailEdit(feedback)->setText(QString(101, 'e'));
    EXPECT_EQ(EmailEdit(feedback)->text(), QString(100, 'e'));

    // Each line break counts as the CR LF it becomes in the message.
    MessageEdit(feedback)->setPlainText(QString(9990, 'a'));
    MessageEdit(feedback)->moveCursor(QTextCursor::End);
    // The limit is 10000 with a line break counted as two: 9990 + 2 + 6 for "bcdefg" + 2 makes
    // exactly 10000, so "ijk" is cut off.
    MessageEdit(feedback)->insertPlainText("\nbcdefg\nijk");
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), QString(9990, 'a') + "\nbcdefg\n");
    // Cutting the excess must belong to the same undo step as the paste, or one undo would leave
    // part of the text behind.
    MessageEdit(feedback)->undo();
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), QString(9990, 'a'))
        << "one undo takes the paste back";

    MessageEdit(feedback)->setPlainText(QString(9996, 'a'));
    MessageEdit(feedback)->moveCursor(QTextCursor::End);
    // Qt stores this break as a different character from a paragraph end, but it counts as two as
    // well: 9996 + 2 leaves room for "xy", and "z" is refused.
    QTest::keyClick(MessageEdit(feedback), Qt::Key_Return, Qt::ShiftModifier);  // a line separator
    QTest::keyClicks(MessageEdit(feedback), "xyz");
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), QString(9996, 'a') + "\nxy");

    const QString smile = QString::fromUtf8("\U0001F600");
    // The emoji takes two UTF-16 units, which makes 10001. Cutting just one unit would leave half
    // a character, so the whole emoji goes and 9999 remain.
    MessageEdit(feedback)->setPlainText(QString(9999, 'a') + smile);
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), QString(9999, 'a'))
        << "no half of a surrogate pair";
}

TEST_F(FeedbackWindowTest, NothingToSayOnlyBeeps) {
    // If Send did post by mistake, the refused connection would bring up the failure box, and the
    // check for no messages would catch it.
    test::RefusingPort down;
    for (const QString message : {"", " \n\t\n  \n"}) {
        Open({"127.0.0.1:" + QString::number(down.Port()), {}});
        // The address is invalid on purpose: an empty message must be noticed first, so that no
        // box complains about the address.
        Fill(FeedbackChoice::None, message, "not an address");
        Send();
        EXPECT_EQ(dialogs.beeps, 1);
        EXPECT_TRUE(dialogs.messages.empty());
        EXPECT_FALSE(Freed());
    }
}

// The window sends to the server's https listener unless a test opens it on another port.
class FeedbackSendTest : public FeedbackWindowTest {
  protected:
    // Runs before SetUp, so the first window already sends to the server. The site carries the
    // server's own authority, without which the certificate would not be accepted.
    FeedbackSendTest() { site = server.SiteAt(server.HttpsPort()); }

    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : server.Requests()) {
            bodies.push_back(request.body);
        }
        return bodies;
    }

    LoopbackServer server;
};

TEST_F(FeedbackSendTest, PostsTheChoiceTheTrimmedMessageAndTheEmailAsAForm) {
    server.SetReply(Reply::Text("OK"));
    const struct {
        FeedbackChoice choice;
        QString message;
        QString email;
        // What follows kFormStart. A carriage return (%0D) ends the choice's phrase, and line
        // breaks inside the message become %0D%0A. Outer blanks are trimmed, so "\n  first\nsecond
        // \n\n" is sent as first%0D%0Asecond. A choice without a message is still sent, a blank
        // address leaves out its field, and without a choice there is no phrase.
        std::string fields;
    } cases[] = {
        {FeedbackChoice::Like, "hello", "", "&feedback=I+like+it%21%0Dhello"},
        {FeedbackChoice::Like, "", "   ", "&feedback=I+like+it%21%0D"},
        {FeedbackChoice::Dislike, "\n  first\nsecond \n\n", " a.b+c@d-e.fg ",
         "&feedback=I+dislike+it%21%0Dfirst%0D%0Asecond&email=a.b%2Bc%40d-e.fg"},
        {FeedbackChoice::None, QString::fromUtf8("caf\u00e9 & more"), "",
         "&feedback=caf%C3%A9+%26+more"},
    };
    for (const auto& c : cases) {
        Open();
        Fill(c.choice, c.message, c.email);
        // The server keeps its requests from one case to the next, so each case counts from here.
        const size_t before = server.Requests().size();
        Send();
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1) << c.fields;
        EXPECT_EQ(requests.back().listener, Listener::Https);
        EXPECT_EQ(requests.back().method, "POST");
        EXPECT_EQ(requests.back().path, "/php/feedback.php");
        EXPECT_EQ(requests.back().body, kFormStart + c.fields);
        ExpectAcceptedAndClosed();
    }
}

TEST_F(FeedbackSendTest, OnlyOkAfterTrimmingIsAcceptedAndAnHttpsAnswerIsNeverRetried) {
    // Over https the body alone decides: OK with status 500 is accepted and ERROR is not. The
    // comparison is exact in case and content once the outer white space is gone.
    const struct {
        std::string answer;
        int status;
        bool accepted;
    } cases[] = {
        {"OK", 200, true},   {"OK \r\n\t\n", 200, true}, {"\r\n  OK", 200, true},
        {"ok", 200, false},  {"OK.", 200, false},        {"", 200, false},
        {"O K", 200, false}, {"ERROR", 500, false},      {"OK", 500, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer + " / " + std::to_string(c.status));
        server.SetReply(Reply::Text(c.answer, c.status));
        Open();
        Fill(FeedbackChoice::Like, "hello");
        const size_t before = server.Requests().size();
        Send();
        // Exactly one more request, for refusals too: an answer that came over https is final,
        // whatever it says.
        EXPECT_EQ(server.Requests().size(), before + 1);
        if (c.accepted) {
            ExpectAcceptedAndClosed();
        } else {
            ExpectRefusedAndOpen();
        }
    }
}

TEST_F(FeedbackSendTest, AFailedHttpsAttemptIsRepeatedOverHttp) {
    // On the plain listener's port the TLS handshake fails, and only http reaches the page.
    const struct {
        // Over plain http the status counts as well, so OK with status 500 is refused here
        // although the https test accepts it.
        std::string answer;
        int status;
        bool accepted;
    } cases[] = {{"OK\r\n", 200, true}, {"ERROR", 200, false}, {"OK", 500, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer + " / " + std::to_string(c.status));
        server.SetReply(Listener::Http, Reply::Text(c.answer, c.status));
        // Both attempts go to the same port, and only the scheme differs between them.
        Open(server.SiteAt(server.HttpPort()));
        Fill(FeedbackChoice::Dislike, "hello", "me@x.org");
        const size_t before = server.Requests().size();
        Send();
        const auto requests = server.Requests();
        // The failed handshake carries no HTTP request, so only the second attempt is recorded.
        ASSERT_EQ(requests.size(), before + 1);
        EXPECT_EQ(requests.back().listener, Listener::Http);
        EXPECT_EQ(requests.back().body,
                  kFormStart + "&feedback=I+dislike+it%21%0Dhello&email=me%40x.org");
        if (c.accepted) {
            ExpectAcceptedAndClosed();
        } else {
            ExpectRefusedAndOpen();
        }
    }
}

TEST_F(FeedbackSendTest, WhenBothAttemptsFailEverythingStaysForTheNextTry) {
    // The https listener hangs up on the first attempt and does not speak the second's plain
    // http.
    server.SetReply(Listener::Https, Reply::Failing(Reply::Kind::CloseWithoutAnswer));
    Fill(FeedbackChoice::Dislike, "line one\nline two", "me@x.org");
    Send();
    ExpectRefusedAndOpen();
    EXPECT_TRUE(LooksChosen(DislikeChoice(feedback)));
    EXPECT_EQ(MessageEdit(feedback)->toPlainText(), "line one\nline two");
    EXPECT_EQ(EmailEdit(feedback)->text(), "me@x.org");

    // No new window is opened here, so the box of the failed try has to be cleared by hand before
    // ExpectOneBox counts again.
    dialogs.messages.clear();
    server.SetReply(Reply::Text("OK"));
    // Taken after the first try, because the listener reads and records that request before it
    // hangs up.
    const size_t before = server.Requests().size();
    // Nothing is filled in again, so the body below shows that the choice, the message and the
    // address all survived the failure.
    Send();
    ASSERT_EQ(server.Requests().size(), before + 1);
    EXPECT_EQ(server.Requests().back().body,
              kFormStart + "&feedback=I+dislike+it%21%0Dline+one%0D%0Aline+two&email=me%40x.org");
    ExpectAcceptedAndClosed();
}

TEST_F(FeedbackSendTest, AnInvalidEmailIsReportedAndNothingIsSent) {
    Fill(FeedbackChoice::Like, "hello", "  me@x  ");
    Send();
    ExpectOneBox("Invalid e-mail address!", "Failure", MessageIcon::Error);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(Freed());
    // The box still holds what was typed, blanks included: trimming affects only the value that is
    // checked.
    EXPECT_EQ(EmailEdit(feedback)->text(), "  me@x  ");
}

TEST_F(FeedbackSendTest, ATranslationCaptionsTheWindowAndTheMessageKeepsTheEnglishPhrase) {
    // Each entry holds the English text in braces, followed by its translation. The heading has no
    // entry, so it is expected in English below.
    translation = {"Deutsch",
                   {
                       "{feedback}R\u00fcckmeldung",
                       "{I like it!}Gef\u00e4llt mir!",
                       "{I dislike it!}Gef\u00e4llt mir nicht!",
                       "{Send}Senden",
                       "{Include my e-mail:}Meine E-Mail:",
                       "{Your feedback is received.}Ihre R\u00fcckmeldung ist angekommen.",
                       "{Thank you!}Danke!",
                       "{Success}Erfolg",
                   }};
    Open();
    EXPECT_EQ(feedback->windowTitle(), "Arvelon Tally R\u00fcckmeldung");
    EXPECT_EQ(LikeChoice(feedback)->text(), "Gef\u00e4llt mir!");
    EXPECT_EQ(SendButton(feedback)->text(), "Senden");
    EXPECT_EQ(Heading(feedback)->text(), "We would really appreciate your feedback.");

    server.SetReply(Reply::Text("OK"));
    Fill(FeedbackChoice::Dislike, "gut");
    Send();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].body,
              kFormStart + "&feedback=I+dislike+it%21+%28Gef%C3%A4llt+mir+nicht%21%29%0Dgut");
    ExpectOneBox("Ihre R\u00fcckmeldung ist angekommen.\r\rDanke!", "Erfolg",
                 MessageIcon::Information);
}

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
  public:
    // Qt drops a filter by itself when the filter object is destroyed, so a counter on the stack
    // may go before the widget it watches.
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        // False lets the event travel on, so the widget still paints.
        return false;
    }
};

class FeedbackPostingTest : public FeedbackSendTest {
  protected:
    // Long enough for the checks below to run while the answer is held back, short enough to
    // come within the https attempt's time-out.
    static Reply SlowAnswer(const std::string& answer) {
        Reply reply = Reply::Text(answer);
        reply.delay = 3s;
        return reply;
    }

    // Focus, and with it every key, reaches only the active window.
    void ShowActive() {
        QApplication::setActiveWindow(feedback);
        ASSERT_TRUE(QTest::qWaitForWindowActive(feedback));
    }

    // The post has not ended: no answer shown, Send still off.
    bool StillPosting() const {
        // Asserted once more after a series of checks, this shows that they all ran before the
        // answer came.
        return dialogs.messages.empty() && !SendButton(feedback)->isEnabled();
    }

    // Every post's worker has ended, its hand-over served by the events processed meanwhile.
    static bool WaitForThePostsToEnd() {
        // Polls with no time-out and processes events in between. A blocking wait would stall this
        // thread while the dispatcher is still open and a worker may be waiting for it to take the
        // result.
        return QTest::qWaitFor([] { return platform::WorkerThread::WaitForAll(0ms); },
                               kLongestPostMs);
    }
};

TEST_F(FeedbackPostingTest, TheWindowPaintsAndAnswersWhileThePostWaitsForItsReply) {
    server.SetReply(SlowAnswer("OK"));
    Fill(FeedbackChoice::Like, "hello", "me@x.org");
    StartSending();
    ASSERT_TRUE(StillPosting()) << "Send returned only after the post";
    EXPECT_EQ(feedback->cursor().shape(), Qt::BusyCursor);

    bool timerFired = false;
    // The timer can fire only if this thread gets back to processing events while the post is
    // under way.
    QTimer::singleShot(0, feedback, [&timerFired] { timerFired = true; });
    PaintCounter counter(feedback);
    // Asks for a repaint, so that the count rises only if the window really paints during the
    // post.
    feedback->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerFired && counter.paints > 0; }));
    QAccessibleInterface* send = QAccessible::queryAccessibleInterface(SendButton(feedback));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(QAccessible::Name), "Send");
    EXPECT_TRUE(send->state().disabled);

    // Clicking a disabled button does nothing, so the signal is emitted directly to reach the
    // window's handler and show that it refuses a second post by itself. Enter in the e-mail box
    // tries the same from the keyboard.
    emit SendButton(feedback)->clicked();
    QTest::keyClick(EmailEdit(feedback), Qt::Key_Return);
    // Escape and the close box must both be refused during the post; otherwise the window would go
    // before it could show the answer.
    QTest::keyClick(MessageEdit(feedback), Qt::Key_Escape);
    EXPECT_FALSE(feedback->close()) << "the close box";
    EXPECT_FALSE(Freed());
    EXPECT_TRUE(feedback->isVisible());
    ASSERT_TRUE(StillPosting()) << "the checks above ran after the reply";

    ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
    EXPECT_EQ(server.Requests().size(), 1u) << "a second Send posted again";
    ExpectAcceptedAndClosed();
}

TEST_F(FeedbackPostingTest, TheFocusComesBackToWhereItWasWhenThePostEnds) {
    // A refusal keeps the window open, so there is still a place for the focus to return to.
    server.SetReply(Reply::Text("ERROR"));
    const std::function<QWidget*(FeedbackWindow*)> senders[] = {
        [](FeedbackWindow* f) { return SendButton(f); },  // Space on Send
        [](FeedbackWindow* f) { return EmailEdit(f); },   // Enter in the e-mail box
    };
    for (const auto& sender : senders) {
        Open();
        ShowActive();
        Fill(FeedbackChoice::Like, "hello");
        QWidget* focused = sender(feedback);
        focused->setFocus();
        QTest::keyClick(focused, focused == SendButton(feedback) ? Qt::Key_Space : Qt::Key_Return);
        ASSERT_TRUE(StillPosting());
        ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
        ExpectRefusedAndOpen();
        // Qt takes the focus away from a widget that is disabled, as Send is during the post, so
        // the window has to put it back.
        EXPECT_EQ(QApplication::focusWidget(), focused) << focused->metaObject()->className();
    }
}

TEST_F(FeedbackPostingTest, AWindowDeletedWithItsOwnerMidPostGetsNoAnswer) {
    server.SetReply(SlowAnswer("OK"));
    Fill(FeedbackChoice::Like, "hello");
    StartSending();
    ASSERT_TRUE(StillPosting());
    // The dispatcher stays open here, unlike in the next test, so the worker's result is still
    // handed over and finds its window gone.
    delete feedback.data();
    ASSERT_TRUE(WaitForThePostsToEnd());
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
}

// As main ends the program: the hand-over closes, the windows go, and the post's worker is
// released when its answer comes, without waiting for the user-interface thread.
TEST_F(FeedbackPostingTest, TheProgramEndsMidPostWithoutHangingOrShowingAnAnswer) {
    server.SetReply(SlowAnswer("OK"));
    Fill(FeedbackChoice::Like, "hello");
    StartSending();
    ASSERT_TRUE(StillPosting());
    dispatcher.Close();
    delete feedback.data();
    // Blocks without processing events, so a worker that waited for this thread would run into the
    // time-out and fail the check.
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(kLongestPostMs)));
    // Gives anything still queued for this thread its chance to run, so that the empty list of
    // boxes below means something.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
}  // namespace arvelon::ui
