// MainWindow: the main window. It binds its controls to the counting run and owns every command.
//
// Data flow of a count: the count button (or Enter in the limit field) -> ToggleCount ->
// the run's PressCountButton -> worker threads -> display steps through the dispatcher the window
// was given -> the RunView methods below -> the result labels, the count button and the save
// button.
#pragma once

#include <QMainWindow>
#include <memory>

#include "core/RunView.h"
#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/UpdateCheck.h"
#include "platform/Dispatcher.h"
#include "platformwidgets/FocusParking.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressDialog;
class QPushButton;
class QRadioButton;
class QTimer;

namespace arvelon::core {
class CountingRun;
class ListSaver;
class SaveHold;
struct SaveResult;
}  // namespace arvelon::core
namespace arvelon::online {
class SettingWriter;
}  // namespace arvelon::online
namespace arvelon::widgets {
class VerbatimSpinBox;
}  // namespace arvelon::widgets
namespace arvelon::ui {
class CountProgress;
class UpdateNotice;
}  // namespace arvelon::ui

namespace arvelon::ui {

class MainWindow : public QMainWindow, public core::RunView {
    Q_OBJECT

  public:
    // Reads the product identity from `executablePath`: the running program's own file. The
    // maker's `site` is where it checks for updates, sends feedback and finds its help. Its
    // workers (the count, the save, the feedback post) hand their steps to this window's thread
    // through `dispatcher`, which must outlive every one of them.
    MainWindow(identity::Site site, platform::Dispatcher& dispatcher,
               const QString& executablePath = identity::OwnExecutablePath(),
               QWidget* parent = nullptr);

    // Abandons a save under way and waits for its worker to finish with its file: destroy the
    // window once the dispatcher is closed, or when no save runs.
    ~MainWindow() override;

    // The product identity as the window's creation read it; empty texts when it could not.
    const identity::Identity& ProductIdentity() const { return identity_; }

    // Tells a running count to stop, as the program ends.
    void StopCount();
    // Whether a save of the list is under way, from the file prompt until its result is shown.
    bool Saving() const;
    // The outcome of the update check; none until the check starts.
    const online::CheckOutcome* UpdateCheck() const { return updateCheck_.get(); }

  public slots:
    // A second after creation: starts the update check; afterwards takes up its outcome once it
    // is there.
    void PollUpdateCheck();
    // File > Exit and the exit signals: ends the program's event loop at once, without asking
    // the window to close (a running count is stopped as the program ends); a save under way is
    // abandoned as the window goes, leaving any older file whole.
    void ExitProgram();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Starts the checker's thread, which publishes its result in `outcome`.
    virtual void StartUpdateChecker(std::shared_ptr<online::CheckOutcome> outcome);

  private slots:
    void ToggleCount();
    void SaveList();
    void CancelSave();
    void EndCancellableSave();
    void DisableSaveCancel();
    // The save dialog's Cancel, whose state says whether the save can still be cancelled.
    QPushButton* SaveCancelButton() const;
    void OpenOnlineHelp();
    void OpenFeedback();
    void OpenAbout();
    void ToggleUpdateNotifications();

  private:
    // The result texts a count last wrote. They reach the labels once per screen frame, so that
    // a count repaints at the screen's pace rather than at every step.
    struct ResultTexts {
        QString lastPrime;
        QString count;
        QString elapsed;
    };

    // core::RunView
    void ShowRunState(core::RunState state) override;
    void SetLastPrimeText(std::string_view text) override;
    void SetCountText(std::string_view text) override;
    void SetElapsedText(std::string_view text) override;
    void SetSaveCommandsEnabled(bool enabled) override;
    void RepaintNow() override;
    void ShowRunEnd(const core::RunEnd& end) override;
    void ShowRunFailure(std::string_view message) override;

    void SetResultText(QString ResultTexts::*text, std::string_view value);
    void ShowResultTexts();

    void StartSave(core::SaveHold hold, const QString& path);
    void ShowSaveProgress(std::size_t written, std::size_t total);
    void FinishSave(const core::SaveResult& result);

    void ReadIdentity(const QString& executablePath);
    void CreateControls();
    void CreateMenus();
    void ShowCheckOutcome(const online::CheckResult& check);

    identity::Identity identity_;
    const identity::Site site_;
    platform::Dispatcher& dispatcher_;
    // Shared with the worker of a running count, which may outlive the window at program end.
    std::shared_ptr<core::CountingRun> run_;
    ResultTexts results_;
    QTimer* frameTimer_;
    // The running count's progress on the taskbar and in tooltips, and the notice of its end.
    CountProgress* progress_;
    widgets::FocusParking focusParking_;
    // The latest save; its worker has ended, or ends once it has handed over its result.
    std::unique_ptr<core::ListSaver> save_;
    QProgressDialog* saveProgress_ = nullptr;

    // Shared with the checker's thread; made when the check starts.
    std::shared_ptr<online::CheckOutcome> updateCheck_;
    QTimer* updateCheckTimer_;
    // Created at most once, when the check found another release.
    ui::UpdateNotice* updateNotice_ = nullptr;
    // Stores the "Update Notifications" switch off this thread; made once the check has ended.
    std::unique_ptr<online::SettingWriter> showUpdateWriter_;

    QFrame* commandBar_;
    QPushButton* feedbackButton_;
    QPushButton* aboutButton_;
    QFrame* methodPanel_;
    QLabel* methodCaption_;
    QRadioButton* slowRadio_;
    QRadioButton* fastRadio_;
    QRadioButton* fastestRadio_;
    QFrame* rangePanel_;
    QLabel* rangeCaption_;
    QRadioButton* infiniteRadio_;
    QRadioButton* upToLimitRadio_;
    widgets::VerbatimSpinBox* limitField_;
    QPushButton* countButton_;
    QCheckBox* keepListCheck_;
    QPushButton* saveButton_;
    QLabel* lastPrimeCaption_;
    QLabel* lastPrimeValue_;
    QLabel* primeCountCaption_;
    QLabel* primeCountValue_;
    QLabel* elapsedCaption_;
    QLabel* elapsedValue_;

    QAction* saveAction_;
    QAction* exitAction_;
    QAction* onlineHelpAction_;
    QAction* updateNotificationsAction_;
    QAction* feedbackAction_;
    QAction* aboutAction_;
};

// The online help address on `siteHost` for a product name: lower-case ASCII letters, spaces as
// hyphens.
QString HelpAddress(const QString& siteHost, const QString& productName);

}  // namespace arvelon::ui
