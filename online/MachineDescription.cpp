// The machine's description from os-release, QSysInfo, Qt's system locale and the machine id.
#include "online/MachineDescription.h"

#include <algorithm>

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

namespace arvelon::online {

namespace {

// The application key that makes the machine identifier ours: a build setting
// (ARVELON_MACHINE_ID_KEY in online/CMakeLists.txt). It is a secret only as far as the build
// keeps it one; the default in the sources is public.
constexpr char kMachineIdKey[] = ARVELON_MACHINE_ID_KEY;

// An os-release value without its quotes; inside double quotes a backslash escapes the next
// character.
QByteArray Unquote(const QByteArray& value) {
    if (value.size() < 2 || value.front() != value.back() ||
        (value.front() != '"' && value.front() != '\'')) {
        return value;
    }
    const QByteArray inner = value.mid(1, value.size() - 2);
    if (value.front() == '\'') {
        return inner;
    }
    QByteArray text;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner[i] == '\\' && i + 1 < inner.size()) {
            ++i;
        }
        text.append(inner[i]);
    }
    return text;
}

// The value of `key` in os-release text, made of KEY=value lines.
QString OsReleaseValue(const QByteArray& osRelease, const QByteArray& key) {
    for (const QByteArray& line : osRelease.split('\n')) {
        if (line.trimmed().startsWith(key + '=')) {
            return QString::fromUtf8(Unquote(line.trimmed().mid(key.size() + 1)));
        }
    }
    return {};
}

QByteArray ReadOsRelease() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            return file.readAll();
        }
    }
    return {};
}

bool IsSixtyFourBit(const QString& machine) {
    return machine.contains(QLatin1String("64")) || machine == QLatin1String("s390x");
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

QByteArray ReadMachineIdFile(QFile& file) {
    if (!file.open(QIODevice::ReadOnly)) {
        throw MachineIdError("Cannot read the machine id: " + file.errorString().toStdString());
    }
    // Anything longer than an id and its newline is not one; no need to read more.
    QByteArray content = file.read(34);
    if (file.error() != QFileDevice::NoError) {
        throw MachineIdError("Cannot read the machine id: " + file.errorString().toStdString());
    }
    return content;
}

}  // namespace

QString FormatOsDescription(const OsVersion& os) {
    const QString edition =
        os.is64Bit ? QStringLiteral("64-bit Edition") : QStringLiteral("32-bit Edition");
    return QStringLiteral("%1 (Version %2.%3, Build %4, %5)")
        .arg(os.name, QString::number(os.major), QString::number(os.minor),
             QString::number(os.build), edition);
}

OsVersion ReadOsVersion(const QByteArray& osRelease, const QString& kernelRelease,
                        const QString& machine) {
    OsVersion os;
    os.name = OsReleaseValue(osRelease, "NAME");
    if (os.name.isEmpty()) {
        os.name = QStringLiteral("Linux");
    }
    const QString versionId = OsReleaseValue(osRelease, "VERSION_ID");
    if (!versionId.isEmpty()) {
        os.name += u' ' + versionId;
    }
    static const QRegularExpression kNumbers(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    const QRegularExpressionMatch numbers = kNumbers.match(kernelRelease);
    os.major = numbers.captured(1).toInt();
    os.minor = numbers.captured(2).toInt();
    os.build = numbers.captured(3).toInt();
    os.is64Bit = IsSixtyFourBit(machine);
    return os;
}

QString OsDescription() {
    // Where the system cannot tell them, both are empty and the description reads version 0.0.
    return FormatOsDescription(ReadOsVersion(ReadOsRelease(), QSysInfo::kernelVersion(),
                                             QSysInfo::currentCpuArchitecture()));
}

QString LocaleCodeFor(const QLocale& locale) {
    const QString language = QLocale::languageToCode(locale.language());
    const QString territory = QLocale::territoryToCode(locale.territory());
    if (locale.language() == QLocale::C || language.isEmpty() || territory.isEmpty()) {
        return QStringLiteral("xx");
    }
    return language + u'-' + territory;
}

QString LocaleCode() {
    static const QString code = LocaleCodeFor(QLocale::system());
    return code;
}

QString MachineId(const QString& machineIdFile) {
    QFile file(machineIdFile);
    if (!file.exists()) {
        return {};
    }
    QByteArray id = ReadMachineIdFile(file);
    if (id.isEmpty()) {
        return {};
    }
    if (id.endsWith('\n')) {
        id.chop(1);
    }
    if (id.size() != 32 || !std::all_of(id.begin(), id.end(), IsHexDigit)) {
        throw MachineIdError("The machine id file does not hold a machine id");
    }
    const QByteArray code = QMessageAuthenticationCode::hash(
        QByteArray::fromHex(id), QByteArray(kMachineIdKey), QCryptographicHash::Sha256);
    return QUuid::fromRfc4122(code.left(16)).toString(QUuid::WithoutBraces);
}

}  // namespace arvelon::online
