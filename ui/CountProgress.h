// CountProgress: how far a long count has got and how it ended, told outside the main window's
// fixed texts. While a count with a limit runs, a timer reads the engine a few times a second and
// shows the share done on the program's taskbar entry and, with the time left, in the tooltips and
// accessible descriptions of the result labels and the count button; those of a count without end
// say the number it has passed and the time. A long count that ends while the user is elsewhere
// posts a desktop notification, whose default action brings the window back.
//
// The progress goes: the workers publish the candidate reached -> CountingRun::Reached, read on
// this timer with the elapsed time as one more reading of the count's ProgressEstimate -> the
// tooltips and LauncherEntry.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>

#include "core/ProgressEstimate.h"
#include "core/RunView.h"
#include "platformwidgets/DesktopNotifier.h"
#include "platformwidgets/LauncherEntry.h"

class QTimer;
class QWidget;

namespace arvelon::core {
class CountingRun;
}

namespace arvelon::ui {

class CountProgress : public QObject {
    Q_OBJECT

  public:
    // Reads `run`, the engine of `window`, and describes its progress on `described`; all must
    // outlive it.
    CountProgress(QWidget& window, core::CountingRun& run, QList<QWidget*> described);

    // The count is running: readings begin, refining an estimate of its own.
    void Start();
    // It stopped, ended or failed: readings end, and the tooltips and the taskbar's bar go.
    void Stop();
    // A count that started its workers has ended, showing `count` primes, the last `lastPrime`.
    // A long one that reached its limit or failed, while the window is not the active one, is
    // announced.
    void Ended(const core::RunEnd& end, const QString& count, const QString& lastPrime);

    // How long a count must have run for its end to be announced.
    static constexpr std::int64_t kAnnouncedAfterMs = 10000;

  private:
    void Read();
    void Describe(const QString& description);
    void BringWindowBack();

    QWidget& window_;
    core::CountingRun& run_;
    // The running count's, made at its first reading, once the press has settled the count.
    std::optional<core::ProgressEstimate> estimate_;
    const QList<QWidget*> described_;
    QTimer* timer_;
    widgets::LauncherEntry launcher_;
    widgets::DesktopNotifier notifier_;
    // The whole percentage on the taskbar entry, -1 while it shows none.
    int shownPercent_ = -1;
    // When the description last changed, in the run's milliseconds; -1 before the first.
    std::int64_t describedAtMs_ = -1;
};

// Whether a count's end deserves a notification: it ran long, it was not stopped, and the user is
// elsewhere.
bool AnnouncesEnd(const core::RunEnd& end, bool windowActive);

}  // namespace arvelon::ui
