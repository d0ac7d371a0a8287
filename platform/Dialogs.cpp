// Dialogs: Qt implementations and the test seams.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace arvelon::platform {

namespace {

// Each of the three entry points looks at its own handler first: a set one receives the request
// and settles the outcome, an empty one lets Qt run. The handlers are plain globals without a
// lock, so a setter must not run while another thread is showing a dialog. Passing an empty
// function to a setter brings the real dialog back.
std::function<void(const MessageBoxRequest&)> messageBoxHandler;
std::function<void()> beepHandler;
std::function<std::optional<QString>(const SaveDialogRequest&)> saveDialogHandler;

}  // namespace

void MessageBox(QWidget* parent, const MessageBoxRequest& request) {
    if (messageBoxHandler) {
        messageBoxHandler(request);
        return;
    }
    const auto icon =
        request.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    // exec() runs a nested event loop, so other posted events are still handled before this
    // returns.
    QMessageBox box(icon, request.caption, request.text, QMessageBox::Ok, parent);
    box.exec();
}

void Beep() {
    if (beepHandler) {
        beepHandler();
        return;
    }
    QApplication::beep();
}

std::optional<QString> PromptSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
    if (saveDialogHandler) {
        return saveDialogHandler(request);
    }
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setNameFilter(request.filter);
    // Qt's option is the negative of the request's flag: confirmOverwrite true leaves it off, and
    // Qt asks before replacing a file.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

void SetMessageBoxHandler(std::function<void(const MessageBoxRequest&)> handler) {
    messageBoxHandler = std::move(handler);
}

void SetBeepHandler(std::function<void()> handler) {
    beepHandler = std::move(handler);
}

void SetSaveDialogHandler(std::function<std::optional<QString>(const SaveDialogRequest&)> handler) {
    saveDialogHandler = std::move(handler);
}

}  // namespace arvelon::platform
