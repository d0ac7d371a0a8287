// MainWindow: layout, menus and the handlers of the main window.
#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "core/CountingRun.h"
#include "core/LimitText.h"
#include "core/ListSaver.h"
#include "online/SettingWriter.h"
#include "platform/OsError.h"
#include "platformqt/ApplicationTitle.h"
#include "platformqt/AsciiText.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/OpenUrl.h"
#include "platformwidgets/Placement.h"
#include "platformwidgets/RadioTabStop.h"
#include "platformwidgets/VerbatimSpinBox.h"
#include "ui/AboutWindow.h"
#include "ui/CountProgress.h"
#include "ui/FeedbackWindow.h"
#include "ui/UpdateNotice.h"

namespace arvelon::ui {

namespace {

// Client area in logical pixels (96 dpi); Qt scales it for the screen.
constexpr int kClientWidth = 306;
constexpr int kClientHeight = 343;
constexpr const char* kCountCaption = "&Count Prime Numbers";
constexpr const char* kStopCaption = "&STOP";
// Result labels reach to the right margin, so that long numbers are never cut.
constexpr int kResultLeft = 192;
constexpr int kResultWidth = kClientWidth - kResultLeft - 8;
constexpr int kSaveProgressSteps = 1000;

using widgets::Place;

using widgets::TahomaFont;

QFont DialogFont() {
    return widgets::Face("MS Sans Serif", 11);
}

QFrame* Panel(QWidget* parent, QRect geometry) {
    auto* panel = Place<QFrame>(parent, geometry);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFont(TahomaFont());
    return panel;
}

// A caption label: placed at its position, as wide as its text in the face at hand.
QLabel* Label(QWidget* parent, QPoint position, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setFont(TahomaFont());
    label->move(position);
    label->adjustSize();
    return label;
}

// A result label, read by assistive technology as the number it shows, labelled by `caption`.
QLabel* ResultLabel(QWidget* parent, int top, const QString& text, QLabel* caption) {
    auto* label = Place<QLabel>(parent, {kResultLeft, top, kResultWidth, 13}, text);
    label->setFont(TahomaFont());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption->setBuddy(label);
    return label;
}

QPushButton* PictureButton(QWidget* parent, QRect geometry, const QString& caption,
                           const QString& picture) {
    auto* button = Place<QPushButton>(parent, geometry, caption);
    button->setIcon(QIcon(":/images/" + picture + ".svg"));
    return button;
}

QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString HelpAddress(const QString& siteHost, const QString& productName) {
    QString name = platformqt::AsciiLower(productName);
    name.replace(' ', '-');
    return "http://" + siteHost + "/help/" + name + "/";
}

MainWindow::MainWindow(identity::Site site, platform::Dispatcher& dispatcher,
                       const QString& executablePath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      site_(std::move(site)),
      dispatcher_(dispatcher),
      run_(core::CountingRun::Create(*this, dispatcher_,
                                     QLocale::system().decimalPoint().toStdString())) {
    setObjectName("MainWindow");
    setFont(DialogFont());
    CreateControls();
    CreateMenus();
    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    // A coarse timer may fire late by a twentieth of its interval; the labels keep to the frame.
    frameTimer_->setTimerType(Qt::PreciseTimer);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double framesPerSecond = screen != nullptr ? screen->refreshRate() : 60.0;
    frameTimer_->setInterval(static_cast<int>(1000.0 / std::max(framesPerSecond, 1.0)));
    connect(frameTimer_, &QTimer::timeout, this, &MainWindow::ShowResultTexts);
    progress_ = new CountProgress(*this, *run_,
                                  {lastPrimeValue_, primeCountValue_, elapsedValue_, countButton_});
    updateCheckTimer_ = new QTimer(this);
    updateCheckTimer_->setObjectName("updateCheckTimer");
    updateCheckTimer_->setInterval(1000);
    connect(updateCheckTimer_, &QTimer::timeout, this, &MainWindow::PollUpdateCheck);
    updateCheckTimer_->start();
    ReadIdentity(executablePath);
    setFixedSize(sizeHint());
    widgets::CentreOnScreen(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    commandBar_ = Panel(client, {0, 0, kClientWidth, 41});
    commandBar_->setObjectName("commandBar");
    commandBar_->setFont(DialogFont());
    feedbackButton_ = PictureButton(commandBar_, {8, 9, 140, 26}, "Send &Feedback...", "feedback");
    feedbackButton_->setObjectName("feedbackButton");
    connect(feedbackButton_, &QPushButton::clicked, this, &MainWindow::OpenFeedback);
    aboutButton_ = PictureButton(commandBar_, {154, 9, 140, 26}, "&About...", "about");
    aboutButton_->setObjectName("aboutButton");
    connect(aboutButton_, &QPushButton::clicked, this, &MainWindow::OpenAbout);

    methodPanel_ = Panel(client, {0, 41, kClientWidth, 50});
    methodPanel_->setObjectName("methodPanel");
    methodCaption_ = Label(methodPanel_, {8, 6}, "Use Method:");
    methodCaption_->setObjectName("methodCaption");
    slowRadio_ = Place<QRadioButton>(methodPanel_, {8, 24, 67, 17}, "Slow");
    slowRadio_->setObjectName("slowRadio");
    fastRadio_ = Place<QRadioButton>(methodPanel_, {103, 24, 82, 17}, "Fast");
    fastRadio_->setObjectName("fastRadio");
    fastestRadio_ = Place<QRadioButton>(methodPanel_, {185, 24, 82, 17}, "Fastest");
    fastestRadio_->setObjectName("fastestRadio");
    fastRadio_->setChecked(true);
    widgets::KeepTabStopOnChecked({slowRadio_, fastRadio_, fastestRadio_});

    rangePanel_ = Panel(client, {0, 91, kClientWidth, 50});
    rangePanel_->setObjectName("rangePanel");
    rangeCaption_ = Label(rangePanel_, {8, 6}, "Count until:");
    rangeCaption_->setObjectName("rangeCaption");
    infiniteRadio_ = Place<QRadioButton>(rangePanel_, {8, 24, 67, 17}, "Infinite");
    infiniteRadio_->setObjectName("infiniteRadio");
    upToLimitRadio_ = Place<QRadioButton>(rangePanel_, {103, 24, 82, 17}, "Specified:");
    upToLimitRadio_->setObjectName("upToLimitRadio");
    upToLimitRadio_->setChecked(true);
    widgets::KeepTabStopOnChecked({infiniteRadio_, upToLimitRadio_});
    limitField_ = Place<widgets::VerbatimSpinBox>(rangePanel_, {185, 22, 113, 22});
    limitField_->setObjectName("limitField");
    limitField_->setFont(DialogFont());
    limitField_->setRange(0, 2147483647);
    limitField_->setSingleStep(1);
    limitField_->setTextReader([](const QString& text) {
        return static_cast<qint64>(std::min<std::uint64_t>(core::ReadLimitText(text.toStdString()),
                                                           std::numeric_limits<qint64>::max()));
    });
    limitField_->setValue(100000);
    limitField_->setAccessibleName("Count until");

    countButton_ = Place<QPushButton>(client, {8, 144, 290, 45}, kCountCaption);
    countButton_->setObjectName("countButton");
    countButton_->setFont(TahomaFont());
    countButton_->setDefault(true);
    connect(countButton_, &QPushButton::clicked, this, &MainWindow::ToggleCount);
    // Enter in the limit field acts as a click on the count button, whatever modifiers are held.
    connect(limitField_, &widgets::VerbatimSpinBox::enterPressed, countButton_,
            &QPushButton::click);

    keepListCheck_ = Place<QCheckBox>(client, {8, 193, 290, 17}, "Save Prime Number List");
    keepListCheck_->setObjectName("keepListCheck");
    keepListCheck_->setChecked(true);

    saveButton_ = Place<QPushButton>(client, {8, 215, 290, 45}, "Save to File...");
    saveButton_->setObjectName("saveButton");
    saveButton_->setFont(TahomaFont());
    saveButton_->setEnabled(false);
    connect(saveButton_, &QPushButton::clicked, this, &MainWindow::SaveList);

    lastPrimeCaption_ = Label(client, {8, 268}, "Last Prime Number:");
    lastPrimeCaption_->setObjectName("lastPrimeCaption");
    lastPrimeValue_ = ResultLabel(client, 268, "0", lastPrimeCaption_);
    lastPrimeValue_->setObjectName("lastPrimeValue");
    primeCountCaption_ = Label(client, {8, 292}, "Total Number of Prime Numbers:");
    primeCountCaption_->setObjectName("primeCountCaption");
    primeCountValue_ = ResultLabel(client, 292, "0", primeCountCaption_);
    primeCountValue_->setObjectName("primeCountValue");
    elapsedCaption_ = Label(client, {8, 316}, "Elapsed Time:");
    elapsedCaption_->setObjectName("elapsedCaption");
    elapsedValue_ = ResultLabel(client, 316, FromStd(core::ElapsedText(0, "")), elapsedCaption_);
    elapsedValue_->setObjectName("elapsedValue");
    results_ = {lastPrimeValue_->text(), primeCountValue_->text(), elapsedValue_->text()};
}

void MainWindow::CreateMenus() {
    QMenu* file = menuBar()->addMenu("File");
    saveAction_ = file->addAction(QIcon(":/images/save_text.svg"), "Save to File...");
    saveAction_->setObjectName("saveAction");
    connect(saveAction_, &QAction::triggered, this, &MainWindow::SaveList);
    file->addSeparator();
    exitAction_ = file->addAction(QIcon(":/images/exit.svg"), "Exit");
    exitAction_->setObjectName("exitAction");
    exitAction_->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(exitAction_, &QAction::triggered, this, &MainWindow::ExitProgram);

    QMenu* help = menuBar()->addMenu("Help");
    onlineHelpAction_ = help->addAction(QIcon(":/images/help.svg"), "Online Help");
    onlineHelpAction_->setObjectName("onlineHelpAction");
    onlineHelpAction_->setShortcut(QKeySequence(Qt::Key_F1));
    connect(onlineHelpAction_, &QAction::triggered, this, &MainWindow::OpenOnlineHelp);
    help->addSeparator();
    updateNotificationsAction_ = help->addAction("Update Notifications");
    updateNotificationsAction_->setObjectName("updateNotificationsAction");
    updateNotificationsAction_->setCheckable(true);
    updateNotificationsAction_->setChecked(true);
    updateNotificationsAction_->setVisible(false);
    updateNotificationsAction_->setEnabled(false);
    connect(updateNotificationsAction_, &QAction::triggered, this,
            &MainWindow::ToggleUpdateNotifications);
    feedbackAction_ = help->addAction(QIcon(":/images/feedback.svg"), "Send Feedback...");
    feedbackAction_->setObjectName("feedbackAction");
    connect(feedbackAction_, &QAction::triggered, this, &MainWindow::OpenFeedback);
    aboutAction_ = help->addAction(QIcon(":/images/about.svg"), "About...");
    aboutAction_->setObjectName("aboutAction");
    connect(aboutAction_, &QAction::triggered, this, &MainWindow::OpenAbout);
}

void MainWindow::ReadIdentity(const QString& executablePath) {
    try {
        identity_ = identity::ReadProductIdentity(executablePath);
        setWindowTitle(identity_.AppTitle);
    } catch (const platform::OsError& error) {
        widgets::ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

void MainWindow::ToggleCount() {
    core::Method method = core::Method::Fastest;
    if (slowRadio_->isChecked()) {
        method = core::Method::Slow;
    } else if (fastRadio_->isChecked()) {
        method = core::Method::Fast;
    }
    if (!run_->PressCountButton(core::RunRequest{method, infiniteRadio_->isChecked(),
                                                 limitField_->text().toStdString(),
                                                 keepListCheck_->isChecked()})) {
        widgets::Beep();
        return;
    }
    ShowResultTexts();
}

void MainWindow::SaveList() {
    // The button and the menu item alike; the save holds the list from here, as the file prompt
    // runs an event loop of its own.
    core::SaveStart start = run_->BeginSave();
    if (start.hold.List() == nullptr) {
        if (!start.explained) {
            widgets::Beep();
        }
        return;
    }
    const auto path = widgets::PromptSaveFileName(this, {"txt", "Text File (*.txt)", true, {}});
    if (!path) {
        return;
    }
    StartSave(std::move(start.hold), *path);
}

void MainWindow::StopCount() {
    run_->Stop();
}

bool MainWindow::Saving() const {
    return run_->Saving();
}

// The list is written on a worker; the window paints and answers meanwhile, and a save that
// lasts shows its progress, with Cancel, until the file is on the disk.
// The save ends with `hold`, which the saver keeps until it hands over its result.
void MainWindow::StartSave(core::SaveHold hold, const QString& path) {
    save_.reset();  // the previous save's worker has handed over its result and only returns
    saveProgress_ =
        new QProgressDialog("Saving the prime numbers...", "Cancel", 0, kSaveProgressSteps, this);
    saveProgress_->setWindowTitle(platformqt::ApplicationTitle());
    saveProgress_->setWindowModality(Qt::WindowModal);
    saveProgress_->setMinimumDuration(500);
    saveProgress_->setAutoReset(false);
    saveProgress_->setAutoClose(false);
    // Starts the dialog's clock: it shows after its minimum duration even while a slow sync
    // reports no progress.
    saveProgress_->setValue(0);
    // Cancel takes effect after the block or the sync under way: the dialog stays until then.
    // The dialog made that connection by name, and only a disconnection by name undoes it.
    disconnect(saveProgress_, SIGNAL(canceled()), saveProgress_, SLOT(cancel()));
    connect(saveProgress_, &QProgressDialog::canceled, this, &MainWindow::CancelSave);
    try {
        save_ = std::make_unique<core::ListSaver>(
            dispatcher_, std::move(hold), path.toStdString(),
            core::ListSaver::Steps{
                .progress = [this](std::size_t written,
                                   std::size_t total) { ShowSaveProgress(written, total); },
                .copying = [this] { EndCancellableSave(); },
                .finished = [this](const core::SaveResult& result) { FinishSave(result); }});
    } catch (const std::system_error& error) {
        FinishSave({core::SaveEnd::Failed, error.what()});
    }
}

void MainWindow::ShowSaveProgress(std::size_t written, std::size_t total) {
    if (written < total) {
        saveProgress_->setValue(static_cast<int>(written * kSaveProgressSteps / total));
    } else if (saveProgress_->value() != kSaveProgressSteps) {
        saveProgress_->setValue(kSaveProgressSteps);
        saveProgress_->setLabelText("Writing the file to the disk...");
    }
}

// Cancel and Escape alike; a save that is already cancelled, or can no longer be, is left alone.
void MainWindow::CancelSave() {
    if (QPushButton* cancelButton = SaveCancelButton();
        cancelButton != nullptr && !cancelButton->isEnabled()) {
        return;
    }
    save_->Abandon();
    saveProgress_->setLabelText("Cancelling...");
    DisableSaveCancel();
}

// The complete list is copied over an older file: stopping now could only lose that file.
void MainWindow::EndCancellableSave() {
    saveProgress_->setLabelText("Writing the file...");
    DisableSaveCancel();
}

// Disabled, not removed: the dialog would delete the button inside its own click.
void MainWindow::DisableSaveCancel() {
    if (QPushButton* cancelButton = SaveCancelButton()) {
        cancelButton->setEnabled(false);
    }
}

QPushButton* MainWindow::SaveCancelButton() const {
    return saveProgress_->findChild<QPushButton*>();
}

// The dialog goes at once: deferred, its deletion would wait for the error box's event loop to
// end, and its own timer would show it over the box meanwhile, with a Cancel for a save that is
// no more. No step of the dialog's own is under way here: the worker hands over its result only
// once every earlier step has returned.
void MainWindow::FinishSave(const core::SaveResult& result) {
    delete std::exchange(saveProgress_, nullptr);
    if (!result.message.empty()) {
        widgets::ShowErrorBox(this, QString::fromStdString(result.message));
    }
}

// QApplication::quit() would close the window first.
void MainWindow::ExitProgram() {
    QApplication::exit(0);
}

void MainWindow::OpenOnlineHelp() {
    widgets::OpenUrl(HelpAddress(site_.Host, identity_.ProductName));
}

// A new feedback window for each opening; it deletes itself when it closes.
void MainWindow::OpenFeedback() {
    auto* feedbackWindow = new ui::FeedbackWindow(identity_, site_, dispatcher_, this);
    feedbackWindow->exec();
}

// A new About window for each opening; it deletes itself when it closes.
void MainWindow::OpenAbout() {
    auto* aboutWindow = new ui::AboutWindow(identity_, site_, this);
    aboutWindow->exec();
}

void MainWindow::PollUpdateCheck() {
    if (updateCheck_ == nullptr) {
        updateCheck_ = std::make_shared<online::CheckOutcome>();
        StartUpdateChecker(updateCheck_);
        return;
    }
    if (updateCheck_->CheckerFinished()) {
        ShowCheckOutcome(updateCheck_->Result());
    }
}

void MainWindow::StartUpdateChecker(std::shared_ptr<online::CheckOutcome> outcome) {
    platform::WorkerThread::StartDetached(
        std::make_unique<online::UpdateChecker>(identity_, site_, std::move(outcome)));
}

void MainWindow::ShowCheckOutcome(const online::CheckResult& check) {
    updateCheckTimer_->stop();
    updateNotificationsAction_->setVisible(true);
    updateNotificationsAction_->setEnabled(true);
    updateNotificationsAction_->setChecked(check.ShowUpdate != 0);
    showUpdateWriter_ = std::make_unique<online::SettingWriter>(
        dispatcher_,
        [settings = check.Settings](int on) mutable { online::SetShowUpdate(settings, on != 0); },
        // A window destroyed before the write failed has nobody left to tell.
        [window = QPointer<MainWindow>(this)](const std::string& message) {
            if (window) {
                widgets::ShowErrorBox(window, QString::fromStdString(message));
            }
        });
    if (check.NewVersionAvailable && updateNotice_ == nullptr) {
        updateNotice_ = new ui::UpdateNotice(this, identity_, site_, check);
    }
}

// The item appears once the check has finished: the switch lives in the settings it opened, and
// is written beside the window, which shows the new state at once.
void MainWindow::ToggleUpdateNotifications() {
    // The item is a check item: the click has already turned the mark over.
    try {
        showUpdateWriter_->Set(updateNotificationsAction_->isChecked() ? 1 : 0);
    } catch (const std::system_error& error) {
        widgets::ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    run_->Stop();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the window presses the focused button, else the default one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused != nullptr ? focused : countButton_)->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::SetResultText(QString ResultTexts::*text, std::string_view value) {
    results_.*text = FromStd(value);
    if (!frameTimer_->isActive()) {
        frameTimer_->start();
    }
}

void MainWindow::ShowResultTexts() {
    frameTimer_->stop();
    lastPrimeValue_->setText(results_.lastPrime);
    primeCountValue_->setText(results_.count);
    elapsedValue_->setText(results_.elapsed);
}

void MainWindow::ShowRunState(core::RunState state) {
    // The button changes when a count starts, stops or ends: the labels catch up at once.
    ShowResultTexts();
    countButton_->setText(state == core::RunState::Running ? kStopCaption : kCountCaption);
    if (state == core::RunState::Running) {
        progress_->Start();
    } else {
        progress_->Stop();
    }
    focusParking_.SetEnabled(countButton_, state != core::RunState::Stopping);
}

void MainWindow::SetLastPrimeText(std::string_view text) {
    SetResultText(&ResultTexts::lastPrime, text);
}

void MainWindow::SetCountText(std::string_view text) {
    SetResultText(&ResultTexts::count, text);
}

void MainWindow::SetElapsedText(std::string_view text) {
    SetResultText(&ResultTexts::elapsed, text);
}

void MainWindow::SetSaveCommandsEnabled(bool enabled) {
    // The focus stays with the command the user just gave, not the next control in the tab order.
    if (!enabled && focusWidget() == saveButton_) {
        countButton_->setFocus();
    }
    saveButton_->setEnabled(enabled);
}

void MainWindow::RepaintNow() {
    ShowResultTexts();
    for (QLabel* label : {lastPrimeValue_, primeCountValue_, elapsedValue_}) {
        label->repaint();
    }
}

void MainWindow::ShowRunEnd(const core::RunEnd& end) {
    progress_->Ended(end, results_.count, results_.lastPrime);
}

void MainWindow::ShowRunFailure(std::string_view message) {
    widgets::ShowErrorBox(this, FromStd(message));
}

}  // namespace arvelon::ui
