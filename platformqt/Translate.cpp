// Translate: lookup in a translation table.
#include "platformqt/Translate.h"

namespace arvelon::platformqt {

QString Translate(const QString& source, const Translation& translation) {
    if (translation.Name.isEmpty()) {
        return source;
    }
    // The closing brace makes the whole source count: "{Open}" does not match a line that starts
    // with "{Open file}".
    const QString key = "{" + source + "}";
    for (const QString& line : translation.Table) {
        if (line.startsWith(key)) {
            const QString translated = line.mid(line.indexOf('}') + 1);
            // The first matching line decides, so an empty translation there ends the search.
            return translated.isEmpty() ? source : translated;
        }
    }
    return source;
}

}  // namespace arvelon::platformqt
