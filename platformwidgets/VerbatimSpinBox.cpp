// VerbatimSpinBox: free typing, stepping by the arrows, Enter reported before anything else sees
// it.
#include "platformwidgets/VerbatimSpinBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>

namespace arvelon::widgets {

namespace {

// toLongLong gives 0 for text it can't convert, so an empty field, "12a" or a number too large for
// 64 bits reads as 0.
qint64 ReadDecimal(const QString& text) {
    return text.trimmed().toLongLong();
}

}  // namespace

VerbatimSpinBox::VerbatimSpinBox(QWidget* parent) : QAbstractSpinBox(parent), reader_(ReadDecimal) {
    lineEdit()->installEventFilter(this);
    // The value lives in the text alone; nothing is interpreted while the user types.
    setKeyboardTracking(false);
}

void VerbatimSpinBox::setRange(qint64 minimum, qint64 maximum) {
    minimum_ = minimum;
    // std::clamp in Bounded needs minimum <= maximum, so a reversed range such as 10 to 5 shrinks
    // to 10 alone. The text stays as it is, even when it now lies outside the range.
    maximum_ = std::max(minimum, maximum);
}

void VerbatimSpinBox::setSingleStep(qint64 step) {
    step_ = step;
}

void VerbatimSpinBox::setTextReader(TextReader reader) {
    reader_ = std::move(reader);
}

void VerbatimSpinBox::setValue(qint64 value) {
    lineEdit()->setText(QString::number(Bounded(value)));
}

qint64 VerbatimSpinBox::value() const {
    return Bounded(reader_(text()));
}

qint64 VerbatimSpinBox::Bounded(qint64 value) const {
    return std::clamp(value, minimum_, maximum_);
}

void VerbatimSpinBox::stepBy(int steps) {
    // Steps start from the bounded value, not the raw text: with the range 0 to 99, "500" counts
    // as 99 and one step down writes 98. With a step of 10, "95" goes up by min(10, 4) to 99.
    const qint64 current = value();
    // The distance to either end bounds the step, so the sum cannot overflow.
    const qint64 stepped = steps >= 0 ? current + std::min(step_ * steps, maximum_ - current)
                                      : current - std::min(-step_ * steps, current - minimum_);
    setValue(stepped);
    selectAll();
}

// Judged by the bounded value, so text above the range turns the up arrow off just as the maximum
// itself does.
QAbstractSpinBox::StepEnabled VerbatimSpinBox::stepEnabled() const {
    const qint64 current = value();
    StepEnabled enabled = StepNone;
    if (current < maximum_) {
        enabled |= StepUpEnabled;
    }
    if (current > minimum_) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

bool VerbatimSpinBox::HandleEnter(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        return false;
    }
    emit enterPressed();
    // Accepting the event keeps Enter from travelling on to the parent widget, where a dialog
    // would press its default button.
    event->accept();
    return true;
}

bool VerbatimSpinBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress &&
        HandleEnter(static_cast<QKeyEvent*>(event))) {
        // Returning true stops the event before the line edit handles it.
        return true;
    }
    return QAbstractSpinBox::eventFilter(watched, event);
}

void VerbatimSpinBox::keyPressEvent(QKeyEvent* event) {
    if (!HandleEnter(event)) {
        QAbstractSpinBox::keyPressEvent(event);
    }
}

}  // namespace arvelon::widgets
