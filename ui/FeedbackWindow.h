// FeedbackWindow: the window in which the user likes or dislikes the product, writes to its
// maker, may leave an e-mail address, and sends it all to the maker's feedback page.
#pragma once

#include <QDialog>
#include <QPalette>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/FeedbackMessage.h"
#include "platform/Dispatcher.h"
#include "platformqt/Translate.h"
#include "platformwidgets/FocusParking.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace arvelon::widgets {
class ChoicePanel;
}  // namespace arvelon::widgets

namespace arvelon::ui {

// Created for each opening and shown modally; the window deletes itself when it closes, which
// Escape in the message box, the e-mail box or the Send button does as well as the close box.
//
// The chosen panel shows the like or dislike choice in the highlight colour, sunken; the other
// panel, in the window colour, raised, is not chosen.
//
// Send posts on a worker thread, so the window goes on painting and answering meanwhile. Until
// the answer is in, Send is off, the window shows a busy cursor, and Escape and the close box
// wait; the answer reaches the window through the dispatcher it was given, and only while it
// exists.
class FeedbackWindow : public QDialog {
    Q_OBJECT

  public:
    // Sends as `identity`'s product to `site`'s feedback page, and hands the answer to this
    // window's thread through `dispatcher`, which must outlive the post; its captions and
    // messages go through `translation`.
    FeedbackWindow(identity::Identity identity, identity::Site site,
                   platform::Dispatcher& dispatcher, QWidget* parent = nullptr,
                   platformqt::Translation translation = {});

    void reject() override;

  private:
    void ChooseLike();
    void ChooseDislike();
    void Send();
    void CreateChoicePanels();
    void CreateTextControls();
    void CreateBottomPanels();
    void SetCaptions();
    void Choose(online::FeedbackChoice choice);
    void ShowChosen(widgets::ChoicePanel* panel, bool chosen);
    void LimitMessage(int position, int added);
    void StartPost(const QString& message, const QString& email);
    void PostEnded(bool accepted);
    void ShowPosting(bool posting);
    QString Translate(const QString& source) const;

    QFrame* choiceRow_ = nullptr;
    widgets::ChoicePanel* likeChoice_ = nullptr;
    QLabel* likeIcon_ = nullptr;
    widgets::ChoicePanel* dislikeChoice_ = nullptr;
    QLabel* dislikeIcon_ = nullptr;
    QLabel* heading_ = nullptr;
    QLabel* messageCaption_ = nullptr;
    QPlainTextEdit* messageEdit_ = nullptr;
    QFrame* emailRow_ = nullptr;
    QLabel* emailCaption_ = nullptr;
    QLineEdit* emailEdit_ = nullptr;
    QFrame* buttonRow_ = nullptr;
    QPushButton* sendButton_ = nullptr;

    const identity::Identity identity_;
    const identity::Site site_;
    platform::Dispatcher& dispatcher_;
    const platformqt::Translation translation_;
    online::FeedbackChoice choice_ = online::FeedbackChoice::None;
    bool posting_ = false;
    widgets::FocusParking focusParking_;

    // The style's colours as the window opened, in which the panels show the choice.
    const QPalette styleColours_;
};

}  // namespace arvelon::ui
