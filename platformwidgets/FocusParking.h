// FocusParking: turns controls off and on again without their keyboard focus wandering.
#pragma once

#include <QPointer>
#include <QWidget>

namespace arvelon::widgets {

// Qt hands the focus of a control that goes off to the next control in the tab order, where the
// user's next key would act on something they did not choose. Here no control holds it while
// the control is off, and the control takes it back when it comes on again, unless the user has
// chosen another control meanwhile.
class FocusParking {
  public:
    void SetEnabled(QWidget* control, bool enabled);

  private:
    QPointer<QWidget> parked_;
};

}  // namespace arvelon::widgets
