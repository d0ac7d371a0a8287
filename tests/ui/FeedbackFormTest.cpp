// TFeedbackForm with real widgets and a real server on loopback: choosing, the memo's limit,
// the keys, what Send posts and shows for every answer the maker's page can give, and the
// window's life while the post runs on its worker thread.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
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

#include "LoopbackServer.h"
#include "RefusingPort.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/LinkLabel.h"
#include "platformqt/QtDispatcher.h"
#include "platform/WorkerThread.h"
#include "platformqt/Translate.h"
#include "ui/FeedbackForm.h"

namespace arvelon::ui {
namespace {

using platform::MessageIcon;
using test::Listener;
using test::LoopbackServer;
using test::Reply;
using namespace std::chrono_literals;

// The fields that open each post body, form-encoded: a space becomes "+" and the hyphen stays.
// They follow from the third and fourth strings Open gives the window, "QUINDEL - Arvelon Tally"
// and "2.2", so a change there must be made here too.
const std::string kFormStart = "cmd=feedback&appname=QUINDEL+-+Arvelon+Tally&version=2.2";
const QString kSuccessText = "Your feedback is received.\r\rThank you!";
const QString kFailureText =
    "Something went wrong. Your feedback could not be delivered.\r\rPlease try again later.";
// Both attempts at their time-outs, with room to spare.
constexpr int kLongestPostMs = 20000;

// What is kept of a message box. The cursor is sampled at the moment the box comes up, because by
// the time a test looks, the window may be gone.
struct ShownBox {
    platform::MessageBoxRequest request;
    bool busyCursor = false;
};

// Holds one window at a time and puts recorders in place of the message box and the beep, so a
// test runs on with nobody there to press OK. A test that needs another site or translation sets
// the member and calls Open again.
class FeedbackFormTest : public ::testing::Test {
  protected:
    // The dispatcher and both handlers are in place before the first window exists. The handlers
    // capture this fixture, which is why TearDown has to take them out again.
    void SetUp() override {
        platform::InstallDispatcher(dispatcher.get());
        platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
            boxes.push_back({request, form && form->cursor().shape() == Qt::BusyCursor});
        });
        platform::SetBeepHandler([this] { ++beeps; });
        Open();
    }

