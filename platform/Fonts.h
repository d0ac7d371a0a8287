// Fonts: makes the classic dialog faces available to the program.
#pragma once

namespace arvelon::platform {

// Loads the Tahoma and MS Sans Serif faces shipped for Windows compatibility layers, when
// present, and lets "MS Sans Serif" fall back to Tahoma, then to the desktop's sans-serif face.
void LoadCompatibilityFonts();

}  // namespace arvelon::platform
