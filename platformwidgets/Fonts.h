// Fonts: makes the classic dialog faces available to the program, always as outline faces.
#pragma once

#include <QFont>
#include <QString>

namespace arvelon::widgets {

// A face at a character height in logical pixels (11 is the usual 8-point dialog text). The face
// is always an outline face, so that it is drawn at its size at every scale factor: a family
// that only has bitmap strikes is passed over for its substitutes.
QFont Face(const QString& family, int pixelSize, bool bold = false, bool underline = false);

// The family of the windows' own texts.
inline constexpr char kTahoma[] = "Tahoma";

// Face(kTahoma, ...), at the usual dialog text height unless told otherwise.
QFont TahomaFont(int pixelSize = 11, bool bold = false, bool underline = false);

// Loads the Tahoma faces shipped for Windows compatibility layers, when present, and lets
// "MS Sans Serif" fall back to Tahoma, then to the desktop's sans-serif face. Keeps the
// application's font (menus, message boxes) to outline faces as well, and hands each window's
// font down to its controls also while a style sheet is in force, which Qt itself does not.
void SetUpFonts();

}  // namespace arvelon::widgets