    // As the program ends: the hand-over closes before the window goes, and no post outlives it.
    void TearDown() override {
        dispatcher->Close();
        // The pointer is null when the window has already freed itself, and deleting null does
        // nothing, so this also serves tests that closed it.
        delete form.data();
        EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(kLongestPostMs)));
        // Comes after the wait, when no worker is left to hand anything over, and before the
        // fixture destroys the dispatcher it owns, which would leave the installed pointer
        // dangling.
        platform::InstallDispatcher(nullptr);
        platform::SetMessageBoxHandler({});
        platform::SetBeepHandler({});
    }

    // A new window that sends to `site`, its captions through `translation`.
    void Open() {
        // The old window goes first and the records are cleared after it, so nothing it reported
        // while going counts for the new one. Tests that loop over cases rely on this to expect
        // exactly one box or beep in each round.
        delete form.data();
        boxes.clear();
        beeps = 0;
        // The second string begins the window's title and the third is posted as the appname.
        // Until the constructor returns, form is still null, so the box handler tests it before
        // asking for the cursor.
        form = new TFeedbackForm({"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"},
                                 site, nullptr, translation);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    }

    // Deletions the window asked for take place; true when it is gone.
    bool Freed() {
        // A deferred deletion stays queued until an event loop takes it up, and a test body is not
        // one. The null receiver sends the queued deletions of all objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return form.isNull();
    }

    // A null `choose` leaves the choice as it is. Both text boxes are overwritten, so leaving out
    // `email` empties that box.
    void Fill(void (TFeedbackForm::*choose)(), const QString& memo, const QString& email = {}) {
        if (choose != nullptr) {
            (form->*choose)();
        }
        form->Memo1->setPlainText(memo);
        form->Edit1->setText(email);
    }

    // The site is stored, so a later plain Open in the same test sends to the same place.
    void Open(const identity::Site& at) {
        site = at;
        Open();
    }

    // Presses Send and returns while its post runs, if there is one.
    void StartSending() { form->BitBtn1->click(); }

    // The window's answer is in, or the window is gone: Send is back on.
    bool PostEnded() const { return form.isNull() || form->BitBtn1->isEnabled(); }

    // The wait processes events, which the worker's result needs to reach the window. When Send
    // starts no post, the button is still on and this returns at once.
    void Send() {
        StartSending();
        ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
    }

    void ExpectOneBox(const QString& text, const QString& caption, MessageIcon icon) {
        // Stops here unless there is exactly one box, since the lines below read the first
        // element.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].request.text, text);
        EXPECT_EQ(boxes[0].request.caption, caption);
        EXPECT_EQ(boxes[0].request.icon, icon);
        EXPECT_FALSE(boxes[0].busyCursor) << "the busy cursor outlived the post";
    }

    // Leaves `form` null on success, so a test has to call Open before it touches the window
    // again.
    void ExpectAcceptedAndClosed() {
        ExpectOneBox(kSuccessText, "Success", MessageIcon::Information);
        EXPECT_TRUE(Freed());
    }

    void ExpectRefusedAndOpen() {
        ExpectOneBox(kFailureText, "Failure", MessageIcon::Error);
        EXPECT_FALSE(Freed());
    }

    std::unique_ptr<platform::QtDispatcher> dispatcher = std::make_unique<platform::QtDispatcher>();
    // None of the tests on this fixture alone posts anything. FeedbackSendTest puts a loopback
    // address here before the first window opens.
    identity::Site site{"www.quindel.example", {}};
    platform::Translation translation;
    // Turns null by itself when the window is destroyed, which is what Freed and PostEnded go by.
    QPointer<TFeedbackForm> form;
    std::vector<ShownBox> boxes;
    int beeps = 0;
};

// Compares with the application's palette rather than fixed colours, so the check does not depend
// on the desktop's theme. Both colours and the frame must agree.
bool LooksChosen(const platform::LinkLabel* panel) {
    const QPalette style = QApplication::palette();
    return panel->palette().color(QPalette::Window) == style.color(QPalette::Highlight) &&
           panel->palette().color(QPalette::WindowText) == style.color(QPalette::HighlightedText) &&
           panel->frameShadow() == QFrame::Sunken;
}

// Not the negation of LooksChosen: a panel with highlight colours but a raised frame is neither.
// Tests ask both questions so that a half-changed panel is caught.
bool LooksUnchosen(const platform::LinkLabel* panel) {
    const QPalette style = QApplication::palette();
    return panel->palette().color(QPalette::Window) == style.color(QPalette::Window) &&
           panel->palette().color(QPalette::WindowText) == style.color(QPalette::WindowText) &&
           panel->frameShadow() == QFrame::Raised;
}

TEST_F(FeedbackFormTest, AChoiceMovesBetweenThePanelsAndNeverGoesBackToNone) {
    EXPECT_TRUE(LooksUnchosen(form->Panel4));
    EXPECT_TRUE(LooksUnchosen(form->Panel5));
    // Each row starts from the state the row before it left. The second click lands on the panel
    // already chosen and must not switch it off, and the fourth does the same for dislike through
    // its picture.
    const struct {
        const char* click;
        QWidget* target;
        bool likeChosen;
    } clicks[] = {
        {"like face", form->Image1, true},       {"like panel", form->Panel4, true},
        {"dislike panel", form->Panel5, false},  {"dislike face", form->Image2, false},
        {"like face again", form->Image1, true},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(LooksChosen(form->Panel4), c.likeChosen) << c.click;
        EXPECT_EQ(LooksUnchosen(form->Panel4), !c.likeChosen) << c.click;
        EXPECT_EQ(LooksChosen(form->Panel5), !c.likeChosen) << c.click;
        EXPECT_EQ(LooksUnchosen(form->Panel5), c.likeChosen) << c.click;
    }
}

