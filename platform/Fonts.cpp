// Fonts: application fonts and substitutions.
#include "platform/Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace arvelon::platform {

// Builds fonts by pixel height and registers the extra faces; Face only names a family, so the
// substitutions decide what is drawn when that family is missing.
QFont Face(const QString& family, int pixelSize, bool bold, bool underline) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

void LoadCompatibilityFonts() {
    const QDir folder("/usr/share/wine/fonts");
    // A missing folder lists no files, leaving only the substitutions below.
    for (const QString& file :
         folder.entryList({"tahoma*.ttf", "ms_sans_serif.ttf"}, QDir::Files)) {
        QFontDatabase::addApplicationFont(folder.filePath(file));
    }
    QFont::insertSubstitutions("MS Sans Serif", {"Tahoma", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Sans Serif"});
}

}  // namespace arvelon::platform
