// The identity step, run once while the main window is created.
#include "identity/Identity.h"

#include <QFileInfo>

#include "identity/VersionInfo.h"

namespace arvelon::identity {

QString CompanyName;
QString ProductName;
QString AppTitle;
QString AppVersion;

void RunIdentityStep(const QString& executablePath) {
    TEXEVersionData data;
    ReadVersionData(executablePath, data);
    CompanyName = data.CompanyName;
    ProductName = data.ProductName;
    const quint32 version = GetFileVersion(executablePath);
    AppVersion = QStringLiteral("%1.%2").arg(version >> 16).arg(version & 0xFFFF);
    AppTitle = CompanyName + QStringLiteral(" - ") + ProductName;
}

QString OwnExecutablePath() {
    const QString link = QStringLiteral("/proc/self/exe");
    const QString target = QFileInfo(link).symLinkTarget();
    return !target.isEmpty() && QFileInfo::exists(target) ? target : link;
}

}  // namespace arvelon::identity
