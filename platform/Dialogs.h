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

namespace arvelon::platform {

enum class MessageIcon { Information, Error };

struct MessageBoxRequest {
    QString text;
    QString caption;
    MessageIcon icon = MessageIcon::Information;
};

// Shows a modal message box with one OK button.
void MessageBox(QWidget* parent, const MessageBoxRequest& request);

// The desktop's default beep.
void Beep();

struct SaveDialogRequest {
    QString defaultSuffix;  // added to a name typed without one
    QString filter;         // "Description (*.ext)"
    bool confirmOverwrite = true;
};

// Asks for a file name to save to; nothing when the user cancels.
std::optional<QString> PromptSaveFileName(QWidget* parent, const SaveDialogRequest& request);

// Test seams: while a handler is set it answers in place of the real dialog or beep.
void SetMessageBoxHandler(std::function<void(const MessageBoxRequest&)> handler);
void SetBeepHandler(std::function<void()> handler);
void SetSaveDialogHandler(std::function<std::optional<QString>(const SaveDialogRequest&)> handler);

}  // namespace arvelon::platform
