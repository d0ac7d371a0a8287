// UpdateNotice: layout, appearance and closing, the link and its hover colour.
#include "ui/UpdateNotice.h"

#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "platformqt/Translate.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/LinkLabel.h"
#include "platformwidgets/OpenUrl.h"
#include "platformwidgets/WindowDrag.h"

namespace arvelon::ui {

namespace {

// CreateControls places its children with literal numbers that fit this size: the text panel spans
// x 67 to 297 and the close panel 297 to 319, which leaves one pixel for the raised border. A
// change here needs those numbers changed too.
constexpr int kWidth = 320;
constexpr int kHeight = 68;
constexpr int kScreenMargin = 5;
constexpr int kAnimationMs = 100;

using widgets::TahomaFont;

QFrame* Frame(QWidget* parent, QRect geometry, QFrame::Shape shape) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(geometry);
    frame->setFrameShape(shape);
    return frame;
}

}  // namespace

// Adding the display's own origin keeps this right on a screen that does not start at 0,0. For a
// 1920 by 1080 display at the origin the result is 1920 - 320 - 5 = 1595 across and 5 down.
QPoint NoticeTopLeft(const QRect& display) {
    return {display.x() + display.width() - kWidth - kScreenMargin, display.y() + kScreenMargin};
}

QString NoticeLinkTarget(const QString& serverUrl, const QString& siteHost) {
    const QString scheme = QUrl(serverUrl).scheme();
    if (scheme == "http" || scheme == "https") {
        return serverUrl;
    }
    return "http://" + siteHost;
}

UpdateNotice::UpdateNotice(QWidget* mainWindow, const identity::Identity& identity,
                           const identity::Site& site, const online::CheckResult& check)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      linkTarget_(NoticeLinkTarget(check.ServerUrl, site.Host)) {
    setObjectName("UpdateNotice");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(TahomaFont(11));
    resize(kWidth, kHeight);
    // The controls must exist before the other two calls, which use their pointers. The timers may
    // start before the texts are filled in, because ticks arrive only once the event loop runs.
    CreateControls();
    CreateTimers();
    PlaceAndFill(identity.ProductName, check.ServerVersion);
}

// Defined here because the header only forward-declares WindowDrag, and destroying the unique_ptr
// needs the complete type.
UpdateNotice::~UpdateNotice() = default;

void UpdateNotice::CreateControls() {
    frame_ = Frame(this, {0, 0, kWidth, kHeight}, QFrame::Panel);
    frame_->setFrameShadow(QFrame::Raised);
    productIcon_ = new QLabel(frame_);
    productIcon_->setGeometry(4, 4, 60, 60);
    productIcon_->setAlignment(Qt::AlignCenter);

    textPanel_ = Frame(frame_, {67, 1, 230, 66}, QFrame::NoFrame);
    headline_ = new QLabel(textPanel_);
    headline_->setObjectName("headline");
    headline_->setGeometry(3, 3, 224, 16);
    headline_->setAlignment(Qt::AlignCenter);
    headline_->setFont(TahomaFont(13, true));
    headline_->setTextFormat(Qt::PlainText);
    downloadLink_ = new widgets::LinkLabel({}, textPanel_);
    downloadLink_->setObjectName("downloadLink");
    downloadLink_->setGeometry(0, 22, 230, 44);
    downloadLink_->setAlignment(Qt::AlignCenter);
    downloadLink_->setWordWrap(true);
    downloadLink_->setFont(TahomaFont(13, false, true));
    connect(downloadLink_, &widgets::LinkLabel::clicked, this, &UpdateNotice::OpenDownload);

    closePanel_ = Frame(frame_, {297, 1, 22, 66}, QFrame::NoFrame);
    closeButton_ = new QPushButton(closePanel_);
    closeButton_->setObjectName("closeButton");
    closeButton_->setGeometry(0, 0, 22, 22);
    closeButton_->setIcon(QIcon(":/images/close.svg"));
    closeButton_->setIconSize({16, 16});
    closeButton_->setCursor(Qt::PointingHandCursor);
    closeButton_->setAccessibleName("Close");
    connect(closeButton_, &QPushButton::clicked, this, &UpdateNotice::CloseNotice);

    // The link and the close button stay off this list, since a press on them is meant as a click.
    drag_ = std::make_unique<widgets::WindowDrag>(
        this, std::initializer_list<QWidget*>{this, frame_, productIcon_, headline_, closePanel_});
}

