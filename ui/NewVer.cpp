// TNewVer: layout, appearance and closing, the link and its hover colour.
#include "ui/NewVer.h"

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

#include "platformwidgets/Fonts.h"
#include "platformwidgets/LinkLabel.h"
#include "platformwidgets/OpenUrl.h"
#include "platformqt/Translate.h"
#include "platformwidgets/WindowDrag.h"

namespace arvelon::ui {

namespace {

// Shows a small frameless notice in a screen corner that leads to a download address. The
// constructor builds the controls, starts three timers and fills in the texts while the window is
// still hidden; the first timer then grows it into view once the event loop runs. A second timer
// keeps the link's colour in step with the cursor, and a third counts down to a shrinking close.
// Clicking the link or the close button closes it at once, without the animation.
constexpr int kWidth = 320;
constexpr int kHeight = 68;
constexpr int kScreenMargin = 5;
constexpr int kAnimationMs = 100;

using platform::Tahoma;

QFrame* Frame(QWidget* parent, QRect geometry, QFrame::Shape shape) {
    auto* frame = new QFrame(parent);
    frame->setGeometry(geometry);
    frame->setFrameShape(shape);
    return frame;
}

}  // namespace

QPoint NoticeTopLeft(const QRect& display) {
    // Adding the display's origin keeps the notice on a screen that does not start at 0. For a
    // 1920-pixel-wide display at the origin, x is 1920 - 320 - 5 = 1595 and y is 5.
    return {display.x() + display.width() - kWidth - kScreenMargin, display.y() + kScreenMargin};
}

QString NoticeLinkTarget(const QString& serverUrl, const QString& siteHost) {
    // QUrl lower-cases the scheme, so an address starting with "HTTP:" also passes; one with no
    // scheme, or with another such as ftp, falls back to the site.
    const QString scheme = QUrl(serverUrl).scheme();
    if (scheme == "http" || scheme == "https") {
        return serverUrl;
    }
    return "http://" + siteHost;
}

TNewVer::TNewVer(QWidget* mainWindow, const identity::Identity& identity,
                 const identity::Site& site, const online::CheckResult& check)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      linkTarget_(NoticeLinkTarget(check.ServerUrl, site.Host)) {
    setObjectName("NewVer");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(Tahoma(11));
    resize(kWidth, kHeight);
    // The controls must exist before FormCreate writes to them and before a timer slot touches
    // them. Starting the timers ahead of FormCreate is harmless, since none can fire until control
    // returns to the event loop.
    CreateControls();
    CreateTimers();
    FormCreate(identity.ProductName, check.ServerVersion);
}

TNewVer::~TNewVer() = default;

void TNewVer::CreateControls() {
    Panel1 = Frame(this, {0, 0, kWidth, kHeight}, QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Image1 = new QLabel(Panel1);
    Image1->setGeometry(4, 4, 60, 60);
    Image1->setAlignment(Qt::AlignCenter);

    Panel2 = Frame(Panel1, {67, 1, 230, 66}, QFrame::NoFrame);
    Label1 = new QLabel(Panel2);
    Label1->setGeometry(3, 3, 224, 16);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(Tahoma(13, true));
    Label1->setTextFormat(Qt::PlainText);
    Label2 = new platform::LinkLabel({}, Panel2);
    Label2->setGeometry(0, 22, 230, 44);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(Tahoma(13, false, true));
    connect(Label2, &platform::LinkLabel::clicked, this, &TNewVer::Label2Click);

    Panel3 = Frame(Panel1, {297, 1, 22, 66}, QFrame::NoFrame);
    Button1 = new QPushButton(Panel3);
    Button1->setGeometry(0, 0, 22, 22);
    Button1->setIcon(QIcon(":/images/close.svg"));
    Button1->setIconSize({16, 16});
    Button1->setCursor(Qt::PointingHandCursor);
    Button1->setAccessibleName("Close");
    connect(Button1, &QPushButton::clicked, this, &TNewVer::Button1Click);

    // Label2 and Button1 are left out of the drag widgets because they act on clicks.
    drag_ = std::make_unique<platform::WindowDrag>(
        this, std::initializer_list<QWidget*>{this, Panel1, Image1, Label1, Panel3});
}

void TNewVer::CreateTimers() {
    TimerStart = new QTimer(this);
    TimerStart->setInterval(1);
    connect(TimerStart, &QTimer::timeout, this, &TNewVer::TimerStartTimer);
    TimerLink = new QTimer(this);
    TimerLink->setInterval(100);
    connect(TimerLink, &QTimer::timeout, this, &TNewVer::TimerLinkTimer);
    TimerClose = new QTimer(this);
    TimerClose->setInterval(1000);
    connect(TimerClose, &QTimer::timeout, this, &TNewVer::TimerCloseTimer);
    // The closing countdown therefore runs from construction, not from the moment the notice is
    // visible.
    for (QTimer* timer : {TimerStart, TimerLink, TimerClose}) {
        timer->start();
    }
}

void TNewVer::FormCreate(const QString& productName, const QString& serverVersion) {
    Image1->setPixmap(QGuiApplication::windowIcon().pixmap(48, 48));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect display = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    move(NoticeTopLeft(display));
    Label1->setText(platform::Translate("UPDATE AVAILABLE"));
    Label2->setText(platform::Translate("Click to download") + " " + productName + " " +
                    serverVersion);
}

void TNewVer::AnimateFromCentre(bool expand, const std::function<void()>& finished) {
    // The full geometry must be read before the window is collapsed below, as both the animation's
    // end points and the final restore depend on it.
    const QRect full = geometry();
    const QRect point(full.center(), QSize(1, 1));
    auto* animation = new QPropertyAnimation(this, "geometry", this);
    animation->setDuration(kAnimationMs);
    animation->setStartValue(expand ? point : full);
    animation->setEndValue(expand ? full : point);
    connect(animation, &QPropertyAnimation::finished, this, [this, full, finished] {
        // The callback runs first so that, when shrinking, close() has hidden the window before it
        // regains its full size; otherwise it would flash up again.
        finished();
        setGeometry(full);
    });
    if (expand) {
        // Collapsing before show() keeps the full-size window from appearing for a moment ahead of
        // the animation.
        setGeometry(point);
        show();
    }
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void TNewVer::TimerStartTimer() {
    // QTimer repeats by default, so without this stop a new expansion would begin on every tick.
    TimerStart->stop();
    AnimateFromCentre(true, [this] {
        if (parentWidget() != nullptr) {
            parentWidget()->activateWindow();
        }
    });
}

void TNewVer::TimerLinkTimer() {
    const QPoint cursor = Label2->mapFromGlobal(QCursor::pos());
    const QPalette::ColorRole role =
        Label2->rect().contains(cursor) ? QPalette::Highlight : QPalette::WindowText;
    QPalette palette = Label2->palette();
    // The colour comes from the application's palette, because the label's own WindowText entry is
    // what this slot overwrites and may still hold the highlight colour.
    palette.setColor(QPalette::WindowText, QGuiApplication::palette().color(role));
    Label2->setPalette(palette);
}

void TNewVer::TimerCloseTimer() {
    // Decrementing before the test means a remaining count of 3 returns early twice and closes on
    // the third tick.
    if (--noticeCountdown_ != 0) {
        return;
    }
    TimerClose->stop();
    AnimateFromCentre(false, [this] { close(); });
}

void TNewVer::Label2Click() {
    platform::OpenUrl(linkTarget_);
    close();
}

void TNewVer::Button1Click() {
    close();
}

}  // namespace arvelon::ui
