// VerbatimSpinBox: a whole-number field with up and down arrows whose text is kept exactly as
// typed.
#pragma once

#include <QAbstractSpinBox>
#include <functional>

namespace arvelon::widgets {

// The field never rewrites what the user typed: not while typing, not when it loses the focus,
// not on Enter. Only the arrows (buttons, keys, wheel) write it: they read the text as a number,
// step it within the range and write the result in ASCII digits, whatever the locale's digits.
class VerbatimSpinBox : public QAbstractSpinBox {
    Q_OBJECT

  public:
    // How the text reads as a number when an arrow steps it.
    using TextReader = std::function<qint64(const QString&)>;

    explicit VerbatimSpinBox(QWidget* parent = nullptr);

    void setRange(qint64 minimum, qint64 maximum);
    void setSingleStep(qint64 step);
    void setTextReader(TextReader reader);
    // Replaces the text with `value`, brought into the range, in ASCII digits.
    void setValue(qint64 value);
    // The text read as a number, brought into the range.
    qint64 value() const;

    void stepBy(int steps) override;

  signals:
    // Enter or Return, with any modifier; the key goes no further.
    void enterPressed();

  protected:
    StepEnabled stepEnabled() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool HandleEnter(QKeyEvent* event);
    qint64 Bounded(qint64 value) const;

    qint64 minimum_ = 0;
    qint64 maximum_ = 99;
    qint64 step_ = 1;
    TextReader reader_;
};

}  // namespace arvelon::widgets
