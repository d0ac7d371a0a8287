// TFeedbackForm: layout, the like and dislike panels, the memo's limit and the Send steps.
#include "ui/FeedbackForm.h"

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
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/LinkLabel.h"
#include "platformwidgets/Placement.h"

namespace arvelon::ui {

namespace {

using platform::Place;

// Client area in logical pixels (96 dpi); Qt scales it for the screen.
constexpr QSize kClientSize(525, 326);
constexpr QSize kFaceSize(32, 32);
constexpr int kMemoMaxLength = 10000;
constexpr int kEmailMaxLength = 100;

using platform::Tahoma;

QLabel* Label(QWidget* parent, QRect geometry, const QFont& font) {
    auto* label = Place<QLabel>(parent, geometry);
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    return label;
}

platform::LinkLabel* ChoicePanel(QWidget* parent, QRect geometry) {
    auto* panel = Place<platform::LinkLabel>(parent, geometry, QString());
    panel->setFont(Tahoma(16));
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

// The memo's length as the message holds it, each line break a CR LF.
int SentLength(const QTextDocument& document) {
    return static_cast<int>(online::MemoLines(document.toRawText()).size());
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
    FeedbackPost(QStringList fields, identity::Site site, std::function<void(bool)> ended)
        : fields_(std::move(fields)), site_(std::move(site)), ended_(std::move(ended)) {}

  protected:
    // When the program closes the hand-over first, Synchronize raises and the outcome is lost
    // with the window.
    void Execute() override {
        const bool accepted = online::DeliverFeedback(fields_, site_);
        Synchronize([this, accepted] { ended_(accepted); });
    }

  private:
    const QStringList fields_;
    const identity::Site site_;
    const std::function<void(bool)> ended_;
};

}  // namespace

TFeedbackForm::TFeedbackForm(identity::Identity identity, identity::Site site, QWidget* parent,
                             platform::Translation translation)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      identity_(std::move(identity)),
      site_(std::move(site)),
      translation_(std::move(translation)),
      styleColours_(QApplication::palette()) {
    setObjectName("FeedbackForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(Tahoma(11));
    setFixedSize(kClientSize);
    platform::CentreOnScreen(this, parent);
    CreateChoicePanels();
    CreateTextControls();
    CreateBottomPanels();
    FormCreate();
}

void TFeedbackForm::CreateChoicePanels() {
    Panel3 = Place<QFrame>(this, {0, 0, 525, 46});
    Panel4 = ChoicePanel(Panel3, {3, 3, 257, 40});
    Image1 = FacePicture(Panel4, ":/images/like.svg", devicePixelRatioF());
    connect(Panel4, &platform::LinkLabel::clicked, this, &TFeedbackForm::Image1Click);
    Panel5 = ChoicePanel(Panel3, {266, 3, 256, 40});
    Image2 = FacePicture(Panel5, ":/images/dislike.svg", devicePixelRatioF());
    connect(Panel5, &platform::LinkLabel::clicked, this, &TFeedbackForm::Image2Click);
    ShowChosen(Panel4, false);
    ShowChosen(Panel5, false);
}

void TFeedbackForm::CreateTextControls() {
    Label1 = Label(this, {3, 49, 519, 19}, Tahoma(16));
    Label2 = Label(this, {3, 74, 519, 16}, Tahoma(13, true));
    Memo1 = Place<QPlainTextEdit>(this, {3, 96, 519, 157});
    Memo1->setFont(Tahoma(13));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    connect(Memo1->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { LimitMemo(position, added); });
}

void TFeedbackForm::CreateBottomPanels() {
    Panel1 = Place<QFrame>(this, {0, 256, 525, 30});
    Label3 = Label(Panel1, {3, 3, 107, 24}, Tahoma(13));
    Label3->setAlignment(Qt::AlignCenter);
    Edit1 = Place<QLineEdit>(Panel1, {116, 3, 406, 24});
    Edit1->setFont(Tahoma(13));
    Edit1->setMaxLength(kEmailMaxLength);

    Panel2 = Place<QFrame>(this, {0, 286, 525, 40});
    BitBtn1 = Place<QPushButton>(Panel2, {342, 3, 180, 34});
    BitBtn1->setFont(Tahoma(13, true));
    BitBtn1->setIcon(QIcon(":/images/envelope.svg"));
    BitBtn1->setIconSize({16, 16});
    // The envelope sits 3 pixels in from the left edge, the caption right after it.
    BitBtn1->setStyleSheet("QPushButton { text-align: left; padding-left: 3px; }");
    // Enter presses Send anywhere but in the memo, which takes it as a line break.
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFeedbackForm::BitBtn1Click);
}

void TFeedbackForm::FormCreate() {
    setWindowTitle(identity_.ProductName + " " + Translate("feedback"));
    Label1->setText(Translate("We would really appreciate your feedback."));
    Label2->setText(Translate("What did you like or dislike?"));
    Label3->setText(Translate("Include my e-mail:"));
    BitBtn1->setText(Translate("Send"));
    Panel4->setText(Translate("I like it!"));
    Panel5->setText(Translate("I dislike it!"));
}

void TFeedbackForm::Image1Click() {
    Choose(Panel4, Panel5);
}

void TFeedbackForm::Image2Click() {
    Choose(Panel5, Panel4);
}

// Moves the choice to `clicked`; a click never takes a choice back.
void TFeedbackForm::Choose(QLabel* clicked, QLabel* other) {
    if (!IsChosen(clicked)) {
        ShowChosen(clicked, true);
    }
    if (IsChosen(other)) {
        ShowChosen(other, false);
    }
}

void TFeedbackForm::ShowChosen(QLabel* panel, bool chosen) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window,
                     styleColours_.color(chosen ? QPalette::Highlight : QPalette::Window));
    palette.setColor(QPalette::WindowText, styleColours_.color(chosen ? QPalette::HighlightedText
                                                                      : QPalette::WindowText));
    panel->setPalette(palette);
    panel->setFrameShadow(chosen ? QFrame::Sunken : QFrame::Raised);
}

