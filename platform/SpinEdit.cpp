// SpinEdit: free typing, Enter reported before the spin box can reinterpret the text.
#include "platform/SpinEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace arvelon::platform {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
    // Key presses delivered straight to the inner line edit would bypass keyPressEvent, so
    // eventFilter catches Enter there.
    lineEdit()->installEventFilter(this);
}

QValidator::State SpinEdit::validate(QString& text, int& pos) const {
    const QValidator::State state = QSpinBox::validate(text, pos);
    // The line edit refuses a keystroke that makes the text Invalid; reported as Intermediate,
    // "12x" stays as typed.
    return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

bool SpinEdit::HandleEnter(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return false;
    }
    emit enterPressed();
    event->accept();
    return true;
}

bool SpinEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        HandleEnter(static_cast<QKeyEvent*>(event))) {
        return true;
    }
    return QSpinBox::eventFilter(watched, event);
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // An Enter passed on to QSpinBox would make it interpret the text and perhaps rewrite it
    // before text() is read.
    if (!HandleEnter(event)) {
        QSpinBox::keyPressEvent(event);
    }
}

}  // namespace arvelon::platform
