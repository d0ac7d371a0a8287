// RadioTabStop: focus policies that follow the checked button.
#include "platformwidgets/RadioTabStop.h"

#include <QRadioButton>
#include <vector>

namespace arvelon::widgets {

void KeepTabStopOnChecked(std::initializer_list<QRadioButton*> group) {
    const std::vector<QRadioButton*> buttons(group);
    // Holds its own copy of the pointers, because toggled runs it after the initializer list's
    // array is gone.
    const auto follow = [buttons] {
        for (QRadioButton* button : buttons) {
            button->setFocusPolicy(button->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
        }
    };
    for (QRadioButton* button : buttons) {
        QObject::connect(button, &QRadioButton::toggled, button, follow);
    }
    // toggled reports changes only, so the present choice is applied here.
    follow();
}

}  // namespace arvelon::widgets
