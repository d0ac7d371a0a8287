// LinkLabel: a click is a left-button release inside the label.
#include "platformwidgets/LinkLabel.h"

#include <QMouseEvent>

namespace arvelon::widgets {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    // Texts from outside are shown as they are, never interpreted as markup.
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

}  // namespace arvelon::widgets
