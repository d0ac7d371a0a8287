// What the update check tells the server about the user's machine: system, locale and an id.
#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <stdexcept>

namespace arvelon::online {

// The operating system's version as the description shows it.
struct OsVersion {
    QString name;  // "Debian GNU/Linux 12"
    int major = 0;
    int minor = 0;
    int build = 0;
    bool is64Bit = false;
};

// "name (Version major.minor, Build build, edition)"; edition is "64-bit Edition" or
// "32-bit Edition".
QString FormatOsDescription(const OsVersion& os);

// The version from the text of an os-release file (NAME, default "Linux", and VERSION_ID when
// present), a kernel release such as "6.1.0-18-amd64" (major.minor, the patch level as build)
// and a machine architecture such as "x86_64". There are no service packs here.
OsVersion ReadOsVersion(const QByteArray& osRelease, const QString& kernelRelease,
                        const QString& machine);

// FormatOsDescription of this machine: /etc/os-release (else /usr/lib/os-release), the kernel
// release and the processor architecture.
QString OsDescription();

// "language-COUNTRY" of `locale` ("en-US"; a region code such as "001" where the locale has no
// country), "xx" for the C locale or when either part is unknown.
QString LocaleCodeFor(const QLocale& locale);

// LocaleCodeFor the user's locale as Qt read it at start; computed once, at the first call.
QString LocaleCode();

// The machine id file does not hold a machine id.
class MachineIdError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where the system keeps its machine id.
inline constexpr char kMachineIdFile[] = "/etc/machine-id";

// An identifier of this machine for this program, derived from the machine id in
// `machineIdFile` with HMAC-SHA256 under the program's own key, so that the raw machine id
// never leaves the machine: the first 16 bytes of the code as a GUID text
// (8-4-4-4-12 lower-case hexadecimal digits). Empty when the file does not exist or is empty (a
// system that has not set its id yet); raises MachineIdError when the file cannot be read or
// does not hold 32 hexadecimal digits, optionally followed by one newline.
QString MachineId(const QString& machineIdFile = QString::fromLatin1(kMachineIdFile));

}  // namespace arvelon::online