TEST_F(FeedbackFormTest, EscapeInTheMemoTheEmailBoxOrOnSendClosesAndFreesTheWindow) {
    // Functions rather than widget pointers, because each round opens a new window and pointers
    // into the old one would dangle.
    const std::function<QWidget*(TFeedbackForm*)> targets[] = {
        [](TFeedbackForm* f) { return f->Memo1; },
        [](TFeedbackForm* f) { return f->Edit1; },
        [](TFeedbackForm* f) { return f->BitBtn1; },
    };
    for (const auto& target : targets) {
        Open();
        QWidget* widget = target(form);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        // The class name is read only when the expectation fails, which is when the window and its
        // widget still exist.
        EXPECT_TRUE(Freed()) << widget->metaObject()->className();
    }
}

TEST_F(FeedbackFormTest, EnterSendsFromTheEmailBoxButBreaksTheLineInTheMemo) {
    form->Memo1->setFocus();
    QTest::keyClick(form->Memo1, Qt::Key_Return);
    EXPECT_EQ(form->Memo1->toPlainText(), "\n");
    EXPECT_EQ(beeps, 0);

    form->Edit1->setFocus();
    // The memo holds just the line break typed above and no panel is chosen, so after trimming
    // there is nothing to send. The beep shows that Enter reached Send.
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    EXPECT_EQ(beeps, 1) << "Send with nothing to say beeps";
}

TEST_F(FeedbackFormTest, TheTextBoxesHoldNoMoreThanTheirLimits) {
    form->Edit1->setText(QString(101, 'e'));
    EXPECT_EQ(form->Edit1->text(), QString(100, 'e'));

    // Each line break counts as the CR LF it becomes in the message.
    form->Memo1->setPlainText(QString(9990, 'a'));
    form->Memo1->moveCursor(QTextCursor::End);
    // The limit is 10000. 9990 letters, 2 for the first break, 6 letters and 2 for the second
    // break fill it exactly, so "ijk" is dropped while the part that fits is kept.
    form->Memo1->insertPlainText("\nbcdefg\nijk");
    EXPECT_EQ(form->Memo1->toPlainText(), QString(9990, 'a') + "\nbcdefg\n");
    // setPlainText starts a fresh undo history, so the one step to undo is the insertion together
    // with the cut that made it fit.
    form->Memo1->undo();
    EXPECT_EQ(form->Memo1->toPlainText(), QString(9990, 'a')) << "one undo takes the paste back";

    form->Memo1->setPlainText(QString(9996, 'a'));
    form->Memo1->moveCursor(QTextCursor::End);
    // The separator counts as two like any other break: 9996 + 2 leaves room for "x" and "y", and
    // "z" is refused. toPlainText gives the separator back as "\n".
    QTest::keyClick(form->Memo1, Qt::Key_Return, Qt::ShiftModifier);  // a line separator
    QTest::keyClicks(form->Memo1, "xyz");
    EXPECT_EQ(form->Memo1->toPlainText(), QString(9996, 'a') + "\nxy");

    const QString smile = QString::fromUtf8("\U0001F600");
    // The emoji takes two UTF-16 units, so the text would be 10001 long. One unit would still fit,
    // but half a character is no valid text, so both go.
    form->Memo1->setPlainText(QString(9999, 'a') + smile);
    EXPECT_EQ(form->Memo1->toPlainText(), QString(9999, 'a')) << "no half of a surrogate pair";
}

