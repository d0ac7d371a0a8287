// CountProgress: the readings' timer, the tooltips, the taskbar entry and the end's notification.
#include "ui/CountProgress.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

#include "core/CountingRun.h"
#include "platformqt/ApplicationTitle.h"
#include "ui/ProgressTexts.h"

namespace arvelon::ui {

namespace {

constexpr int kReadingIntervalMs = 250;
// The taskbar's bar appears once a count has run this long: a short one would only flicker.
constexpr std::int64_t kLauncherAfterMs = 1000;
// Descriptions change at most this often, so that a reader hovering over them can read them.
constexpr std::int64_t kDescriptionIntervalMs = 1000;

}  // namespace

bool AnnouncesEnd(const core::RunEnd& end, bool windowActive) {
    return end.ending != core::RunEnding::Stopped &&
           end.elapsedMs >= CountProgress::kAnnouncedAfterMs && !windowActive;
}

CountProgress::CountProgress(QWidget& window, core::CountingRun& run, QList<QWidget*> described)
    : QObject(&window),
      window_(window),
      run_(run),
      described_(std::move(described)),
      timer_(new QTimer(this)),
      launcher_(QGuiApplication::desktopFileName()),
      notifier_(this) {
    timer_->setInterval(kReadingIntervalMs);
    connect(timer_, &QTimer::timeout, this, &CountProgress::Read);
}

void CountProgress::Start() {
    Stop();
    estimate_.reset();
    timer_->start();
}

void CountProgress::Stop() {
    timer_->stop();
    if (shownPercent_ >= 0) {
        launcher_.HideProgress();
        shownPercent_ = -1;
    }
    if (describedAtMs_ >= 0) {
        Describe({});
        describedAtMs_ = -1;
    }
}

void CountProgress::Read() {
    if (!estimate_) {
        estimate_.emplace(run_.Settings().method, run_.Settings().countLimit,
                          run_.Settings().endless);
    }
    const std::int64_t elapsedMs = run_.ElapsedMs();
    const std::uint64_t reached = run_.Reached();
    estimate_->Add(elapsedMs, reached);
    const std::optional<double> fraction = estimate_->Fraction();
    // A count without end has no share for the taskbar, only the number it has passed.
    if (fraction && elapsedMs >= kLauncherAfterMs && WholePercent(*fraction) != shownPercent_) {
        launcher_.ShowProgress(*fraction);
        shownPercent_ = WholePercent(*fraction);
    }
    if (describedAtMs_ < 0 || elapsedMs - describedAtMs_ >= kDescriptionIntervalMs) {
        Describe(fraction ? ProgressDescription(*fraction, estimate_->MillisecondsLeft())
                          : EndlessDescription(reached - 1, elapsedMs));
        describedAtMs_ = elapsedMs;
    }
}

// A tooltip on show follows its widget's new text at once.
void CountProgress::Describe(const QString& description) {
    for (QWidget* widget : described_) {
        widget->setToolTip(description);
        widget->setAccessibleDescription(description);
        if (QToolTip::isVisible() && widget->underMouse()) {
            QToolTip::showText(QCursor::pos(), description, widget);
        }
    }
}

void CountProgress::Ended(const core::RunEnd& end, const QString& count, const QString& lastPrime) {
    Stop();
    if (!AnnouncesEnd(end, window_.isActiveWindow())) {
        return;
    }
    const QString desktopEntry = QGuiApplication::desktopFileName();
    notifier_.Post({platformqt::ApplicationTitle(), desktopEntry, desktopEntry,
                    EndSummary(end.ending), EndBody(count, end.limit, lastPrime, end.elapsedMs)},
                   [this] { BringWindowBack(); });
}

void CountProgress::BringWindowBack() {
    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
    window_.show();
    window_.raise();
    window_.activateWindow();
}

}  // namespace arvelon::ui
