// Fonts: makes the classic dialog faces available to the program.
#pragma once

#include <QFont>
#include <QString>

namespace arvelon::platform {

// A face at a character height in logical pixels (11 is the usual 8-point dialog text).
QFont Face(const QString& family, int pixelSize, bool bold = false, bool underline = false);

// Loads the Tahoma and MS Sans Serif faces shipped for Windows compatibility layers, when
// present, and lets "MS Sans Serif" fall back to Tahoma, then to the desktop's sans-serif face.
void LoadCompatibilityFonts();

}  // namespace arvelon::platform
