// Translate: the user-interface text for an English source text.
//
// No translation table ships yet, so every call returns its English source; the windows still pass
// their captions and messages through here, so that a table can be added without touching them.
// Why not QTranslator: the lookup works on a plain table of "{source}translation" lines, the
// format the program's translations are written in, and needs no installed translator or context.
#pragma once

#include <QString>
#include <QStringList>

namespace arvelon::platformqt {

// A translation is active only while its name is non-empty. Lines of the table read
// "{source}translation". The program ships no translation, so the windows use the empty default.
struct Translation {
    QString Name;
    QStringList Table;
};

// The translation of `source` from the first line that begins with "{source}", or `source`
// itself when no translation is active, no line matches or the translation is empty.
QString Translate(const QString& source, const Translation& translation = {});

}  // namespace arvelon::platformqt
