// VisualStyle: applies a visual style carried in the program's resources.
//
// A style named N is the pair ":/styles/N.qss" (style sheet) and ":/styles/N.palette" (colours),
// drawn over Qt's Fusion style. The program carries "Aqua Graphite".
#pragma once

#include <QString>

namespace arvelon::widgets {

// Applies the named style to the application: the Fusion style, the style's palette (readable
// afterwards through QApplication::palette()) and its style sheet. Returns false when the style
// is unknown or can't be read; the current look then stays, and with showErrorDialog the reason
// is shown in an error box.
bool ApplyVisualStyle(const QString& name, bool showErrorDialog);

}  // namespace arvelon::widgets