TEST_F(FeedbackFormTest, NothingToSayOnlyBeeps) {
    test::RefusingPort down;
    // The second memo is not empty but holds nothing except white space, which must count as
    // nothing to say.
    for (const QString memo : {"", " \n\t\n  \n"}) {
        Open({"127.0.0.1:" + QString::number(down.Port()), {}});
        // The bad address is there on purpose: with nothing to say, Send must stop before it
        // checks the e-mail, or a box would come up. A post would end in a box as well, whichever
        // way it went.
        Fill(nullptr, memo, "not an address");
        Send();
        EXPECT_EQ(beeps, 1);
        EXPECT_TRUE(boxes.empty());
        EXPECT_FALSE(Freed());
    }
}

// The window sends to the server's https listener unless a test opens it on another port.
class FeedbackSendTest : public FeedbackFormTest {
  protected:
    // The server is a member and already exists here, while SetUp runs after the constructor, so
    // even the first window gets this site.
    FeedbackSendTest() { site = server.SiteAt(server.HttpsPort()); }

    std::vector<std::string> Bodies() const {
        std::vector<std::string> bodies;
        for (const auto& request : server.Requests()) {
            bodies.push_back(request.body);
        }
        return bodies;
    }

    // Outlives TearDown, which waits for the workers, so no post is still running when the server
    // is destroyed.
    LoopbackServer server;
};

TEST_F(FeedbackSendTest, PostsTheChoiceTheTrimmedMemoAndTheEmailAsAForm) {
    server.SetReply(Reply::Text("OK"));
    // A lone CR (%0D) parts the phrase from the memo, while breaks inside the memo become CR LF
    // (%0D%0A). In the third case the outer white space goes and "first\nsecond" is left. A choice
    // without a memo still posts and keeps its CR, a blank e-mail adds no field, and without a
    // choice there is neither phrase nor CR.
    const struct {
        void (TFeedbackForm::*choose)();
        QString memo;
        QString email;
        std::string fields;
    } cases[] = {
        {&TFeedbackForm::Image1Click, "hello", "", "&feedback=I+like+it%21%0Dhello"},
        {&TFeedbackForm::Image1Click, "", "   ", "&feedback=I+like+it%21%0D"},
        {&TFeedbackForm::Image2Click, "\n  first\nsecond \n\n", " a.b+c@d-e.fg ",
         "&feedback=I+dislike+it%21%0Dfirst%0D%0Asecond&email=a.b%2Bc%40d-e.fg"},
        {nullptr, QString::fromUtf8("caf\u00e9 & more"), "", "&feedback=caf%C3%A9+%26+more"},
    };
    for (const auto& c : cases) {
        Open();
        Fill(c.choose, c.memo, c.email);
        // The server keeps its requests from one case to the next, so each case checks the
        // increase, not the total.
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
    // The comparison is exact and heeds case once white space at the ends is gone. Over https the
    // text decides and the status does not: "OK" with 500 is accepted, an empty answer with 200 is
    // refused.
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
        Fill(&TFeedbackForm::Image1Click, "hello");
        const size_t before = server.Requests().size();
        Send();
        // Holds for refused answers too: any answer over https settles the matter, and a second
        // request would deliver the feedback twice.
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
        std::string answer;
        int status;
        bool accepted;
    } cases[] = {{"OK\r\n", 200, true}, {"ERROR", 200, false}, {"OK", 500, false}};
    // Over plain http the status counts as well: "OK" with 500 is refused here, though the same
    // answer over https is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer + " / " + std::to_string(c.status));
        server.SetReply(Listener::Http, Reply::Text(c.answer, c.status));
        Open(server.SiteAt(server.HttpPort()));
        Fill(&TFeedbackForm::Image2Click, "hello", "me@x.org");
        const size_t before = server.Requests().size();
        Send();
        const auto requests = server.Requests();
        // The attempt that broke off in the handshake carried no request, so the count rises by
        // one, not two.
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
    Fill(&TFeedbackForm::Image2Click, "line one\nline two", "me@x.org");
    Send();
    ExpectRefusedAndOpen();
    EXPECT_TRUE(LooksChosen(form->Panel5));
    EXPECT_EQ(form->Memo1->toPlainText(), "line one\nline two");
    EXPECT_EQ(form->Edit1->text(), "me@x.org");

    // The same window sends again without Open, so the first box has to be cleared by hand or
    // ExpectOneBox would find two.
    boxes.clear();
    server.SetReply(Reply::Text("OK"));
    // Taken after the failed round, so the check does not depend on whether its attempts were
    // recorded as requests.
    const size_t before = server.Requests().size();
    Send();
    ASSERT_EQ(server.Requests().size(), before + 1);
    EXPECT_EQ(server.Requests().back().body,
              kFormStart + "&feedback=I+dislike+it%21%0Dline+one%0D%0Aline+two&email=me%40x.org");
    ExpectAcceptedAndClosed();
}

