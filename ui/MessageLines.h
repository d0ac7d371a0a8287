// MessageLines: a text box's lines as the feedback form sends them.
#pragma once

#include <QString>

namespace arvelon::ui {

// The text box's raw document text with its paragraph and line separators as CR LF.
QString MessageLines(const QString& documentText);

}  // namespace arvelon::ui
