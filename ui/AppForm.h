// TAppForm: the main window. It binds its controls to the counting run and owns every command.
//
// Data flow of a count: Button1 (or Enter in SpinEdit1) -> Button1Click -> Run().PressCountButton
// -> worker thread -> display steps through WorkerThread::Synchronize -> the RunView methods below
// -> Label3, Label5, Label7, Button1 and BitBtn3.
#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "core/RunView.h"
#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/UpdateCheck.h"
#include "platformwidgets/FocusParking.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

namespace arvelon::core {
class CountingRun;
}
namespace arvelon::platform {
class SpinEdit;
}
namespace arvelon::ui {
class TNewVer;
}

namespace arvelon::ui {

class TAppForm : public QMainWindow, public core::RunView {
    Q_OBJECT

  public:
    // Reads the product identity from `executablePath`: the running program's own file. The
    // maker's `site` is where it checks for updates, sends feedback and finds its help.
    explicit TAppForm(identity::Site site,
                      const QString& executablePath = identity::OwnExecutablePath(),
                      QWidget* parent = nullptr);

    // The product identity as the window's creation read it; empty texts when it could not.
    const identity::Identity& ProductIdentity() const { return identity_; }

    // The limit field's text read as the count's upper limit (0 when it is not a number).
    std::uint64_t SpinEdit1Value() const;
    // The window's counting run.
    core::CountingRun& Run() const { return *run_; }

    // core::RunView
    std::string CountButtonCaption() const override;
    void SetCountButtonCaption(std::string_view caption) override;
    void SetCountButtonEnabled(bool enabled) override;
    void SetLastPrimeText(std::string_view text) override;
    void SetCountText(std::string_view text) override;
    void SetElapsedText(std::string_view text) override;
    void SetSaveCommandsEnabled(bool enabled) override;
    void RepaintNow() override;
    void ShowRunFailure(std::string_view message) override;

    // Controls, under the names the rest of the program uses for them.
    QFrame* Panel1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QFrame* Panel2;
    QLabel* Label8;
    QRadioButton* RadioButtonSlow;
    QRadioButton* RadioButtonFast;
    QRadioButton* RadioButtonFastest;
    QFrame* Panel3;
    QLabel* Label1;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    platform::SpinEdit* SpinEdit1;
    QPushButton* Button1;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn3;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;

    QAction* SavetoFile1;
    QAction* Exit1;
    QAction* Help2;
    QAction* UpdateNotifications1;
    QAction* SendFeedback1;
    QAction* About1;

    // Starts the update check a second after creation and takes up its outcome.
    QTimer* TimerChecker;
    // The outcome of the update check, shared with the checker's thread; each check gets its own.
    std::shared_ptr<online::CheckOutcome> UpdateCheck = std::make_shared<online::CheckOutcome>();
    // Set once, when the start-up timer starts the update check.
    bool CheckStarted = false;
    // The update notice, created at most once, when the check found another release.
    ui::TNewVer* NewVer = nullptr;

  public slots:
    void Button1Click();
    void BitBtn3Click();
    void SavetoFile1Click();
    void Exit1Click();
    void Help2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void TimerCheckerTimer();
    void UpdateNotifications1Click();

  protected:
    void closeEvent(QCloseEvent* event) override;  // FormCloseQuery
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The result texts a count last wrote. They reach the labels once per screen frame, so that
    // a count repaints at the screen's pace rather than at every step.
    struct ResultTexts {
        QString lastPrime;
        QString count;
        QString elapsed;
    };
    void SetResultText(QString ResultTexts::*text, std::string_view value);
    void ShowResultTexts();

    void FormCreate(const QString& executablePath);
    void CreateControls();
    void CreateMenus();

    identity::Identity identity_;
    const identity::Site site_;
    // The settings the finished check opened, where the notification switch is stored.
    std::optional<online::SettingsFile> settings_;
    // Shared with the worker of a running count, which may outlive the window at program end.
    std::shared_ptr<core::CountingRun> run_;
    ResultTexts results_;
    QTimer* frameTimer_;
    platform::FocusParking focusParking_;
    // A save is writing the list.
    bool saving_ = false;
    // Exit was chosen, by the menu or by a signal: a save in progress is abandoned.
    bool exiting_ = false;
};

// The online help address on `siteHost` for a product name: lower-case ASCII letters, spaces as
// hyphens.
QString HelpAddress(const QString& siteHost, const QString& productName);

}  // namespace arvelon::ui
