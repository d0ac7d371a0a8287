// TChecker: the once-per-start update check, on its own thread.
//
// It counts the start of the installed version, asks the maker's update server (https first,
// http on failure) unless the user turned checks off or today's five answers are used up,
// stores what the server said, and decides whether the update notice is to be shown. Its
// results are published by CheckerFinished: every result is written before the flag is set
// (release), and the user-interface thread reads them only after seeing it set (acquire).
#pragma once

#include <QString>
#include <atomic>

#include "online/MachineDescription.h"
#include "platform/Thread.h"

namespace arvelon::online {

extern std::atomic<bool> CheckerFinished;
extern bool NewVersionAvailable;
extern QString ServerVersion;
extern QString ServerUrl;
extern int ShowUpdate;
extern int LaunchCount;
// The error log: lines separated by two CR characters; kept in memory only.
extern QString CheckErrors;
extern bool CheckFailed;

class TChecker : public platform::TThread {
  protected:
    void Execute() override;
};

// The whole check, on the calling thread, with the machine id read from `machineIdFile`.
void RunUpdateCheck(const QString& machineIdFile = QString::fromLatin1(kMachineIdFile));

// "https://" or "http://" is put before it.
QString UpdateEndpoint();

void AppendCheckError(const QString& line);
void ClearCheckErrors();

// The value between "<tag>" and "</tag>" when the line is exactly those marks around it,
// else the empty text. The tag is lower-cased; the line is compared as it stands.
QString TagValue(const QString& line, const QString& tag);

// Today's date as the user's short date format writes it.
QString TodayText();

}  // namespace arvelon::online
