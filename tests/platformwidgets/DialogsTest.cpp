// The save prompt: its default suffix and its one question before a file is replaced.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>

#include "platformwidgets/Dialogs.h"

namespace arvelon::widgets {
namespace {

const SaveDialogRequest kTextFile{"txt", "Text File (*.txt)", true, {}};

// The prompt's answer as readable text in failure messages.
std::string Text(const std::optional<QString>& path) {
    return path ? path->toStdString() : "(cancelled)";
}

class DialogsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetQuestionHandler([this](const QuestionRequest& request) {
            questions.push_back(request);
            const bool yes = answers.front();
            answers.pop_front();
            return yes;
        });
    }
    void TearDown() override {
        SetQuestionHandler(nullptr);
        SetSaveDialogHandler(nullptr);
    }

    // The file dialog answers with `typed`, one name per showing; nothing is a cancel.
    void Type(std::deque<std::optional<QString>> typed) {
        SetSaveDialogHandler([this, typed](const SaveDialogRequest& request) mutable {
            shown.push_back(request);
            const auto name = typed.front();
            typed.pop_front();
            return name;
        });
    }
    QString Path(const QString& name) const { return folder.filePath(name); }
    void Create(const QString& name) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir folder;
    std::vector<SaveDialogRequest> shown;
    std::vector<QuestionRequest> questions;
    std::deque<bool> answers;
};

TEST_F(DialogsTest, ReplacingAFileNeedsAYesAndANoShowsTheDialogAgain) {
    Create("primes.txt");
    Type({Path("primes"), Path("primes")});
    answers = {false, true};

    EXPECT_EQ(Text(PromptSaveFileName(nullptr, kTextFile)), Text(Path("primes.txt")));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].text, "primes.txt already exists.\nDo you want to replace it?");
    EXPECT_EQ(questions[0].caption, "Confirm Save As");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].fileName, "");
    EXPECT_EQ(shown[1].fileName.toStdString(), Path("primes.txt").toStdString())
        << "the refused name is offered again";
    EXPECT_EQ(shown[1].filter, "Text File (*.txt)");
}

TEST_F(DialogsTest, TheSuffixGoesToANameWithoutOneAndOnlyAnExistingFileIsQuestioned) {
    ASSERT_TRUE(QDir(folder.path()).mkdir("lists.d"));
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
        questions.clear();
        answers = {true};
        Type({c.typed});
        SaveDialogRequest request = kTextFile;
        request.confirmOverwrite = c.confirm;
        EXPECT_EQ(Text(PromptSaveFileName(nullptr, request)), Text(c.result));
        EXPECT_EQ(questions.size(), c.questions);
    }
}

// The toolkit's own dialog, typed into: the question comes from us alone, once.
TEST_F(DialogsTest, TheFileDialogItselfNeverAsksBeforeAReplacement) {
    Create("primes.txt");
    answers = {true};
    int toolkitQuestions = 0;
    bool typed = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            auto* dialog = qobject_cast<QFileDialog*>(window);
            if (box != nullptr && box->isVisible()) {
                ++toolkitQuestions;
                box->button(QMessageBox::Yes)->click();
            } else if (dialog != nullptr && dialog->isVisible() && !typed) {
                typed = true;
                dialog->setDirectory(folder.path());
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText("primes");
                // As the Save button does; queued, so that a question it raises meets this timer.
                QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start(10);

    EXPECT_EQ(Text(PromptSaveFileName(nullptr, kTextFile)), Text(Path("primes.txt")));
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(toolkitQuestions, 0);
}

}  // namespace
}  // namespace arvelon::widgets
