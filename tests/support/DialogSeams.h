// DialogSeams: the program's message boxes, questions, save prompts and beeps answered and
// recorded in place of the real ones while a test runs.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platformwidgets/Dialogs.h"

namespace arvelon::test {

// Installs every dialog seam for its lifetime and removes them all when it goes.
class DialogSeams {
  public:
    DialogSeams();
    ~DialogSeams();
    DialogSeams(const DialogSeams&) = delete;
    DialogSeams& operator=(const DialogSeams&) = delete;

    // What the program showed, in order.
    std::vector<widgets::MessageBoxRequest> messages;
    std::vector<widgets::QuestionRequest> questions;
    std::vector<widgets::SaveDialogRequest> savePrompts;
    int beeps = 0;

    // The answers, one per showing in order, the last one again for every later showing; with
    // none, a question is answered No and a save prompt is cancelled.
    std::deque<bool> questionAnswers;
    std::deque<std::optional<QString>> saveAnswers;

    // Called as each message box shows, once it is recorded: what the program looked like then.
    std::function<void(const widgets::MessageBoxRequest&)> onMessage;
};

}  // namespace arvelon::test
