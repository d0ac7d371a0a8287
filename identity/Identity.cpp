// The identity step, run once while the main window is created.
#include "identity/Identity.h"

#include <QFileInfo>

#include "identity/VersionInfo.h"

namespace arvelon::identity {

// Builds the identity texts from two separate reads of the executable, strings first, so a failure
// there throws before the version is read; also finds the path of the running executable.
Identity ReadProductIdentity(const QString& executablePath) {
    VersionStrings data;
    ReadVersionData(executablePath, data);
    Identity identity;
    identity.CompanyName = data.CompanyName;
    identity.ProductName = data.ProductName;
    const quint32 version = ReadFileVersion(executablePath);
    // The upper half is the major number: 0x00020005 gives "2.5".
    identity.AppVersion = QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFFF);
    identity.AppTitle = identity.CompanyName + QStringLiteral(" - ") + identity.ProductName;
    return identity;
}

QString OwnExecutablePath() {
    const QString link = QStringLiteral("/proc/self/exe");
    const QString target = QFileInfo(link).symLinkTarget();
    return !target.isEmpty() && QFileInfo::exists(target) ? target : link;
}

}  // namespace arvelon::identity
