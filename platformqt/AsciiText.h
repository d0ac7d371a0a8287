// Text rules that look at character codes alone, whatever the locale.
#pragma once

#include <QString>

namespace arvelon::platformqt {

// `text` with the letters A to Z lower-cased; every other character stays.
QString AsciiLower(const QString& text);

// `text` without the characters of code 32 or less (spaces, line breaks, other control
// characters) at either end; other blanks, such as the no-break space, stay. A text of such
// characters alone trims to the empty text.
QString TrimBlanks(const QString& text);

}  // namespace arvelon::platformqt
