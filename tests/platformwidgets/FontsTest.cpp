// Fonts: every face the windows ask for is drawn from outlines at the size asked for, and
// reaches the controls under the style sheet.
#include "platformwidgets/Fonts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFrame>
#include <QMainWindow>
#include <QRadioButton>
#include <string>

#include "platformwidgets/VisualStyle.h"

namespace arvelon::widgets {
namespace {

// The bitmap-only face of the Windows compatibility fonts, with strikes at 13, 16 and 20 pixels.
const char* const kBitmapSansSerif = "/usr/share/wine/fonts/ms_sans_serif.ttf";

struct Request {
    const char* family;
    int pixelSize;
    bool bold;
    bool underline;
};

// The faces the windows use: the main window's default and Tahoma texts, the notice's and the
// feedback window's titles and links, and the About window's larger captions.
constexpr Request kRequests[] = {
    {"MS Sans Serif", 11, false, false}, {"MS Sans Serif", 11, false, true},
    {"Tahoma", 11, false, false},        {"Tahoma", 13, true, false},
    {"Tahoma", 13, false, true},         {"Tahoma", 16, false, false},
};

void ExpectOutlinesAtTheAskedSize(const char* situation) {
    for (const Request& request : kRequests) {
        const QFontInfo info(
            Face(request.family, request.pixelSize, request.bold, request.underline));
        const std::string name = std::string(request.family) + " " +
                                 std::to_string(request.pixelSize) + " px, " + situation + ": " +
                                 info.family().toStdString() + " " + info.styleName().toStdString();
        EXPECT_TRUE(QFontDatabase::isSmoothlyScalable(info.family(), info.styleName())) << name;
        EXPECT_EQ(info.pixelSize(), request.pixelSize) << name;
        EXPECT_EQ(info.bold(), request.bold) << name;
    }
}

TEST(FontsTest, EveryFaceTheWindowsAskForIsAnOutlineFaceAtTheAskedSize) {
    SetUpFonts();
    ExpectOutlinesAtTheAskedSize("compatibility fonts loaded");

    // A desktop may have the bitmap face installed under the very name the main window asks for.
    if (!QFile::exists(kBitmapSansSerif)) {
        GTEST_SKIP() << kBitmapSansSerif << " is not installed";
    }
    ASSERT_NE(QFontDatabase::addApplicationFont(kBitmapSansSerif), -1);
    ExpectOutlinesAtTheAskedSize("bitmap face installed");
}

TEST(FontsTest, ControlsWithoutAFontOfTheirOwnTakeTheirParentsUnderTheStyleSheet) {
    SetUpFonts();
    ASSERT_TRUE(ApplyVisualStyle("Aqua Graphite", false));
    QMainWindow window;
    window.setFont(Face("MS Sans Serif", 11));
    auto* client = new QWidget(&window);
    window.setCentralWidget(client);
    auto* panel = new QFrame(client);
    panel->setFont(Face("Tahoma", 13, true));
    auto* inPanel = new QRadioButton("Slow", panel);
    auto* onClient = new QCheckBox("Save Prime Number List", client);
    window.show();

    const struct {
        const char* name;
        QWidget* control;
        QWidget* fontFrom;
    } cases[] = {
        {"radio button in a panel", inPanel, panel},
        {"check box on the window's plain client area", onClient, &window},
    };
    for (const auto& c : cases) {
        const QFontInfo control(c.control->font());
        const QFontInfo expected(c.fontFrom->font());
        EXPECT_EQ(control.family().toStdString(), expected.family().toStdString()) << c.name;
        EXPECT_EQ(control.pixelSize(), expected.pixelSize()) << c.name;
        EXPECT_EQ(control.bold(), expected.bold()) << c.name;
    }
    qApp->setStyleSheet(QString());
}

}  // namespace
}  // namespace arvelon::widgets
