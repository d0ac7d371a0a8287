// DialogSeams: one handler per seam, each writing to the object that installed it.
#include "DialogSeams.h"

namespace arvelon::test {

// Each handler records the request first and then answers, so a test can check what was shown
// whatever the answer was. The handlers keep a pointer to this object and write straight into its
// members.
DialogSeams::DialogSeams() {
    widgets::SetMessageBoxHandler([this](const widgets::MessageBoxRequest& request) {
        messages.push_back(request);
        if (onMessage) {
            onMessage(request);
        }
    });
    widgets::SetQuestionHandler([this](const widgets::QuestionRequest& request) {
        questions.push_back(request);
        if (questionAnswers.empty()) {
            return false;
        }
        const bool yes = questionAnswers.front();
        // The last answer is never popped: with true and false queued, the first question gets yes
        // and each later one no.
        if (questionAnswers.size() > 1) {
            questionAnswers.pop_front();
        }
        return yes;
    });
    widgets::SetSaveDialogHandler([this](const widgets::SaveDialogRequest& request) {
        savePrompts.push_back(request);
        if (saveAnswers.empty()) {
            return std::optional<QString>();
        }
        const std::optional<QString> typed = saveAnswers.front();
        if (saveAnswers.size() > 1) {
            saveAnswers.pop_front();
        }
        return typed;
    });
    widgets::SetBeepHandler([this] { ++beeps; });
}

// Clears the handlers, since a dialog shown later would otherwise write to destroyed members.
DialogSeams::~DialogSeams() {
    widgets::SetMessageBoxHandler(nullptr);
    widgets::SetQuestionHandler(nullptr);
    widgets::SetSaveDialogHandler(nullptr);
    widgets::SetBeepHandler(nullptr);
}

}  // namespace arvelon::test
