// TFeedbackForm: the window in which the user likes or dislikes the product, writes to its
// maker, may leave an e-mail address, and sends it all to the maker's feedback page.
#pragma once

#include <QDialog>
#include <QPalette>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/FeedbackMessage.h"
#include "platformwidgets/FocusParking.h"
#include "platformqt/Translate.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace arvelon::platform {
class LinkLabel;
}  // namespace arvelon::platform

namespace arvelon::ui {

// Created for each opening and shown modally; the window deletes itself when it closes, which
// Escape in the memo, the e-mail box or the Send button does as well as the close box.
//
// The like and dislike choice lives in the two choice panels' appearance alone: a panel in the
// highlight colour, sunken, is chosen; one in the window colour, raised, is not.
//
// Send posts on a worker thread, so the window goes on painting and answering meanwhile. Until
// the answer is in, Send is off, the window shows a busy cursor, and Escape and the close box
// wait; the answer reaches the window through WorkerThread::Synchronize, and only while it exists.
class TFeedbackForm : public QDialog {
    Q_OBJECT

  public:
    // Sends as `identity`'s product to `site`'s feedback page; its captions and messages go
    // through `translation`.
    TFeedbackForm(identity::Identity identity, identity::Site site, QWidget* parent = nullptr,
                  platform::Translation translation = {});

    QFrame* Panel3;
    platform::LinkLabel* Panel4;  // the like choice
    QLabel* Image1;
    platform::LinkLabel* Panel5;  // the dislike choice
    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QPlainTextEdit* Memo1;
    QFrame* Panel1;
    QLabel* Label3;
    QLineEdit* Edit1;
    QFrame* Panel2;
    QPushButton* BitBtn1;

  public slots:
    void Image1Click();
    void Image2Click();
    void BitBtn1Click();
    void reject() override;

  private:
    void CreateChoicePanels();
    void CreateTextControls();
    void CreateBottomPanels();
    void FormCreate();
    void Choose(QLabel* clicked, QLabel* other);
    void ShowChosen(QLabel* panel, bool chosen);
    bool IsChosen(const QLabel* panel) const;
    online::FeedbackChoice Choice() const;
    void LimitMemo(int position, int added);
    void StartPost(const QString& message, const QString& email);
    void PostEnded(bool accepted);
    void ShowPosting(bool posting);
    QString Translate(const QString& source) const;

    const identity::Identity identity_;
    const identity::Site site_;
    const platform::Translation translation_;
    bool posting_ = false;
    platform::FocusParking focusParking_;

    // The style's colours as the window opened: a later change of the desktop's colours must not
    // turn an unchosen panel into a chosen one.
    const QPalette styleColours_;
};

}  // namespace arvelon::ui