void UpdateNotice::CreateTimers() {
    appearTimer_ = StartTimer("appearTimer", 1, &UpdateNotice::Appear);
    // The link's colour follows the pointer by polling rather than by enter and leave events:
    // while a drag holds the mouse, the link receives no hover events, yet the pointer does pass
    // over it. A tenth of a second keeps the change within what the eye notices.
    linkHoverTimer_ = StartTimer("linkHoverTimer", 100, &UpdateNotice::TrackLinkHover);
    closeTimer_ = StartTimer("closeTimer", 1000, &UpdateNotice::CountDownToClose);
}

// These timers repeat, so Appear and CountDownToClose each stop their own to run their final step
// once. All start during construction, so the close countdown includes the moment before the
// notice appears.
QTimer* UpdateNotice::StartTimer(const char* name, int intervalMs, void (UpdateNotice::*tick)()) {
    auto* timer = new QTimer(this);
    timer->setObjectName(name);
    timer->setInterval(intervalMs);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start();
    return timer;
}

void UpdateNotice::PlaceAndFill(const QString& productName, const QString& serverVersion) {
    productIcon_->setPixmap(QGuiApplication::windowIcon().pixmap(48, 48));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    // Must happen before Appear runs, because AnimateFromCentre takes the current geometry as the
    // full-size one. With the fallback display the left edge is 1024 - 320 - 5 = 699.
    move(NoticeTopLeft(display));
    headline_->setText(platformqt::Translate("UPDATE AVAILABLE"));
    downloadLink_->setText(platformqt::Translate("Click to download") + " " + productName + " " +
                           serverVersion);
}

void UpdateNotice::AnimateFromCentre(bool expand, const std::function<void()>& finished) {
    const QRect full = geometry();
    const QRect point(full.center(), QSize(1, 1));
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(expand ? point : full);
    animation->setEndValue(expand ? full : point);
    // The callback and rectangle are captured by value because the animation outlives this call.
    // On closing, `finished` hides the window first, so restoring the full size afterwards does
    // not flash it on screen.
    connect(animation, &QPropertyAnimation::finished, this, [this, full, finished] {
        finished();
        setGeometry(full);
    });
    if (expand) {
        // Shrinking before show() keeps the full-size window from appearing for an instant ahead
        // of the animation.
        setGeometry(point);
        show();
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void UpdateNotice::Appear() {
    appearTimer_->stop();
    AnimateFromCentre(true, [this] {
        if (parentWidget() != nullptr) {
            parentWidget()->activateWindow();
        }
    });
}

void UpdateNotice::TrackLinkHover() {
    const QPoint cursor = downloadLink_->mapFromGlobal(QCursor::pos());
    const QPalette::ColorRole role =
        downloadLink_->rect().contains(cursor) ? QPalette::Highlight : QPalette::WindowText;
    QPalette palette = downloadLink_->palette();
    // The colour comes from the application palette, not the label's own, whose WindowText was
    // overwritten by earlier ticks; reading it back would leave the link highlighted after the
    // pointer had gone.
    palette.setColor(QPalette::WindowText, QGuiApplication::palette().color(role));
    downloadLink_->setPalette(palette);
}

void UpdateNotice::CountDownToClose() {
    // Starting from 11, the tenth tick leaves 1 and the eleventh reaches 0. An early close leaves
    // this timer running, and the shrinking animation never calls show(), so a hidden notice stays
    // hidden.
    if (--closeCountdown_ != 0) {
        return;
    }
    closeTimer_->stop();
    AnimateFromCentre(false, [this] { close(); });
}

void UpdateNotice::OpenDownload() {
    widgets::OpenUrl(linkTarget_);
    close();
}

void UpdateNotice::CloseNotice() {
    close();
}

}  // namespace arvelon::ui