bool TFeedbackForm::IsChosen(const QLabel* panel) const {
    return panel->palette().color(QPalette::Window) != styleColours_.color(QPalette::Window);
}

online::FeedbackChoice TFeedbackForm::Choice() const {
    if (IsChosen(Panel5)) {
        return online::FeedbackChoice::Dislike;
    }
    return IsChosen(Panel4) ? online::FeedbackChoice::Like : online::FeedbackChoice::None;
}

// Text typed or pasted past the limit is cut from the end of what came in, in the same undo
// step, so that one undo takes back the whole insertion.
void TFeedbackForm::LimitMemo(int position, int added) {
    QTextDocument* document = Memo1->document();
    const int excess = SentLength(*document) - kMemoMaxLength;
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

void TFeedbackForm::BitBtn1Click() {
    if (posting_) {
        return;
    }
    const QString message = online::FeedbackText(Choice(), Panel4->text(), Panel5->text(),
                                                 online::MemoLines(Memo1->document()->toRawText()));
    if (message.isEmpty()) {
        platform::Beep();
        return;
    }
    const QString email = platform::TrimBlanks(Edit1->text());
    if (!email.isEmpty() && !online::IsValidEmail(email)) {
        platform::MessageBox(this, {Translate("Invalid e-mail address!"), Translate("Failure"),
                                    platform::MessageIcon::Error});
        return;
    }
    StartPost(message, email);
}

void TFeedbackForm::StartPost(const QString& message, const QString& email) {
    ShowPosting(true);
    // The window may be gone when the answer comes, deleted with its owner.
    auto ended = [window = QPointer<TFeedbackForm>(this)](bool accepted) {
        if (window) {
            window->PostEnded(accepted);
        }
    };
    try {
        platform::WorkerThread::StartDetached(std::make_unique<FeedbackPost>(
            online::FeedbackFields(identity_, message, email), site_, std::move(ended)));
    } catch (const std::exception&) {
        PostEnded(false);
    }
}

void TFeedbackForm::PostEnded(bool accepted) {
    ShowPosting(false);
    if (!accepted) {
        platform::MessageBox(
            this, {Translate("Something went wrong. Your feedback could not be delivered.") +
                       "\r\r" + Translate("Please try again later."),
                   Translate("Failure"), platform::MessageIcon::Error});
        return;
    }
    platform::MessageBox(
        this, {Translate("Your feedback is received.") + "\r\r" + Translate("Thank you!"),
               Translate("Success"), platform::MessageIcon::Information});
    close();
}

void TFeedbackForm::ShowPosting(bool posting) {
    posting_ = posting;
    if (posting) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    focusParking_.SetEnabled(BitBtn1, !posting);
    // What is typed meanwhile would not be sent, and a window that closes on success would lose it.
    Memo1->setReadOnly(posting);
    Edit1->setReadOnly(posting);
}

QString TFeedbackForm::Translate(const QString& source) const {
    return platform::Translate(source, translation_);
}

// Escape and the close box wait for the post's answer, which would otherwise find no window.
void TFeedbackForm::reject() {
    if (!posting_) {
        QDialog::reject();
    }
}

}  // namespace arvelon::ui
