// Dialogs: Qt implementations and the test seams.
#include "platformwidgets/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <memory>

#include "platformqt/ApplicationTitle.h"

namespace arvelon::widgets {

namespace {

std::function<void(const MessageBoxRequest&)> messageBoxHandler;
std::function<bool(const QuestionRequest&)> questionHandler;
std::function<void()> beepHandler;
std::function<std::optional<QString>(const SaveDialogRequest&)> saveDialogHandler;

constexpr const char* kSaveDialogName = "saveFileDialog";

std::unique_ptr<QFileDialog> MakeSaveDialog(QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setObjectName(kSaveDialogName);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

// One save dialog for each window, kept as long as the window: Qt writes a file dialog's state
// (its folder, its history) into its own settings file, synced to the disk, whenever the dialog
// is destroyed, and a disk whose syncs are slow would hold the window after every save. Kept, the
// dialog writes once, as its window goes at the program's end, and remembers its folder meanwhile.
QFileDialog* SaveDialogOf(QWidget& parent) {
    if (auto* kept = parent.findChild<QFileDialog*>(kSaveDialogName, Qt::FindDirectChildrenOnly)) {
        return kept;
    }
    return MakeSaveDialog(&parent).release();  // the window owns it
}

// The file dialog alone: the name as the user typed or picked it, without a default suffix and
// without asking before a replacement.
std::optional<QString> AskFileName(QWidget* parent, const SaveDialogRequest& request) {
    if (saveDialogHandler) {
        return saveDialogHandler(request);
    }
    // Without a window to keep it, a dialog lives for this question alone.
    const std::unique_ptr<QFileDialog> ownDialog =
        parent == nullptr ? MakeSaveDialog(nullptr) : nullptr;
    QFileDialog* dialog = parent == nullptr ? ownDialog.get() : SaveDialogOf(*parent);
    dialog->setNameFilter(request.filter);
    dialog->selectFile(request.fileName);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().constFirst();
}

// The suffix goes to a file name without a dot, as QFileDialog adds it.
QString WithDefaultSuffix(const QString& path, const QString& suffix) {
    const QFileInfo info(path);
    if (suffix.isEmpty() || info.isDir() || info.fileName().contains('.')) {
        return path;
    }
    return path + '.' + suffix;
}

bool ConfirmReplace(QWidget* parent, const QString& path) {
    return AskYesNo(parent,
                    {QFileInfo(path).fileName() + " already exists.\nDo you want to replace it?",
                     "Confirm Save As"});
}

}  // namespace

void MessageBox(QWidget* parent, const MessageBoxRequest& request) {
    if (messageBoxHandler) {
        messageBoxHandler(request);
        return;
    }
    const auto icon =
        request.icon == MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information;
    QMessageBox box(icon, request.caption, request.text, QMessageBox::Ok, parent);
    box.exec();
}

void ShowErrorBox(QWidget* parent, const QString& text) {
    MessageBox(parent, {text, platformqt::ApplicationTitle(), MessageIcon::Error});
}

bool AskYesNo(QWidget* parent, const QuestionRequest& request) {
    if (questionHandler) {
        return questionHandler(request);
    }
    QMessageBox box(QMessageBox::Warning, request.caption, request.text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void Beep() {
    if (beepHandler) {
        beepHandler();
        return;
    }
    QApplication::beep();
}

std::optional<QString> PromptSaveFileName(QWidget* parent, const SaveDialogRequest& request) {
    SaveDialogRequest shown = request;
    while (const auto answer = AskFileName(parent, shown)) {
        const QString path = WithDefaultSuffix(*answer, request.defaultSuffix);
        if (!request.confirmOverwrite || !QFileInfo::exists(path) || ConfirmReplace(parent, path)) {
            return path;
        }
        shown.fileName = path;
    }
    return std::nullopt;
}

void SetMessageBoxHandler(std::function<void(const MessageBoxRequest&)> handler) {
    messageBoxHandler = std::move(handler);
}

void SetQuestionHandler(std::function<bool(const QuestionRequest&)> handler) {
    questionHandler = std::move(handler);
}

void SetBeepHandler(std::function<void()> handler) {
    beepHandler = std::move(handler);
}

void SetSaveDialogHandler(std::function<std::optional<QString>(const SaveDialogRequest&)> handler) {
    saveDialogHandler = std::move(handler);
}

}  // namespace arvelon::widgets
