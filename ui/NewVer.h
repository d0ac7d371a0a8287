// TNewVer: the update-available notice in the top-right corner of the primary screen.
//
// Created hidden once the update check found another release; it expands into view from its
// centre, names the product and the version in a link to the download address, closes itself
// on the 11th tick of its close timer, and can be dragged by its frame, icon and title.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace arvelon::platform {
class LinkLabel;
class WindowDrag;
}  // namespace arvelon::platform

namespace arvelon::ui {

// Remaining ticks of the notice's close timer, for the whole program.
extern std::int64_t NoticeCountdown;

// Top-left corner of the notice: 5 pixels from the top and right edges of `display`.
QPoint NoticeTopLeft(const QRect& display);

// Where the link leads: the server's address when it is an http or https address, else the
// maker's site.
QString NoticeLinkTarget(const QString& serverUrl, const QString& siteHost);

class TNewVer : public QWidget {
    Q_OBJECT

  public:
    // Owned by `mainWindow`, which gets the keyboard focus back once the notice is shown.
    explicit TNewVer(QWidget* mainWindow);
    ~TNewVer() override;

    QFrame* Panel1;
    QLabel* Image1;
    QFrame* Panel2;
    QLabel* Label1;
    platform::LinkLabel* Label2;
    QFrame* Panel3;
    QPushButton* Button1;
    QTimer* TimerStart;
    QTimer* TimerLink;
    QTimer* TimerClose;

  public slots:
    void TimerStartTimer();
    void TimerLinkTimer();
    void TimerCloseTimer();
    void Label2Click();
    void Button1Click();

  private:
    void FormCreate();
    void CreateControls();
    void CreateTimers();
    // Grows from (showing the window) or shrinks to its centre in 100 ms, then runs `finished`
    // and puts the geometry back to its full size.
    void AnimateFromCentre(bool expand, const std::function<void()>& finished);

    std::unique_ptr<platform::WindowDrag> drag_;
};

}  // namespace arvelon::ui
