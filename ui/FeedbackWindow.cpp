// FeedbackWindow: layout, the like and dislike panels, the message's limit and the Send steps.
#include "ui/FeedbackWindow.h"
#include "ui/MessageLines.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "online/EmailCheck.h"
#include "platform/WorkerThread.h"
#include "platformqt/AsciiText.h"
#include "platformwidgets/ChoicePanel.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/LinkLabel.h"
#include "platformwidgets/Placement.h"

namespace arvelon::ui {

namespace {

using widgets::Place;

// Client area in logical pixels (96 dpi); Qt scales it for the screen.
constexpr QSize kClientSize(525, 326);
constexpr QSize kFaceSize(32, 32);
constexpr int kMessageMaxLength = 10000;
constexpr int kEmailMaxLength = 100;

using widgets::TahomaFont;

QLabel* Label(QWidget* parent, QRect geometry, const QFont& font) {
    auto* label = Place<QLabel>(parent, geometry);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

widgets::ChoicePanel* ChoicePanel(QWidget* parent, QRect geometry) {
    auto* panel = Place<widgets::ChoicePanel>(parent, geometry);
    panel->setFont(TahomaFont(16));
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setLineWidth(1);
    // The panel fills itself with its own colour; the style draws its border only.
    panel->setAutoFillBackground(true);
    return panel;
}

// A click on the face falls through to its panel, which takes it as its own.
QLabel* FacePicture(QWidget* panel, const QString& picture, qreal pixelRatio) {
    auto* face = Place<QLabel>(panel, {4, 4, kFaceSize.width(), kFaceSize.height()});
    face->setPixmap(QIcon(picture).pixmap(kFaceSize, pixelRatio));
    face->setScaledContents(true);
    return face;
}

// The message box's length as the message holds it, each line break a CR LF.
int SentLength(const QTextDocument& document) {
    return static_cast<int>(MessageLines(document.toRawText()).size());
}

bool IsLineBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// How much of `inserted` stays when `excess` characters of the message must go, cutting from
// its end and never between the two halves of a surrogate pair.
qsizetype KeptLength(const QString& inserted, int excess) {
    qsizetype kept = inserted.size();
    while (excess > 0 && kept > 0) {
        --kept;
        excess -= IsLineBreak(inserted[kept]) ? 2 : 1;
    }
    if (kept > 0 && inserted[kept].isLowSurrogate() && inserted[kept - 1].isHighSurrogate()) {
        --kept;
    }
    return kept;
}

// Delivers one feedback on its own thread and hands the outcome to `ended` on the
// user-interface thread; it frees itself when done. Its fields and site are copied before it
// starts, so it reads nothing the user-interface thread may change meanwhile.
class FeedbackPost : public platform::WorkerThread {
  public:
    FeedbackPost(QStringList fields, identity::Site site, platform::Dispatcher& dispatcher,
                 std::function<void(bool)> ended)
        : fields_(std::move(fields)),
          site_(std::move(site)),
          dispatcher_(dispatcher),
          ended_(std::move(ended)) {}

  protected:
    // When the program closes the hand-over first, RunOnUiThreadAndWait raises and the outcome is
    // lost with the window.
    void Run() override {
        const bool accepted = online::DeliverFeedback(fields_, site_);
        dispatcher_.RunOnUiThreadAndWait([this, accepted] { ended_(accepted); });
    }

  private:
    const QStringList fields_;
    const identity::Site site_;
    platform::Dispatcher& dispatcher_;
    const std::function<void(bool)> ended_;
};

}  // namespace

FeedbackWindow::FeedbackWindow(identity::Identity identity, identity::Site site,
                               platform::Dispatcher& dispatcher, QWidget* parent,
                               platformqt::Translation translation)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      identity_(std::move(identity)),
      site_(std::move(site)),
      dispatcher_(dispatcher),
      translation_(std::move(translation)),
      styleColours_(QApplication::palette()) {
    setObjectName("FeedbackWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(TahomaFont(11));
    setFixedSize(kClientSize);
    widgets::CentreOnScreen(this, parent);
    CreateChoicePanels();
    CreateTextControls();
    CreateBottomPanels();
    SetCaptions();
    // Typing goes to the message at once; the choice is a Tab away.
    messageEdit_->setFocus(Qt::OtherFocusReason);
}

void FeedbackWindow::CreateChoicePanels() {
    choiceRow_ = Place<QFrame>(this, {0, 0, 525, 46});
    likeChoice_ = ChoicePanel(choiceRow_, {3, 3, 257, 40});
    likeChoice_->setObjectName("likeChoice");
    likeIcon_ = FacePicture(likeChoice_, ":/images/like.svg", devicePixelRatioF());
    likeIcon_->setObjectName("likeIcon");
    connect(likeChoice_, &widgets::LinkLabel::clicked, this, &FeedbackWindow::ChooseLike);
    dislikeChoice_ = ChoicePanel(choiceRow_, {266, 3, 256, 40});
    dislikeChoice_->setObjectName("dislikeChoice");
    dislikeIcon_ = FacePicture(dislikeChoice_, ":/images/dislike.svg", devicePixelRatioF());
    dislikeIcon_->setObjectName("dislikeIcon");
    connect(dislikeChoice_, &widgets::LinkLabel::clicked, this, &FeedbackWindow::ChooseDislike);
    widgets::ChoicePanel::Pair(*likeChoice_, *dislikeChoice_);
    Choose(online::FeedbackChoice::None);
}

void FeedbackWindow::CreateTextControls() {
    heading_ = Label(this, {3, 49, 519, 19}, TahomaFont(16));
    heading_->setObjectName("heading");
    messageCaption_ = Label(this, {3, 74, 519, 16}, TahomaFont(13, true));
    messageEdit_ = Place<QPlainTextEdit>(this, {3, 96, 519, 157});
    messageEdit_->setObjectName("messageEdit");
    messageEdit_->setFont(TahomaFont(13));
    messageEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    messageEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    messageEdit_->setTabChangesFocus(true);
    messageCaption_->setBuddy(messageEdit_);  // names the box for a screen reader
    connect(messageEdit_->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { LimitMessage(position, added); });
}

void FeedbackWindow::CreateBottomPanels() {
    emailRow_ = Place<QFrame>(this, {0, 256, 525, 30});
    emailCaption_ = Label(emailRow_, {3, 3, 107, 24}, TahomaFont(13));
    emailCaption_->setAlignment(Qt::AlignCenter);
    emailEdit_ = Place<QLineEdit>(emailRow_, {116, 3, 406, 24});
    emailEdit_->setObjectName("emailEdit");
    emailEdit_->setFont(TahomaFont(13));
    emailEdit_->setMaxLength(kEmailMaxLength);
    emailCaption_->setBuddy(emailEdit_);

    buttonRow_ = Place<QFrame>(this, {0, 286, 525, 40});
    sendButton_ = Place<QPushButton>(buttonRow_, {342, 3, 180, 34});
    sendButton_->setObjectName("sendButton");
    sendButton_->setFont(TahomaFont(13, true));
    sendButton_->setIcon(QIcon(":/images/envelope.svg"));
    sendButton_->setIconSize({16, 16});
    // The envelope sits 3 pixels in from the left edge, the caption right after it.
    sendButton_->setStyleSheet("QPushButton { text-align: left; padding-left: 3px; }");
    // Enter presses Send anywhere but in the message box, which takes it as a line break.
    sendButton_->setDefault(true);
    connect(sendButton_, &QPushButton::clicked, this, &FeedbackWindow::Send);
}

void FeedbackWindow::SetCaptions() {
    setWindowTitle(identity_.ProductName + " " + Translate("feedback"));
    heading_->setText(Translate("We would really appreciate your feedback."));
    messageCaption_->setText(Translate("What did you like or dislike?"));
    emailCaption_->setText(Translate("Include my e-mail:"));
    sendButton_->setText(Translate("Send"));
    likeChoice_->setText(Translate("I like it!"));
    dislikeChoice_->setText(Translate("I dislike it!"));
}

void FeedbackWindow::ChooseLike() {
    Choose(online::FeedbackChoice::Like);
}

void FeedbackWindow::ChooseDislike() {
    Choose(online::FeedbackChoice::Dislike);
}

void FeedbackWindow::Choose(online::FeedbackChoice choice) {
    choice_ = choice;
    ShowChosen(likeChoice_, choice == online::FeedbackChoice::Like);
    ShowChosen(dislikeChoice_, choice == online::FeedbackChoice::Dislike);
}

void FeedbackWindow::ShowChosen(widgets::ChoicePanel* panel, bool chosen) {
    panel->SetChosen(chosen);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window,
                     styleColours_.color(chosen ? QPalette::Highlight : QPalette::Window));
    palette.setColor(QPalette::WindowText, styleColours_.color(chosen ? QPalette::HighlightedText
                                                                      : QPalette::WindowText));
    panel->setPalette(palette);
    panel->setFrameShadow(chosen ? QFrame::Sunken : QFrame::Raised);
}

// Text typed or pasted past the limit is cut from the end of what came in, in the same undo
// step, so that one undo takes back the whole insertion.
void FeedbackWindow::LimitMessage(int position, int added) {
    QTextDocument* document = messageEdit_->document();
    const int excess = SentLength(*document) - kMessageMaxLength;
    if (excess <= 0 || added <= 0) {
        return;
    }
    const int end = std::min(position + added, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const auto kept = KeptLength(cursor.selectedText(), excess);
    cursor.setPosition(position + static_cast<int>(kept));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
}

void FeedbackWindow::Send() {
    if (posting_) {
        return;
    }
    const QString message =
        online::FeedbackText(choice_, likeChoice_->text(), dislikeChoice_->text(),
                             MessageLines(messageEdit_->document()->toRawText()));
    if (message.isEmpty()) {
        widgets::Beep();
        return;
    }
    const QString email = platformqt::TrimBlanks(emailEdit_->text());
    if (!email.isEmpty() && !online::IsValidEmail(email)) {
        widgets::MessageBox(this, {Translate("Invalid e-mail address!"), Translate("Failure"),
                                   widgets::MessageIcon::Error});
        return;
    }
    StartPost(message, email);
}

void FeedbackWindow::StartPost(const QString& message, const QString& email) {
    ShowPosting(true);
    // The window may be gone when the answer comes, deleted with its owner.
    auto ended = [window = QPointer<FeedbackWindow>(this)](bool accepted) {
        if (window) {
            window->PostEnded(accepted);
        }
    };
    try {
        platform::WorkerThread::StartDetached(
            std::make_unique<FeedbackPost>(online::FeedbackFields(identity_, message, email), site_,
                                           dispatcher_, std::move(ended)));
    } catch (const std::exception&) {
        PostEnded(false);
    }
}

void FeedbackWindow::PostEnded(bool accepted) {
    ShowPosting(false);
    if (!accepted) {
        widgets::MessageBox(
            this, {Translate("Something went wrong. Your feedback could not be delivered.") +
                       "\r\r" + Translate("Please try again later."),
                   Translate("Failure"), widgets::MessageIcon::Error});
        return;
    }
    widgets::MessageBox(this,
                        {Translate("Your feedback is received.") + "\r\r" + Translate("Thank you!"),
                         Translate("Success"), widgets::MessageIcon::Information});
    close();
}

void FeedbackWindow::ShowPosting(bool posting) {
    posting_ = posting;
    if (posting) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    focusParking_.SetEnabled(sendButton_, !posting);
    // What is typed meanwhile would not be sent, and a window that closes on success would lose it.
    messageEdit_->setReadOnly(posting);
    emailEdit_->setReadOnly(posting);
}

QString FeedbackWindow::Translate(const QString& source) const {
    return platformqt::Translate(source, translation_);
}

// Escape and the close box wait for the post's answer, which would otherwise find no window.
void FeedbackWindow::reject() {
    if (!posting_) {
        QDialog::reject();
    }
}

}  // namespace arvelon::ui
