// Translate: lookup in the active translation table.
#include "platform/Translate.h"

namespace arvelon::platform {

QString TranslationName;
QStringList TranslationTable;

QString Translate(const QString& source) {
    if (TranslationName.isEmpty()) {
        return source;
    }
    // Table lines read "{source}translation"; the closing brace in the key keeps "Open" from
    // matching "{Open file}".
    const QString key = "{" + source + "}";
    for (const QString& line : TranslationTable) {
        if (line.startsWith(key)) {
            const QString translated = line.mid(line.indexOf('}') + 1);
            // A line "{Open}" with nothing after the brace counts as untranslated, so "Open" comes
            // back.
            return translated.isEmpty() ? source : translated;
        }
    }
    return source;
}

}  // namespace arvelon::platform