TEST_F(FeedbackSendTest, AnInvalidEmailIsReportedAndNothingIsSent) {
    Fill(&TFeedbackForm::Image1Click, "hello", "  me@x  ");
    Send();
    ExpectOneBox("Invalid e-mail address!", "Failure", MessageIcon::Error);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(Freed());
    // Trimming works on a copy: the box keeps the spaces the user typed.
    EXPECT_EQ(form->Edit1->text(), "  me@x  ");
}

TEST_F(FeedbackSendTest, ATranslationCaptionsTheWindowAndTheMessageKeepsTheEnglishPhrase) {
    // Each entry holds the English text in braces and then its translation. The heading has none,
    // so it stays English below.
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
    EXPECT_EQ(form->windowTitle(), "Arvelon Tally R\u00fcckmeldung");
    EXPECT_EQ(form->Panel4->text(), "Gef\u00e4llt mir!");
    EXPECT_EQ(form->BitBtn1->text(), "Senden");
    EXPECT_EQ(form->Label1->text(), "We would really appreciate your feedback.");

    server.SetReply(Reply::Text("OK"));
    Fill(&TFeedbackForm::Image2Click, "gut");
    Send();
    ASSERT_EQ(server.Requests().size(), 1u);
    // The English phrase comes first and the translation follows in parentheses (%28 and %29), so
    // the receiver can read the choice whatever the window's language.
    EXPECT_EQ(server.Requests()[0].body,
              kFormStart + "&feedback=I+dislike+it%21+%28Gef%C3%A4llt+mir+nicht%21%29%0Dgut");
    ExpectOneBox("Ihre R\u00fcckmeldung ist angekommen.\r\rDanke!", "Erfolg",
                 MessageIcon::Information);
}

// Counts the paint events that reach a widget.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

  protected:
    // Returning false lets the event go on to the widget, so counting does not stop the painting.
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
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
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }

    // The post has not ended: no answer shown, Send still off.
    bool StillPosting() const { return boxes.empty() && !form->BitBtn1->isEnabled(); }

    // Every post's worker has ended, its hand-over served by the events processed meanwhile.
    static bool WaitForThePostsToEnd() {
        // Asks with no waiting time, so qWaitFor can process events between the questions. One
        // long blocking wait would keep the hand-overs from being served.
        return QTest::qWaitFor([] { return platform::WorkerThread::WaitForAll(0ms); }, kLongestPostMs);
    }
};

