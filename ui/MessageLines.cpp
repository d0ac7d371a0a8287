// MessageLines: the separators of a text box's document replaced by CR LF.
#include "ui/MessageLines.h"

namespace arvelon::ui {

QString MessageLines(const QString& documentText) {
    QString lines = documentText;
    lines.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    lines.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return lines;
}

}  // namespace arvelon::ui
