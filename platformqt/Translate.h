// Translate: the user-interface text for an English source text.
#pragma once

#include <QString>
#include <QStringList>

namespace arvelon::platform {

// A translation is active only while its name is non-empty. Lines of the table read
// "{source}translation". The program ships no translation, so the windows use the empty default.
struct Translation {
    QString Name;
    QStringList Table;
};

// The translation of `source` from the first line that begins with "{source}", or `source`
// itself when no translation is active, no line matches or the translation is empty.
QString Translate(const QString& source, const Translation& translation = {});

}  // namespace arvelon::platform
