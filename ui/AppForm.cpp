// TAppForm: layout, menus and the handlers of the main window.
#include "ui/AppForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "core/CountingRun.h"
#include "core/LimitText.h"
#include "core/PrimeListFile.h"
#include "platform/OsError.h"
#include "platform/Utf8TextWriter.h"
#include "platformqt/ApplicationTitle.h"
#include "platformqt/AsciiText.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/OpenUrl.h"
#include "platformwidgets/Placement.h"
#include "platformwidgets/SpinEdit.h"
#include "ui/AboutBox.h"
#include "ui/FeedbackForm.h"
#include "ui/NewVer.h"

namespace arvelon::ui {

namespace {

// Client area in logical pixels (96 dpi); Qt scales it for the screen.
constexpr int kClientWidth = 306;
// Height below the menu bar; the main window's size hint adds the bar.
constexpr int kClientHeight = 343;
// Result labels reach to the right margin, so that long numbers are never cut.
constexpr int kResultLeft = 192;
// 306 - 192 - 8 leaves 106 pixels for a number.
constexpr int kResultWidth = kClientWidth - kResultLeft - 8;

using platform::Place;

using platform::Tahoma;

QFont DialogFont() {
    return platform::Face("MS Sans Serif", 11);
}

// A borderless container. It also separates radio buttons: those with the same parent exclude one
// another.
QFrame* Panel(QWidget* parent, QRect geometry) {
    auto* panel = Place<QFrame>(parent, geometry);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFont(Tahoma());
    return panel;
}

// A caption label: placed at its position, as wide as its text in the face at hand.
QLabel* Label(QWidget* parent, QPoint position, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setFont(Tahoma());
    label->move(position);
    label->adjustSize();
    return label;
}

// A result label, read by assistive technology as the number it shows, labelled by `caption`.
QLabel* ResultLabel(QWidget* parent, int top, const QString& text, QLabel* caption) {
    auto* label = Place<QLabel>(parent, {kResultLeft, top, kResultWidth, 13}, text);
    label->setFont(Tahoma());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    caption->setBuddy(label);
    return label;
}

// `picture` is the bare resource name: "about" loads :/images/about.svg. An ampersand in the
// caption marks the Alt key letter.
QPushButton* PictureButton(QWidget* parent, QRect geometry, const QString& caption,
                           const QString& picture) {
    auto* button = Place<QPushButton>(parent, geometry, caption);
    button->setIcon(QIcon(":/images/" + picture + ".svg"));
    return button;
}

// Passes the length along, as a string_view need not end in a null character.
QString FromStd(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// Turns the product name into a folder name: "Two Words" becomes two-words. Each space gives its
// own hyphen, so two spaces in a row give two.
QString HelpAddress(const QString& siteHost, const QString& productName) {
    QString name = platform::AsciiLower(productName);
    name.replace(' ', '-');
    return "http://" + siteHost + "/help/" + name + "/";
}

// run_ receives this form before any control exists. The setters through which results arrive use
// the controls directly, so none of them may be called before CreateControls has run. The size is
// fixed last, when the menus and the central widget both count in the size hint.
TAppForm::TAppForm(identity::Site site, const QString& executablePath, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      site_(std::move(site)),
      run_(core::CountingRun::Create(*this, QLocale::system().decimalPoint().toStdString())) {
    setObjectName("AppForm");
    setFont(DialogFont());
    CreateControls();
    CreateMenus();
    frameTimer_ = new QTimer(this);
    // Fires once per request: SetResultText starts it when a new text waits to be shown.
    frameTimer_->setSingleShot(true);
    // A coarse timer may fire late by a twentieth of its interval; the labels keep to the frame.
    frameTimer_->setTimerType(Qt::PreciseTimer);
    // There may be no screen at all; 60 Hz then stands in for the refresh rate.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double framesPerSecond = screen != nullptr ? screen->refreshRate() : 60.0;
    // Whole milliseconds, rounded down: 60 Hz gives 16. The lower bound of 1 Hz avoids a division
    // by zero and limits the interval to a second.
    frameTimer_->setInterval(static_cast<int>(1000.0 / std::max(framesPerSecond, 1.0)));
    connect(frameTimer_, &QTimer::timeout, this, &TAppForm::ShowResultTexts);
    // Ticks each second until the update check is done; TimerCheckerTimer starts the check on the
    // first tick and polls it on later ones.
    TimerChecker = new QTimer(this);
    TimerChecker->setInterval(1000);
    connect(TimerChecker, &QTimer::timeout, this, &TAppForm::TimerCheckerTimer);
    TimerChecker->start();
    FormCreate(executablePath);
    setFixedSize(sizeHint());
    platform::CentreOnScreen(this);
}

void TAppForm::CreateControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    Panel1 = Panel(client, {0, 0, kClientWidth, 41});
    Panel1->setFont(DialogFont());
    BitBtn1 = PictureButton(Panel1, {8, 9, 140, 26}, "Send &Feedback...", "feedback");
    connect(BitBtn1, &QPushButton::clicked, this, &TAppForm::BitBtn1Click);
    BitBtn2 = PictureButton(Panel1, {154, 9, 140, 26}, "&About...", "about");
    connect(BitBtn2, &QPushButton::clicked, this, &TAppForm::BitBtn2Click);

    // The method buttons sit in Panel2 and the limit buttons in Panel3. Radio buttons exclude
    // those with the same parent, so on one shared parent choosing a limit would clear the method.
    Panel2 = Panel(client, {0, 41, kClientWidth, 50});
    Label8 = Label(Panel2, {8, 6}, "Use Method:");
    RadioButtonSlow = Place<QRadioButton>(Panel2, {8, 24, 67, 17}, "Slow");
    RadioButtonFast = Place<QRadioButton>(Panel2, {103, 24, 82, 17}, "Fast");
    RadioButtonFastest = Place<QRadioButton>(Panel2, {185, 24, 82, 17}, "Fastest");
    RadioButtonFast->setChecked(true);

    Panel3 = Panel(client, {0, 91, kClientWidth, 50});
    Label1 = Label(Panel3, {8, 6}, "Count until:");
    RadioButton1 = Place<QRadioButton>(Panel3, {8, 24, 67, 17}, "Infinite");
    RadioButton2 = Place<QRadioButton>(Panel3, {103, 24, 82, 17}, "Specified:");
    RadioButton2->setChecked(true);
    SpinEdit1 = Place<platform::SpinEdit>(Panel3, {185, 22, 113, 22});
    SpinEdit1->setFont(DialogFont());
    SpinEdit1->setRange(0, 2147483647);
    SpinEdit1->setSingleStep(1);
    // ReadLimitText returns an unsigned 64-bit number. It is capped at the largest qint64 before
    // the cast, because 2^63 and above would turn negative.
    SpinEdit1->setTextReader([](const QString& text) {
        return static_cast<qint64>(std::min<std::uint64_t>(core::ReadLimitText(text.toStdString()),
                                                           std::numeric_limits<qint64>::max()));
    });
    SpinEdit1->setValue(100000);
    SpinEdit1->setAccessibleName("Count until");

    Button1 = Place<QPushButton>(client, {8, 144, 290, 45}, FromStd(core::kCountCaption));
    Button1->setFont(Tahoma());
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TAppForm::Button1Click);
    // Enter in the limit field acts as a click on the count button, whatever modifiers are held.
    connect(SpinEdit1, &platform::SpinEdit::enterPressed, Button1, &QPushButton::click);

    CheckBox1 = Place<QCheckBox>(client, {8, 193, 290, 17}, "Save Prime Number List");
    CheckBox1->setChecked(true);

    BitBtn3 = Place<QPushButton>(client, {8, 215, 290, 45}, "Save to File...");
    BitBtn3->setFont(Tahoma());
    // Nothing to save yet; SetSaveCommandsEnabled switches the button. The menu entry stays
    // enabled and looks at this button when chosen.
    BitBtn3->setEnabled(false);
    connect(BitBtn3, &QPushButton::clicked, this, &TAppForm::BitBtn3Click);

    Label2 = Label(client, {8, 268}, "Last Prime Number:");
    Label3 = ResultLabel(client, 268, "0", Label2);
    Label4 = Label(client, {8, 292}, "Total Number of Prime Numbers:");
    Label5 = ResultLabel(client, 292, "0", Label4);
    Label6 = Label(client, {8, 316}, "Elapsed Time:");
    Label7 = ResultLabel(client, 316, "0 s", Label6);
    // Starts from the texts on display, so that a ShowResultTexts before the first result does not
    // blank the labels.
    results_ = {Label3->text(), Label5->text(), Label7->text()};
}

void TAppForm::CreateMenus() {
    QMenu* file = menuBar()->addMenu("File");
    SavetoFile1 = file->addAction(QIcon(":/images/save_text.svg"), "Save to File...");
    connect(SavetoFile1, &QAction::triggered, this, &TAppForm::SavetoFile1Click);
    file->addSeparator();
    Exit1 = file->addAction(QIcon(":/images/exit.svg"), "Exit");
    Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    connect(Exit1, &QAction::triggered, this, &TAppForm::Exit1Click);

    QMenu* help = menuBar()->addMenu("Help");
    Help2 = help->addAction(QIcon(":/images/help.svg"), "Online Help");
    Help2->setShortcut(QKeySequence(Qt::Key_F1));
    connect(Help2, &QAction::triggered, this, &TAppForm::Help2Click);
    help->addSeparator();
    UpdateNotifications1 = help->addAction("Update Notifications");
    UpdateNotifications1->setCheckable(true);
    UpdateNotifications1->setChecked(true);
    // Hidden and disabled until the update check has delivered the stored choice and the settings
    // a click writes to.
    UpdateNotifications1->setVisible(false);
    UpdateNotifications1->setEnabled(false);
    // Connected to triggered, not toggled: setChecked in TimerCheckerTimer emits only the latter,
    // so showing the stored choice does not write it back.
    connect(UpdateNotifications1, &QAction::triggered, this, &TAppForm::UpdateNotifications1Click);
    // Shares its handler with the button of the same purpose, as does the About entry.
    SendFeedback1 = help->addAction(QIcon(":/images/feedback.svg"), "Send Feedback...");
    connect(SendFeedback1, &QAction::triggered, this, &TAppForm::BitBtn1Click);
    About1 = help->addAction(QIcon(":/images/about.svg"), "About...");
    connect(About1, &QAction::triggered, this, &TAppForm::BitBtn2Click);
}

// If the identity step fails, its message is shown and the form still opens, with identity_ and
// the window title unchanged.
void TAppForm::FormCreate(const QString& executablePath) {
    try {
        identity_ = identity::RunIdentityStep(executablePath);
        setWindowTitle(identity_.AppTitle);
    } catch (const platform::OsError& error) {
        platform::ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

// Reads the typed text, not the spin box value, so a number beyond the control's range is not cut
// to it.
std::uint64_t TAppForm::SpinEdit1Value() const {
    return core::ReadLimitText(SpinEdit1->text().toStdString());
}

// Also serves the Enter key, which clicks the button. During a save the press is refused with a
// beep.
void TAppForm::Button1Click() {
    if (saving_) {
        platform::Beep();
        return;
    }
    // Stays Fastest when neither of the other two buttons is checked.
    core::Method method = core::Method::Fastest;
    if (RadioButtonSlow->isChecked()) {
        method = core::Method::Slow;
    } else if (RadioButtonFast->isChecked()) {
        method = core::Method::Fast;
    }
    // One call for every press; whether it starts or stops a count is up to run_. The limit goes
    // over as text, exactly as typed.
    run_->PressCountButton(core::RunRequest{method, RadioButton1->isChecked(),
                                            SpinEdit1->text().toStdString(),
                                            CheckBox1->isChecked()});
    // Shows what the press has changed at once instead of at the next frame.
    ShowResultTexts();
}

void TAppForm::BitBtn3Click() {
    // The writer reads the list while the progress below lets events through, and the progress
    // blocks input only once it shows: until the save is done, neither a count (whose worker
    // empties the list) nor a second save may start.
    if (saving_) {
        platform::Beep();
        return;
    }
    // Set before the file dialog opens, as that already lets events through. The rollback clears
    // it on every way out: no path chosen, failure, cancel or success.
    const QScopedValueRollback savingNow(saving_, true);
    const auto path = platform::PromptSaveFileName(this, {"txt", "Text File (*.txt)", true, {}});
    if (!path) {
        return;
    }
    // A long save shows its progress and can be cancelled; the window keeps painting meanwhile.
    QProgressDialog progress("Saving the prime numbers...", "Cancel", 0, 1000, this);
    progress.setWindowTitle(platform::ApplicationTitle());
    progress.setWindowModality(Qt::WindowModal);
    // A save expected to take less than half a second shows no dialog.
    progress.setMinimumDuration(500);
    // Reaching 1000 does not reset the dialog by itself; it goes when this method ends.
    progress.setAutoReset(false);
    try {
        core::WritePrimeListFile(path->toStdString(), run_->PrimeList,
                                 [this, &progress](std::size_t written, std::size_t total) {
                                     // Scales to the range of 1000, multiplying first because the
                                     // division is whole: 250 of 2000 gives 125, while 250 / 2000
                                     // would give 0. `total` must not be 0.
                                     progress.setValue(static_cast<int>(written * 1000 / total));
                                     // The write runs on this thread, so only this call lets the
                                     // window repaint and a click on Cancel arrive.
                                     QCoreApplication::processEvents();
                                     // False tells the writer to stop, after Cancel as well as
                                     // after Exit.
                                     return !progress.wasCanceled() && !exiting_;
                                 });
    } catch (const platform::FileError& error) {
        // Takes the progress dialog away before the error box opens.
        progress.reset();
        platform::ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

// The button's enabled state decides for both commands, so there is no second flag to keep in
// step.
void TAppForm::SavetoFile1Click() {
    if (BitBtn3->isEnabled()) {
        BitBtn3Click();
    } else {
        platform::Beep();
    }
}

// Ends the message loop without asking the window to close (quit() would close it first).
void TAppForm::Exit1Click() {
    // Read by a save in progress: ending the message loop does not by itself return from the
    // writer, which sits inside a handler.
    exiting_ = true;
    QApplication::exit(0);
}

void TAppForm::Help2Click() {
    platform::OpenUrl(HelpAddress(site_.Host, identity_.ProductName));
}

// A new feedback window for each opening; it deletes itself when it closes.
void TAppForm::BitBtn1Click() {
    auto* feedbackForm = new ui::TFeedbackForm(identity_, site_, this);
    feedbackForm->exec();
}

// A new About window for each opening; it deletes itself when it closes.
void TAppForm::BitBtn2Click() {
    auto* aboutBox = new ui::TAboutBox(identity_, site_, this);
    aboutBox->exec();
}

// Works in three stages: the first tick starts the check on a worker thread, later ticks return
// until it has finished, and the last one takes over the result and stops the timer.
void TAppForm::TimerCheckerTimer() {
    if (!CheckStarted) {
        CheckStarted = true;
        // Shared with the detached worker, which may outlive this form; the outcome lives until
        // both have let go of it.
        UpdateCheck = std::make_shared<online::CheckOutcome>();
        platform::WorkerThread::StartDetached(
            std::make_unique<online::TChecker>(identity_, site_, UpdateCheck));
        return;
    }
    // The result is read only after this says the worker is done.
    if (!UpdateCheck->CheckerFinished()) {
        return;
    }
    const online::CheckResult& check = UpdateCheck->Result();
    // Stored before the menu item is enabled, because a click on the item writes through
    // settings_.
    settings_ = check.Settings;
    TimerChecker->stop();
    UpdateNotifications1->setVisible(true);
    UpdateNotifications1->setEnabled(true);
    UpdateNotifications1->setChecked(check.ShowUpdate != 0);
    // Creates the window only for a newer version and only if there is none yet.
    if (check.NewVersionAvailable && NewVer == nullptr) {
        NewVer = new ui::TNewVer(this, identity_, site_, check);
    }
}

void TAppForm::UpdateNotifications1Click() {
    // The item is a check item: the click has already turned the mark over.
    try {
        online::SetShowUpdate(settings_, UpdateNotifications1->isChecked());
    } catch (const online::SettingsError& error) {
        platform::ShowErrorBox(this, QString::fromUtf8(error.what()));
    }
}

// Stops a running count before the window goes, as run_ reports its results to this form.
void TAppForm::closeEvent(QCloseEvent* event) {
    run_->StopForClose();
    event->accept();
}

void TAppForm::keyPressEvent(QKeyEvent* event) {
    // Enter anywhere in the window presses the focused button, else the default one.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The cast gives null for no focus as well as for a control that is no push button.
        // click() does nothing on a disabled button, so Enter cannot get past a disabled command.
        auto* focused = qobject_cast<QPushButton*>(focusWidget());
        (focused != nullptr ? focused : Button1)->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

std::string TAppForm::CountButtonCaption() const {
    return Button1->text().toStdString();
}

// The pointer to member picks which of the three texts to replace. Texts arriving within one frame
// overwrite each other, and only the latest reaches the label. A running timer is not restarted:
// updates faster than its interval would otherwise put the display off for as long as they came.
void TAppForm::SetResultText(QString ResultTexts::*text, std::string_view value) {
    results_.*text = FromStd(value);
    if (!frameTimer_->isActive()) {
        frameTimer_->start();
    }
}

void TAppForm::ShowResultTexts() {
    // All waiting texts are shown now, so a pending tick would have nothing to add. The next
    // SetResultText starts the timer again.
    frameTimer_->stop();
    Label3->setText(results_.lastPrime);
    Label5->setText(results_.count);
    Label7->setText(results_.elapsed);
}

void TAppForm::SetCountButtonCaption(std::string_view caption) {
    // The caption changes when a count starts, stops or ends: the labels catch up at once.
    ShowResultTexts();
    Button1->setText(FromStd(caption));
}

// Goes through focusParking_ rather than setEnabled, since Qt moves the focus away from a control
// that is disabled while it has it.
void TAppForm::SetCountButtonEnabled(bool enabled) {
    focusParking_.SetEnabled(Button1, enabled);
}

// Like the two setters below, this only stores the text; the label follows with the frame timer or
// the next ShowResultTexts.
void TAppForm::SetLastPrimeText(std::string_view text) {
    SetResultText(&ResultTexts::lastPrime, text);
}

void TAppForm::SetCountText(std::string_view text) {
    SetResultText(&ResultTexts::count, text);
}

void TAppForm::SetElapsedText(std::string_view text) {
    SetResultText(&ResultTexts::elapsed, text);
}

void TAppForm::SetSaveCommandsEnabled(bool enabled) {
    // The focus stays with the command the user just gave, not the next control in the tab order.
    if (!enabled && focusWidget() == BitBtn3) {
        // Has to happen before the button is disabled; afterwards Qt would already have passed the
        // focus on.
        Button1->setFocus();
    }
    BitBtn3->setEnabled(enabled);
}

// setText alone waits for the event loop to paint. repaint() paints before it returns, so the
// numbers appear even if the caller keeps this thread busy afterwards.
void TAppForm::RepaintNow() {
    ShowResultTexts();
    for (QLabel* label : {Label3, Label5, Label7}) {
        label->repaint();
    }
}

void TAppForm::ShowRunFailure(std::string_view message) {
    platform::ShowErrorBox(this, FromStd(message));
}

}  // namespace arvelon::ui
