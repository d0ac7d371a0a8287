// RadioTabStop: Tab into a group of radio buttons lands on the checked one, as desktop toolkits
// do; Qt's own focus chain stops at the first, where Space would change the choice.
#pragma once

#include <initializer_list>

class QRadioButton;

namespace arvelon::widgets {

// Of the exclusive `group`, only the checked button takes the focus by Tab, now and after every
// change of the choice; the arrow keys still move through all of them, and a click focuses any.
void KeepTabStopOnChecked(std::initializer_list<QRadioButton*> group);

}  // namespace arvelon::widgets
