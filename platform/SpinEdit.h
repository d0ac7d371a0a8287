// SpinEdit: a whole-number field with up and down arrows whose text is kept as typed.
#pragma once

#include <QSpinBox>

namespace arvelon::platform {

// Unlike a plain QSpinBox, the field accepts any text while it is typed and leaves it alone
// on Enter, so that the reader of text() sees exactly what the user typed. The arrows and
// leaving the field bring the value back into the range, as with any spin box.
class SpinEdit : public QSpinBox {
    Q_OBJECT

  public:
    explicit SpinEdit(QWidget* parent = nullptr);

  signals:
    // Enter or Return, with any modifier; the key goes no further.
    void enterPressed();

  protected:
    QValidator::State validate(QString& text, int& pos) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool HandleEnter(QKeyEvent* event);
};

}  // namespace arvelon::platform