TEST_F(FeedbackPostingTest, TheWindowPaintsAndAnswersWhileThePostWaitsForItsReply) {
    server.SetReply(SlowAnswer("OK"));
    Fill(&TFeedbackForm::Image1Click, "hello", "me@x.org");
    StartSending();
    ASSERT_TRUE(StillPosting()) << "Send returned only after the post";
    EXPECT_EQ(form->cursor().shape(), Qt::BusyCursor);

    bool timerFired = false;
    // Neither the timer nor the requested paint can happen unless the event loop runs, so together
    // they show that the post does not block this thread.
    QTimer::singleShot(0, form, [&timerFired] { timerFired = true; });
    PaintCounter counter(form);
    form->update();
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerFired && counter.paints > 0; }));
    QAccessibleInterface* send = QAccessible::queryAccessibleInterface(form->BitBtn1);
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send->text(QAccessible::Name), "Send");
    EXPECT_TRUE(send->state().disabled);

    // Calls the handler directly, past the disabled button, so the handler itself has to turn away
    // a second post. The lines after it try Enter, Escape and closing.
    form->BitBtn1Click();
    QTest::keyClick(form->Edit1, Qt::Key_Return);
    QTest::keyClick(form->Memo1, Qt::Key_Escape);
    EXPECT_FALSE(form->close()) << "the close box";
    EXPECT_FALSE(Freed());
    EXPECT_TRUE(form->isVisible());
    // Without this the refusals above would prove nothing, as the post might already have been
    // over.
    ASSERT_TRUE(StillPosting()) << "the checks above ran after the reply";

    ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
    EXPECT_EQ(server.Requests().size(), 1u) << "a second Send posted again";
    ExpectAcceptedAndClosed();
}

TEST_F(FeedbackPostingTest, TheFocusComesBackToWhereItWasWhenThePostEnds) {
    // A refusal keeps the window open, so there is still a focus to look at afterwards.
    server.SetReply(Reply::Text("ERROR"));
    const std::function<QWidget*(TFeedbackForm*)> senders[] = {
        [](TFeedbackForm* f) { return f->BitBtn1; },  // Space on Send
        [](TFeedbackForm* f) { return f->Edit1; },    // Enter in the e-mail box
    };
    for (const auto& sender : senders) {
        Open();
        ShowActive();
        Fill(&TFeedbackForm::Image1Click, "hello");
        QWidget* focused = sender(form);
        focused->setFocus();
        // Space presses a focused button, and Enter in the e-mail box sends. Send is disabled
        // during the post and a disabled widget cannot hold the focus, so the window has to put it
        // back.
        QTest::keyClick(focused, focused == form->BitBtn1 ? Qt::Key_Space : Qt::Key_Return);
        ASSERT_TRUE(StillPosting());
        ASSERT_TRUE(QTest::qWaitFor([this] { return PostEnded(); }, kLongestPostMs));
        ExpectRefusedAndOpen();
        EXPECT_EQ(QApplication::focusWidget(), focused) << focused->metaObject()->className();
    }
}

TEST_F(FeedbackPostingTest, AWindowDeletedWithItsOwnerMidPostGetsNoAnswer) {
    server.SetReply(SlowAnswer("OK"));
    Fill(&TFeedbackForm::Image1Click, "hello");
    StartSending();
    ASSERT_TRUE(StillPosting());
    // Deleting goes past the refusal that close() meets during a post.
    delete form.data();
    // Events are processed here with the dispatcher still open, so a result for the deleted window
    // has its chance to arrive and must show nothing.
    ASSERT_TRUE(WaitForThePostsToEnd());
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

// As main ends the program: the hand-over closes, the windows go, and the post's worker is
// released when its answer comes, without waiting for the user-interface thread.
TEST_F(FeedbackPostingTest, TheProgramEndsMidPostWithoutHangingOrShowingAnAnswer) {
    server.SetReply(SlowAnswer("OK"));
    Fill(&TFeedbackForm::Image1Click, "hello");
    StartSending();
    ASSERT_TRUE(StillPosting());
    dispatcher->Close();
    delete form.data();
    // This wait processes no events. A worker that needed this thread to take its result would
    // keep it waiting until the time ran out.
    EXPECT_TRUE(platform::WorkerThread::WaitForAll(std::chrono::milliseconds(kLongestPostMs)));
    // Lets anything still queued run, so that a late answer would show up in `boxes`.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
}  // namespace arvelon::ui
