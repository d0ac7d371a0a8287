// SettingsStore: QSettings in INI format, opened per operation.
#include "online/SettingsStore.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "online/SettingValue.h"

namespace arvelon::online {

namespace {

const QString kGroup = QStringLiteral("Settings");

class Section {
  public:
    explicit Section(const QString& path) : settings_(path, QSettings::IniFormat) {
        settings_.setAtomicSyncRequired(true);
        settings_.beginGroup(kGroup);
    }
    QSettings* operator->() { return &settings_; }

  private:
    QSettings settings_;
};

// The file's inode, 0 when there is none. Every write replaces the file with a new one.
ino_t FileIdentity(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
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

QString SettingsFilePath(const QString& digest) {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/ServiceModules/" + digest + ".ini";
}

void SetShowUpdate(std::optional<SettingsFile>& store, bool on) {
    if (!store) {
        throw SettingsError("The settings are not open yet.");
    }
    store->WriteInteger("ShowUpdate", on ? 1 : 0);
}

}  // namespace arvelon::online
