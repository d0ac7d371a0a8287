// SettingsFile: QSettings in INI format, opened per operation.
#include "online/SettingsFile.h"

#include <sys/stat.h>
#include <time.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "online/SettingValue.h"
#include "online/WireFormat.h"

namespace arvelon::online {

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCountLockWait{10000};
// Far longer than any step holds the lock. A lock left behind by a process that died on this
// machine is taken over at once, whatever its age.
constexpr milliseconds kCountLockStale{30000};
// Longer than a kernel tick, the step of the clock that stamps file changes.
constexpr milliseconds kLongestTick{100};

class Section {
  public:
    explicit Section(const QString& path) : settings_(path, QSettings::IniFormat) {
        settings_.setAtomicSyncRequired(true);
        settings_.beginGroup(wire::kSettingsGroup);
    }
    QSettings* operator->() { return &settings_; }

  private:
    QSettings settings_;
};

// The writes in progress in this process, and whether the program still takes new ones. Never
// destroyed: a checker thread may still write while the process ends.
struct WriteGate {
    std::mutex mutex;
    std::condition_variable idle;
    int writing = 0;
    bool finished = false;
};

WriteGate& Gate() {
    static auto* gate = new WriteGate;
    return *gate;
}

// A write, from the first file it may leave behind until the last is gone.
class WriteInProgress {
  public:
    WriteInProgress() {
        const std::lock_guard lock(Gate().mutex);
        if (Gate().finished) {
            throw SettingsError("The program is ending; the settings were not written.");
        }
        ++Gate().writing;
    }
    WriteInProgress(const WriteInProgress&) = delete;
    WriteInProgress& operator=(const WriteInProgress&) = delete;
    ~WriteInProgress() {
        {
            const std::lock_guard lock(Gate().mutex);
            --Gate().writing;
        }
        Gate().idle.notify_all();
    }
};

// The file's inode, 0 when there is none. Every write replaces the file with a new one.
ino_t FileIdentity(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

qint64 Milliseconds(const timespec& time) {
    return qint64{time.tv_sec} * 1000 + time.tv_nsec / 1000000;
}

// The clock the kernel stamps file changes with.
qint64 FileClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return Milliseconds(now);
}

// QSettings keeps every file it has read in a cache of its own and reads the file again only
// when its size or its modification time in milliseconds has changed. File changes are stamped
// with the kernel's tick clock, so two versions of one size written within a tick look alike to
// it. Waiting until that clock has left the millisecond of the file's last change gives the next
// writes a later time than every version before them, so that a copy cached before a
// read-modify-write never passes for the file it left behind. A file stamped ahead of the clock
// (a clock set back) holds the step up no longer than kLongestTick.
void WaitPastLastChange(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return;
    }
    const qint64 changed = Milliseconds(info.st_mtim);
    const auto deadline = std::chrono::steady_clock::now() + kLongestTick;
    while (FileClockNow() <= changed && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(1));
    }
}

}  // namespace

SettingsFile::SettingsFile(QString path) : path_(std::move(path)) {}

QString SettingsFile::ReadString(const QString& name) const {
    Section section(path_);
    if (section->status() != QSettings::NoError) {
        throw SettingsError("Cannot read the settings file \"" + path_.toStdString() + "\".");
    }
    const QVariant value = section->value(name);
    if (!value.isValid()) {
        return {};
    }
    if (value.typeId() != QMetaType::QString) {
        throw SettingsError("The setting \"" + name.toStdString() + "\" is not plain text.");
    }
    // The file may hold a NUL as the escape "\0"; a text ends there.
    const QString text = value.toString();
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

int SettingsFile::ReadInteger(const QString& name, int defaultValue) const {
    return ParseSettingInteger(ReadString(name)).value_or(defaultValue);
}

void SettingsFile::WriteString(const QString& name, const QString& value) {
    const WriteInProgress writing;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    const ino_t before = FileIdentity(path_);
    Section section(path_);
    section->setValue(name, value);
    section->sync();
    // A part of the file that QSettings cannot parse is reported even when the write went
    // through; the write replaced the file exactly when it went through.
    const QSettings::Status status = section->status();
    const bool written = status == QSettings::NoError ||
                         (status == QSettings::FormatError && FileIdentity(path_) != before);
    if (!written) {
        throw SettingsError("Cannot write the settings file \"" + path_.toStdString() + "\".");
    }
}

void SettingsFile::WriteInteger(const QString& name, int value) {
    WriteString(name, QString::number(value));
}

// QSettings takes "<file>.lock" itself inside every write; holding that one here would stop the
// step's own writes.
void SettingsFile::ReadModifyWrite(const std::function<void(SettingsFile&)>& step) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // Made once the lock is taken, and ended after the lock file is gone.
    std::optional<WriteInProgress> writing;
    QLockFile lock(path_ + ".count-lock");
    lock.setStaleLockTime(kCountLockStale);
    if (!lock.tryLock(kCountLockWait)) {
        const std::string reason = lock.error() == QLockFile::LockFailedError
                                       ? "another process holds its count lock"
                                       : "its count lock cannot be made";
        throw SettingsError("Cannot update the settings file \"" + path_.toStdString() +
                            "\": " + reason + ".");
    }
    writing.emplace();
    WaitPastLastChange(path_);
    step(*this);
}

void FinishSettingsWrites() {
    std::unique_lock lock(Gate().mutex);
    Gate().idle.wait(lock, [] { return Gate().writing == 0; });
    Gate().finished = true;
}

QString SettingsFilePath(const QString& digest) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/ServiceModules/" + digest + ".ini";
}

void SetShowUpdate(std::optional<SettingsFile>& store, bool on) {
    if (!store) {
        throw SettingsError("The settings are not open yet.");
    }
    store->WriteInteger(wire::kShowUpdateKey, on ? 1 : 0);
}

}  // namespace arvelon::online
