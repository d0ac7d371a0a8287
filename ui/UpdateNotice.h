// UpdateNotice: the update-available notice in the top-right corner of the primary screen.
//
// Created hidden once the update check found another release; it expands into view from its
// centre, names the product and the version in a link to the download address, closes itself
// on the 11th tick of its close timer, and can be dragged by its frame, icon and title.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/UpdateCheck.h"

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace arvelon::widgets {
class LinkLabel;
class WindowDrag;
}  // namespace arvelon::widgets

namespace arvelon::ui {

// Top-left corner of the notice: 5 pixels from the top and right edges of `display`.
QPoint NoticeTopLeft(const QRect& display);

// Where the link leads: the server's address when it is an http or https address, else the
// maker's site.
QString NoticeLinkTarget(const QString& serverUrl, const QString& siteHost);

class UpdateNotice : public QWidget {
    Q_OBJECT

  public:
    // Owned by `mainWindow`, which gets the keyboard focus back once the notice is shown. It
    // names `identity`'s product and the version `check` found, and links to `check`'s address
    // or else to `site`.
    UpdateNotice(QWidget* mainWindow, const identity::Identity& identity,
                 const identity::Site& site, const online::CheckResult& check);
    ~UpdateNotice() override;

    // Remaining ticks of the close timer.
    std::int64_t CloseCountdown() const { return closeCountdown_; }

  private:
    void Appear();
    void TrackLinkHover();
    void CountDownToClose();
    void OpenDownload();
    void CloseNotice();
    void PlaceAndFill(const QString& productName, const QString& serverVersion);
    void CreateControls();
    void CreateTimers();
    QTimer* StartTimer(const char* name, int intervalMs, void (UpdateNotice::*tick)());
    // Grows from (showing the window) or shrinks to its centre in 100 ms, then runs `finished`
    // and puts the geometry back to its full size.
    void AnimateFromCentre(bool expand, const std::function<void()>& finished);

    QFrame* frame_ = nullptr;
    QLabel* productIcon_ = nullptr;
    QFrame* textPanel_ = nullptr;
    QLabel* headline_ = nullptr;
    widgets::LinkLabel* downloadLink_ = nullptr;
    QFrame* closePanel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QTimer* appearTimer_ = nullptr;
    QTimer* linkHoverTimer_ = nullptr;
    QTimer* closeTimer_ = nullptr;
    std::unique_ptr<widgets::WindowDrag> drag_;
    const QString linkTarget_;
    // The notice is made at most once per run and its closing only hides it, so this is the
    // program's one countdown: it is not reset by an early close.
    std::int64_t closeCountdown_ = 11;
};

}  // namespace arvelon::ui
