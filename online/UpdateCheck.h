// UpdateChecker: the once-per-start update check, on its own thread.
//
// It counts the start of the installed version, asks the maker's update server (https first,
// http on failure) unless the user turned checks off or today's five answers are used up,
// stores what the server said, and decides whether the update notice is to be shown. It hands
// its result to the user-interface thread through a CheckOutcome.
#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/MachineDescription.h"
#include "online/SettingsFile.h"
#include "platform/WorkerThread.h"

namespace arvelon::online {

// What one check found out.
struct CheckResult {
    bool NewVersionAvailable = false;
    QString ServerVersion;
    QString ServerUrl;
    int ShowUpdate = 0;
    int LaunchCount = 0;
    // The error log: lines separated by two CR characters; kept in memory only.
    QString CheckErrors;
    // The settings file the check opened; the notification switch is stored there afterwards.
    std::optional<SettingsFile> Settings;

    // The check failed exactly when its log holds a line.
    bool CheckFailed() const { return !CheckErrors.isEmpty(); }
    // Adds `line` to the log; a blank line adds nothing.
    void AppendCheckError(const QString& line);
    void ClearCheckErrors();
};

// The hand-over of one check's result from the checker's thread to the user-interface thread.
// The result is written completely before CheckerFinished is set (release), and it is read only
// after an acquire load has seen it set.
class CheckOutcome {
  public:
    // The checker's last act; once per outcome.
    void Publish(CheckResult result);
    bool CheckerFinished() const { return checkerFinished_.load(std::memory_order_acquire); }
    // Only once CheckerFinished() has returned true.
    const CheckResult& Result() const { return result_; }

  private:
    CheckResult result_;
    std::atomic<bool> checkerFinished_{false};
};

class UpdateChecker : public platform::WorkerThread {
  public:
    UpdateChecker(identity::Identity identity, identity::Site site,
                  std::shared_ptr<CheckOutcome> outcome,
                  QString machineIdFile = QString::fromLatin1(kMachineIdFile));

  protected:
    void Run() override;

  private:
    const identity::Identity identity_;
    const identity::Site site_;
    const std::shared_ptr<CheckOutcome> outcome_;
    const QString machineIdFile_;
};

// The whole check, on the calling thread, with the machine id read from `machineIdFile`.
CheckResult RunUpdateCheck(const identity::Identity& identity, const identity::Site& site,
                           const QString& machineIdFile = QString::fromLatin1(kMachineIdFile));

// Counts one start of `version` in `store`: HowMany goes up by one, or starts again at 1 when
// InstalledVersion names another version, and InstalledVersion becomes `version`. Returns the
// new count. One read-modify-write of the file (SettingsFile::ReadModifyWrite); raises
// SettingsError.
int CountThisStart(SettingsFile& store, const QString& version);

// Counts one good answer of the update server in `store`: LastUpdateCheckCount goes up by one,
// or starts again at 1 when LastUpdateCheck is not today, which it then becomes. Returns the
// day's count. One read-modify-write of the file; raises SettingsError.
int CountTodaysAnswer(SettingsFile& store);

// The value between "<tag>" and "</tag>" when the line is exactly those marks around it,
// else the empty text. The tag is lower-cased; the line is compared as it stands.
QString TagValue(const QString& line, const QString& tag);

// Today's date as the user's short date format writes it.
QString TodayText();

}  // namespace arvelon::online
