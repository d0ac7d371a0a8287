// VisualStyleTest: the Aqua Graphite style and the program's pictures load from the resources;
// unknown style names are refused with one error box and leave the look alone.
#include "platformwidgets/VisualStyle.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "DialogSeams.h"
#include "platformwidgets/Dialogs.h"

namespace arvelon::widgets {
namespace {

// Styles belong to the application, so the whole test program shares one.
class QtApplication : public ::testing::Environment {
  public:
    // QApplication keeps references to argc and argv, so both are members that outlive it. It is
    // created here and not in a constructor, because this object is made during static
    // initialization, before main runs.
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

  private:
    int argc_ = 1;
    // A writable array, since argv takes char* and not a string literal.
    char name_[17] = "VisualStyleTest";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// The variable exists only so that the registration runs before main. GoogleTest takes ownership
// of the environment and deletes it.
[[maybe_unused]] const auto* const qtApplication =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

// Global because a Qt message handler is a plain function pointer and cannot carry a capture.
QStringList warnings;

void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        warnings.push_back(message);
    }
}

// A snapshot of the application-wide look. The style is compared by address, so putting in a new
// style object counts as a change even if it is of the same class.
struct Look {
    const QStyle* style;
    QPalette palette;
    QString sheet;

    static Look Current() {
        return {QApplication::style(), QApplication::palette(), qApp->styleSheet()};
    }
    bool operator==(const Look& other) const {
        return style == other.style && palette == other.palette && sheet == other.sheet;
    }
};

class VisualStyleTest : public ::testing::Test {
  protected:
    test::DialogSeams dialogs;
};

TEST_F(VisualStyleTest, AquaGraphiteSetsItsPaletteAndItsSheet) {
    ASSERT_TRUE(ApplyVisualStyle(QStringLiteral("Aqua Graphite"), true));

    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    // Windows that draw their own parts take these colours from the application's palette.
    const QPalette fusion = QApplication::style()->standardPalette();
    const QPalette applied = QApplication::palette();
    // The current style's standard palette is the baseline: a role that the visual style left
    // alone would still have the same colour there and fail.
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Highlight,
                            QPalette::Link, QPalette::ToolTipBase}) {
        EXPECT_NE(applied.color(role), fusion.color(role)) << "role " << role;
    }
    EXPECT_NE(applied.color(QPalette::Disabled, QPalette::ButtonText),
              applied.color(QPalette::Active, QPalette::ButtonText));
}

TEST_F(VisualStyleTest, AquaGraphiteDrawsEveryControlWithoutComplaint) {
    ASSERT_TRUE(ApplyVisualStyle(QStringLiteral("Aqua Graphite"), false));
    const QString sheet = qApp->styleSheet();
    // Captures what stands between "url(" and the next ")", so url(:/a.svg) gives :/a.svg, which
    // QFile can look up in the resources.
    const QRegularExpression url(QStringLiteral(R"(url\(([^)]*)\))"));
    int pictures = 0;
    for (const auto& match : url.globalMatch(sheet)) {
        ++pictures;
        EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
    }
    // Without this, a sheet with no pictures, or a pattern that matches nothing, would pass the
    // loop unnoticed.
    EXPECT_GT(pictures, 0);

    // Qt reports a sheet it can't parse only as a warning, when the first widget is polished.
    warnings.clear();
    // Installed before the first widget is made, so that warnings from polishing are caught, and
    // put back before the checks.
    const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* defaultButton = new QPushButton(QStringLiteral("&Count Prime Numbers"));
    // Default, disabled, checkable and separator variants are included so that the sheet's rules
    // for those states are drawn as well.
    defaultButton->setDefault(true);
    auto* disabledButton = new QPushButton(QStringLiteral("Save to File..."));
    disabledButton->setEnabled(false);
    auto* spin = new QSpinBox;
    spin->setRange(0, 2147483647);
    layout->addWidget(defaultButton);
    layout->addWidget(disabledButton);
    layout->addWidget(new QRadioButton(QStringLiteral("Fast")));
    layout->addWidget(new QCheckBox(QStringLiteral("Save Prime Number List")));
    layout->addWidget(spin);
    layout->addWidget(new QLineEdit(QStringLiteral("name@example.org")));
    layout->addWidget(new QPlainTextEdit(QStringLiteral("message")));
    QMenu menu(QStringLiteral("Help"));
    menu.addAction(QIcon(QStringLiteral(":/images/help.svg")), QStringLiteral("Online Help"));
    menu.addSeparator();
    menu.addAction(QStringLiteral("Update Notifications"))->setCheckable(true);
    menu.addAction(QStringLiteral("About..."))->setEnabled(false);
    // grab() renders the widget into a pixmap without showing it, which is enough to polish and
    // paint it and its children.
    window.grab();
    menu.grab();
    qInstallMessageHandler(previous);

    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Takes the dialog seams from the fixture and adds the style name as a parameter.
class UnknownStyleTest : public VisualStyleTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(UnknownStyleTest, IsRefusedWithOneErrorBoxAndTheLookStays) {
    const QString name = QString::fromUtf8(GetParam());
    const Look before = Look::Current();

    // The second argument decides whether a refusal is reported: with false the call fails
    // silently, with true it shows the box.
    EXPECT_FALSE(ApplyVisualStyle(name, false));
    EXPECT_TRUE(dialogs.messages.empty());

    EXPECT_FALSE(ApplyVisualStyle(name, true));
    // Nothing is cleared between the two calls, so the count of one covers both.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs.messages[0].caption, "Arvelon Tally");
    // The name must appear in quotes, which also makes the empty name visible, as "".
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("\"%1\"").arg(name)))
        << dialogs.messages[0].text.toStdString();
    EXPECT_TRUE(Look::Current() == before);
}

// A name is a plain style name: no path may lead to a file of the style folder.
INSTANTIATE_TEST_SUITE_P(Names, UnknownStyleTest,
                         ::testing::Values("No Such Style", "", "../styles/Aqua Graphite"));

TEST(ProgramPictures, RenderAtButtonAndIconSizes) {
    for (const char* name :
         {"exit", "help", "feedback", "about", "save_text", "example.quindel.ArvelonTally"}) {
        for (const int size : {16, 32}) {
            QImageReader reader(QStringLiteral(":/images/%1.svg").arg(QLatin1String(name)));
            // Set before read(), so the SVG is rendered at this size and not scaled afterwards as
            // a bitmap.
            reader.setScaledSize({size, size});
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << name << ": " << reader.errorString().toStdString();
            // A picture that loads but draws nothing is not null, only transparent. The middle
            // pixel, (8, 8) at size 16, must therefore have some opacity.
            EXPECT_NE(image.pixelColor(size / 2, size / 2).alpha(), 0) << name << " at " << size;
        }
    }
}

}  // namespace
}  // namespace arvelon::widgets
