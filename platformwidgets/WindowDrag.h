// WindowDrag: moves a window while the mouse is pressed and dragged on any of its listed controls.
#pragma once

#include <QObject>
#include <QPoint>
#include <initializer_list>

class QWidget;

namespace arvelon::widgets {

// The left and middle buttons start a drag, the right one does not, and any release ends it.
// Cursor travel is measured in screen coordinates, so that a drag which starts on one listed
// control and goes on over another never jumps. Only presses that land on a listed control
// itself count: a press on one of its unlisted children does not start a drag, even when that
// child leaves the press to its parent. Where the platform lets no client place its windows
// (Wayland), the press hands the drag to the compositor's own window move instead.
class WindowDrag : public QObject {
    Q_OBJECT

  public:
    // The drag's memory: whether a drag runs, and the cursor's last screen point.
    struct State {
        bool dragging = false;
        QPoint last;
    };

    enum class Input { Press, Move, Release };

    // The result of one mouse event: the state after it, and how far the window moves.
    struct Step {
        State state;
        QPoint move;
    };

    static Step Apply(const State& state, Input input, Qt::MouseButton button, QPoint screenPoint);

    // Watches `handles` (which may include `window` itself). The caller owns the WindowDrag and
    // keeps it no longer than the window.
    WindowDrag(QWidget* window, std::initializer_list<QWidget*> handles);

    bool IsDragging() const { return state_.dragging; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Asks the compositor to move the window with the pointer; false where the program moves it.
    bool CompositorMoves() const;

    QWidget* window_;
    State state_;
};

}  // namespace arvelon::widgets
