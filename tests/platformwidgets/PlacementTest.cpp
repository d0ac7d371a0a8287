// Placement: windows open in the middle of the work area.
#include "platformwidgets/Placement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <initializer_list>

namespace arvelon::widgets {
namespace {

TEST(PlacementTest, WindowsOpenInTheMiddleOfTheWorkArea) {
    const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    // The owner is small and sits near the top left corner, so a window centred on it would miss
    // the middle of the work area. With and without an owner the answer must be the same.
    owner.setGeometry(workArea.left() + 3, workArea.top() + 5, 50, 40);
    for (const QWidget* near : std::initializer_list<const QWidget*>{nullptr, &owner}) {
        QWidget window;
        // A fixed size settles the geometry without showing the window.
        window.setFixedSize(306, 343);
        CentreOnScreen(&window, near);
        EXPECT_EQ(window.geometry().center(), workArea.center()) << (near ? "near" : "alone");
        EXPECT_TRUE(workArea.contains(window.geometry()));
    }
}

}  // namespace
}  // namespace arvelon::widgets
