// Dialogs: message boxes, the beep and the save-file dialog, with seams for tests.
//
// Every modal dialog of the program goes through here, so that a test can answer it instead
// of blocking on it.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace arvelon::widgets {

enum class MessageIcon { Information, Error };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
};

// Shows a modal message box with one OK button.
void MessageBox(QWidget* parent, const MessageBoxRequest& request);

// An error message box captioned with the program's title.
void ShowErrorBox(QWidget* parent, const QString& text);

// The desktop's default beep.
void Beep();

struct QuestionRequest {
    QString text;
    QString caption;
};

// Shows a modal Yes/No question, No as the default; true for Yes.
bool AskYesNo(QWidget* parent, const QuestionRequest& request);

struct SaveDialogRequest {
    QString defaultSuffix;  // added to a name typed without one
    QString filter;         // "Description (*.ext)"
    bool confirmOverwrite = true;
    QString fileName;  // preselected in the dialog; empty at first
};

// Asks for a file name to save to; nothing when the user cancels. The default suffix and the
// question before replacing a file are ours, whichever file dialog the desktop supplies, so the
// name checked is the name returned and the user is asked exactly once. No to the question
// shows the dialog again with that name.
std::optional<QString> PromptSaveFileName(QWidget* parent, const SaveDialogRequest& request);

// Test seams: while a handler is set it answers in place of the real dialog or beep. The save
// dialog's handler receives what the file dialog is shown with and returns the name as typed.
void SetMessageBoxHandler(std::function<void(const MessageBoxRequest&)> handler);
void SetQuestionHandler(std::function<bool(const QuestionRequest&)> handler);
void SetBeepHandler(std::function<void()> handler);
void SetSaveDialogHandler(std::function<std::optional<QString>(const SaveDialogRequest&)> handler);

}  // namespace arvelon::widgets
