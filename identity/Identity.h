// The product identity: maker, product, window title and short version, read from the executable.
#pragma once

#include <QString>

namespace arvelon::identity {

// Empty until RunIdentityStep succeeds; only read afterwards.
extern QString CompanyName;
extern QString ProductName;
extern QString AppTitle;    // CompanyName + " - " + ProductName
extern QString AppVersion;  // "<major>.<minor>" of the fixed file version

// Sets the four identity texts from the executable's version information. Throws OsError when
// the strings can't be read, and then sets none of them.
void RunIdentityStep(const QString& executablePath);

// The running program's own file: the target of /proc/self/exe, or that link itself when the
// target is gone (the file was replaced or deleted while running) and only the link still opens it.
QString OwnExecutablePath();

}  // namespace arvelon::identity
