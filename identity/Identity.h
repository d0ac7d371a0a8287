// The product identity: maker, product, window title and short version, read from the executable.
#pragma once

#include <QString>

namespace arvelon::identity {

// Made once, while the main window is created, and handed to what shows or sends it. All four
// texts are empty when the executable's version information could not be read.
struct Identity {
    QString CompanyName;
    QString ProductName;
    QString AppTitle;    // CompanyName + " - " + ProductName
    QString AppVersion;  // "<major>.<minor>" of the fixed file version
};

// The four identity texts from the executable's version information. Throws OsError when the
// strings can't be read.
Identity ReadProductIdentity(const QString& executablePath);

// The running program's own file: the target of /proc/self/exe, or that link itself when the
// target is gone (the file was replaced or deleted while running) and only the link still opens it.
QString OwnExecutablePath();

}  // namespace arvelon::identity
