// LauncherEntry: the progress bar on the program's taskbar or dock entry, which the desktop's task
// managers and docks draw from the launcher-entry signal on the session bus.
#pragma once

#include <QString>
#include <QVariantMap>

namespace arvelon::widgets {

class LauncherEntry {
  public:
    // The entry of the desktop file `desktopFileId` (its name without ".desktop").
    explicit LauncherEntry(const QString& desktopFileId);

    // Shows `fraction`, 0 to 1, on the entry.
    void ShowProgress(double fraction);
    void HideProgress();

  private:
    // Without a session bus nothing is sent, and nobody is told.
    void Update(const QVariantMap& properties) const;

    QString appUri_;
    QString objectPath_;
};

}  // namespace arvelon::widgets
