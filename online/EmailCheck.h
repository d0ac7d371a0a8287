// IsValidEmail: the syntax test for the e-mail address a user may add to their feedback.
#pragma once

#include <QString>

namespace arvelon::online {

// True when the whole text is a name of ASCII letters, digits and "_.+-", an "@", a domain of
// letters, digits and "-", a full stop, and an ending that closes on a letter or digit. Letters
// outside ASCII never match. Pass the text trimmed: as in Perl, the closing "$" also matches
// before one final line feed.
bool IsValidEmail(const QString& text);

}  // namespace arvelon::online
