// SettingsFile: the per-user settings of the online services, one INI file per product.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace arvelon::online {

class SettingsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The group [Settings] of one INI file. Every value is stored as text; each operation opens
// the file, works on it and lets it go, and every write replaces the file atomically.
class SettingsFile {
  public:
    explicit SettingsFile(QString path);

    // The text of `name` up to its first NUL, empty when missing. Raises SettingsError when the
    // value is not plain text (a list or a typed value) or the file cannot be read.
    QString ReadString(const QString& name) const;
    // `name` read as a 32-bit signed decimal number; `defaultValue` when the text is missing,
    // empty or not such a number. Raises as ReadString.
    int ReadInteger(const QString& name, int defaultValue) const;
    // Raise SettingsError when the file cannot be written.
    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);

    // Runs `step` on this file as one read-modify-write that no other copy of the program
    // interleaves with its own: every copy takes the file's count lock, a lock file beside it,
    // around such a step. What `step` reads is what is on disk, and what it writes is on disk
    // when it returns. Raises SettingsError when the lock cannot be had within ten seconds, and
    // whatever `step` raises.
    void ReadModifyWrite(const std::function<void(SettingsFile&)>& step);

    const QString& Path() const { return path_; }

  private:
    QString path_;
};

// $XDG_CONFIG_HOME/ServiceModules/<digest>.ini (XDG default ~/.config).
QString SettingsFilePath(const QString& digest);

// Lets the settings writes in progress on any thread finish, then refuses every later one with
// SettingsError, so that the program can end at once afterwards without leaving a temporary or
// lock file beside the settings. Called as the program ends.
void FinishSettingsWrites();

// Stores the update-notification switch as 1 or 0 in `store`, the settings the update check
// opened. Raises SettingsError when it can't, or when there are none yet.
void SetShowUpdate(std::optional<SettingsFile>& store, bool on);

}  // namespace arvelon::online
