// The save prompt: its default suffix and its one question before a file is replaced.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>

#include "Child.h"
#include "DialogSeams.h"
#include "QtPath.h"
#include "TemporaryFolder.h"
#include "platformwidgets/Dialogs.h"

namespace arvelon::widgets {
namespace {

namespace fs = std::filesystem;

const SaveDialogRequest kTextFile{"txt", "Text File (*.txt)", true, {}};

// The prompt's answer as readable text in failure messages.
std::string Text(const std::optional<QString>& path) {
    // A cancel becomes a string as well, so a missing path and a real one can be compared with a
    // single EXPECT_EQ.
    return path ? path->toStdString() : "(cancelled)";
}

// The file dialog answers with the names in dialogs.saveAnswers, one per showing, nothing for a
// cancel; the questions with dialogs.questionAnswers.
class DialogsTest : public ::testing::Test {
  protected:
    QString Path(const QString& name) const { return test::QtPath(folder / name.toStdString()); }
    void Create(const QString& name) const {
        // The file is left empty and is closed when the QFile goes out of scope. A failed ASSERT
        // returns from this helper only; the calling test carries on, with the failure recorded.
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Members are destroyed in reverse order, so the folder outlives the dialog seams declared
    // after it.
    const test::TemporaryFolder folder;
    test::DialogSeams dialogs;
};

TEST_F(DialogsTest, ReplacingAFileNeedsAYesAndANoShowsTheDialogAgain) {
    Create("primes.txt");
    // Neither answer has a suffix, so the clash shows only once ".txt" is added: primes becomes
    // primes.txt, which exists, and the no leads to a second showing. The same answer then meets
    // the yes and is returned.
    dialogs.saveAnswers = {Path("primes"), Path("primes")};
    dialogs.questionAnswers = {false, true};

    EXPECT_EQ(Text(PromptSaveFileName(nullptr, kTextFile)), Text(Path("primes.txt")));
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(dialogs.questions.size(), 2u);
    EXPECT_EQ(dialogs.questions[0].text, "primes.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(dialogs.questions[0].caption, "Confirm Save As");
    ASSERT_EQ(dialogs.savePrompts.size(), 2u);
    EXPECT_EQ(dialogs.savePrompts[0].fileName, "");
    EXPECT_EQ(dialogs.savePrompts[1].fileName.toStdString(), Path("primes.txt").toStdString())
        << "the refused name is offered again";
    EXPECT_EQ(dialogs.savePrompts[1].filter, "Text File (*.txt)");
}

TEST_F(DialogsTest, TheSuffixGoesToANameWithoutOneAndOnlyAnExistingFileIsQuestioned) {
    // The dot in the folder's name must not pass for a suffix of the file: lists.d/fresh still
    // becomes lists.d/fresh.txt.
    ASSERT_TRUE(fs::create_directory(folder / "lists.d"));
    // A name ending in a dot counts as having a suffix, so it is kept as typed and clashes with
    // this file.
    Create("primes.");
    const struct {
        std::optional<QString> typed;
        std::optional<QString> result;
        bool confirm;
        size_t questions;
    } cases[] = {
        {Path("fresh"), Path("fresh.txt"), true, 0},
        {Path("lists.d/fresh"), Path("lists.d/fresh.txt"), true, 0},
        {Path("fresh.csv"), Path("fresh.csv"), true, 0},
        {Path("primes."), Path("primes."), true, 1},
        {Path("primes."), Path("primes."), false, 0},
        {std::nullopt, std::nullopt, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.typed));
        // The seams live through the whole loop, so the record is emptied to count this case's
        // questions alone. The prepared yes stays unused where no question is due and is
        // overwritten in the next round.
        dialogs.questions.clear();
        dialogs.questionAnswers = {true};
        dialogs.saveAnswers = {c.typed};
        SaveDialogRequest request = kTextFile;
        request.confirmOverwrite = c.confirm;
        EXPECT_EQ(Text(PromptSaveFileName(nullptr, request)), Text(c.result));
        EXPECT_EQ(dialogs.questions.size(), c.questions);
    }
}

// The toolkit's own dialog, typed into: the question comes from us alone, once.
TEST_F(DialogsTest, TheFileDialogItselfNeverAsksBeforeAReplacement) {
    Create("primes.txt");
    SetSaveDialogHandler(nullptr);  // the real dialog this time
    dialogs.questionAnswers = {true};
    int toolkitQuestions = 0;
    bool typed = false;
    QTimer driver;
    // The prompt does not return until the real dialog closes, so the test acts from timer ticks
    // that arrive while the dialog is running.
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            auto* dialog = qobject_cast<QFileDialog*>(window);
            // Top-level widgets include hidden ones, hence the visibility checks. An unexpected
            // question is answered with Yes, so the prompt can finish and the count below reports
            // it instead of the test hanging.
            if (box != nullptr && box->isVisible()) {
                ++toolkitQuestions;
                box->button(QMessageBox::Yes)->click();
            } else if (dialog != nullptr && dialog->isVisible() && !typed) {
                // Set before the queued accept runs, so a later tick does not type and accept a
                // second time.
                typed = true;
                // The typed name is relative, so the dialog must stand in the test's folder for it
                // to mean the existing primes.txt.
                dialog->setDirectory(test::QtPath(folder.Path()));
                test::Child<QLineEdit>(dialog, "fileNameEdit")->setText("primes");
                // As the Save button does; queued, so that a question it raises meets this timer.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start(10);

    EXPECT_EQ(Text(PromptSaveFileName(nullptr, kTextFile)), Text(Path("primes.txt")));
    EXPECT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(toolkitQuestions, 0);
}

}  // namespace
}  // namespace arvelon::widgets
