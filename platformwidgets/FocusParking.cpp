// FocusParking: the focus kept aside while its control is off.
#include "platformwidgets/FocusParking.h"

namespace arvelon::widgets {

void FocusParking::SetEnabled(QWidget* control, bool enabled) {
    if (!enabled && control->window()->focusWidget() == control) {
        control->clearFocus();
        parked_ = control;
    }
    control->setEnabled(enabled);
    if (enabled && parked_ == control) {
        parked_ = nullptr;
        if (control->window()->focusWidget() == nullptr) {
            control->setFocus();
        }
    }
}

}  // namespace arvelon::widgets
