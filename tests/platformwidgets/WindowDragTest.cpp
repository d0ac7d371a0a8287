// WindowDrag: the drag step as a table of mouse sequences, and a window dragged across controls.
#include "platformwidgets/WindowDrag.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>
#include <vector>

#include "MouseEvents.h"

namespace arvelon::widgets {
namespace {

using Input = WindowDrag::Input;

// Moves carry Qt::NoButton, as Qt's own move events do, so a drag has to be remembered in the
// state and cannot be read from the event.
struct MouseStep {
    Input input;
    Qt::MouseButton button;
    QPoint screen;
};

TEST(WindowDragTest, ButtonsStartAndEndDragsAndMovesFollowTheCursorOnTheScreen) {
    const struct {
        const char* name;
        std::vector<MouseStep> steps;
        QPoint windowMove;
        bool dragging;
    } cases[] = {
        {"left button drags",
         {{Input::Press, Qt::LeftButton, {10, 10}},
          {Input::Move, Qt::NoButton, {15, 13}},
          {Input::Move, Qt::NoButton, {12, 30}}},
         {2, 20},
         true},
        {"middle button drags",
         {{Input::Press, Qt::MiddleButton, {10, 10}}, {Input::Move, Qt::NoButton, {-5, 4}}},
         {-15, -6},
         true},
        {"right button does not",
         {{Input::Press, Qt::RightButton, {10, 10}}, {Input::Move, Qt::NoButton, {40, 40}}},
         {},
         false},
        {"moves after the release are not followed",
         {{Input::Press, Qt::LeftButton, {10, 10}},
          {Input::Move, Qt::NoButton, {11, 10}},
          {Input::Release, Qt::LeftButton, {11, 10}},
          {Input::Move, Qt::NoButton, {60, 60}}},
         {1, 0},
         false},
        {"any release ends the drag",
         {{Input::Press, Qt::LeftButton, {10, 10}},
          {Input::Release, Qt::RightButton, {10, 10}},
          {Input::Move, Qt::NoButton, {60, 60}}},
         {},
         false},
        {"a right press during a drag keeps its anchor",
         {{Input::Press, Qt::LeftButton, {10, 10}},
          {Input::Press, Qt::RightButton, {50, 50}},
          {Input::Move, Qt::NoButton, {13, 10}}},
         {3, 0},
         true},
    };
    // Apply keeps nothing itself: each result's state goes into the next call, and the moves are
    // added up. In the first case the press at (10, 10) and the last move to (12, 30) must add up
    // to (2, 20). Measuring both moves from the press would give (5, 3) + (2, 20) = (7, 23) and
    // fail.
    for (const auto& c : cases) {
        WindowDrag::State state;
        QPoint moved;
        for (const MouseStep& step : c.steps) {
            const WindowDrag::Step result =
                WindowDrag::Apply(state, step.input, step.button, step.screen);
            state = result.state;
            moved += result.move;
        }
        EXPECT_EQ(moved, c.windowMove) << c.name;
        // Checked apart from the distance, since a drag that wrongly went on after the last step
        // would not show in the sum.
        EXPECT_EQ(state.dragging, c.dragging) << c.name;
    }
}

// A window with two listed controls side by side and one unlisted control.
class DraggedWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setGeometry(100, 100, 300, 200);
        first = new QLabel("first", &window);
        first->setGeometry(10, 10, 100, 50);
        second = new QLabel("second", &window);
        second->setGeometry(120, 10, 100, 50);
        unlisted = new QLabel("unlisted", &window);
        unlisted->setGeometry(10, 100, 100, 50);
        // The window lists itself so that its bare surface can be dragged too. The third label is
        // left out to show that a press there does nothing.
        drag = std::make_unique<WindowDrag>(
            &window, std::initializer_list<QWidget*>{&window, first, second});
        window.show();
    }

    // The labels are children of the window, which deletes them. The drag object is declared last
    // and so is destroyed first, while the window and its controls still exist.
    QWidget window;
    QLabel* first = nullptr;
    QLabel* second = nullptr;
    QLabel* unlisted = nullptr;
    std::unique_ptr<WindowDrag> drag;
};

TEST_F(DraggedWindow, ADragMovesTheWindowByTheCursorsTravelWhereverItStarts) {
    // Unequal distances with opposite signs, so that swapped axes or a lost sign cannot go
    // unnoticed.
    const QPoint travel(37, -21);
    const struct {
        const char* name;
        QWidget* pressed;
        QPoint at;
        Qt::MouseButton button;
        bool moves;
    } cases[] = {
        {"left on a control, over the next", first, {50, 25}, Qt::LeftButton, true},
        {"middle on a control, over the next", first, {50, 25}, Qt::MiddleButton, true},
        {"right on a control", first, {50, 25}, Qt::RightButton, false},
        {"left on an unlisted control", unlisted, {50, 25}, Qt::LeftButton, false},
        {"left on the window's surface", &window, {250, 150}, Qt::LeftButton, true},
    };
    // The window stays where the previous case left it, so each case measures from its own
    // starting position and maps its press point to the screen anew. The surface point (250, 150)
    // lies outside all three labels.
    for (const auto& c : cases) {
        const QPoint before = window.pos();
        arvelon::testing::Drag(c.pressed, second, c.pressed->mapToGlobal(c.at), travel, c.button);
        EXPECT_EQ(window.pos() - before, c.moves ? travel : QPoint()) << c.name;
        // A drag left running would carry over into the next case, as they share one WindowDrag.
        EXPECT_FALSE(drag->IsDragging()) << c.name;
    }
}

}  // namespace
}  // namespace arvelon::widgets
