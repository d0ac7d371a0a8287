// TAboutBox: layout, animation, Info menu, links and the licence file of the About window.
#include "ui/AboutBox.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <utility>

#include "platformwidgets/Dialogs.h"
#include "platformwidgets/Fonts.h"
#include "platformwidgets/LinkLabel.h"
#include "platformwidgets/OpenUrl.h"
#include "platformwidgets/Placement.h"
#include "platformwidgets/PopupUnderButton.h"
#include "platformwidgets/WindowDrag.h"

namespace arvelon::ui {

namespace {

// Client area in logical pixels (96 dpi); Qt scales it for the screen.
constexpr QSize kClientSize(446, 374);
// Logical pixels, used both for the label and, times the pixel ratio, for the rendered pixmap.
constexpr QSize kLogoSize(344, 105);
// Time between two animation steps: at most 20 steps a second.
constexpr int kTickMs = 50;

using platform::Face;
using platform::Tahoma;

// Black behind, white text: the colours of the panel and the product label.
QPalette BlackPalette() {
    QPalette palette;
    // Without a colour group, setColor sets the role for the active, inactive and disabled states
    // alike.
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

using platform::Place;

QFrame* Frame(QWidget* parent, QRect geometry, int style) {
    auto* frame = Place<QFrame>(parent, geometry);
    frame->setFrameStyle(style);
    frame->setLineWidth(1);
    return frame;
}

QPushButton* Button(QWidget* parent, QRect geometry) {
    auto* button = Place<QPushButton>(parent, geometry);
    button->setFont(Tahoma(16));
    return button;
}

}  // namespace

// The order matters: the size is fixed before StartMatrix reads it, and the controls, the menu
// actions and tmTimer must exist before FormCreate fills and starts them. Because of
// WA_DeleteOnClose the window must be created with new.
TAboutBox::TAboutBox(identity::Identity identity, identity::Site site, QWidget* parent,
                     platform::Translation translation)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      identity_(std::move(identity)),
      site_(std::move(site)),
      translation_(std::move(translation)),
      canvas_(platform::kTahoma) {
    setObjectName("AboutBox");
    setAttribute(Qt::WA_DeleteOnClose);
    // The animation's black surface covers the whole client area on every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(Tahoma(11));
    setFixedSize(kClientSize);
    platform::CentreOnScreen(this, parent);
    CreateControls();
    CreateMenu();
    tmTimer = new QTimer(this);
    connect(tmTimer, &QTimer::timeout, this, &TAboutBox::tmTimerTimer);
    FormCreate();
}

// Defined here because the header only declares WindowDrag, and the unique_ptr needs the complete
// type to delete it.
TAboutBox::~TAboutBox() = default;

// Creates the controls without their translated captions, which FormCreate sets. Positions inside
// the panel are relative to Panel1, not to the window.
void TAboutBox::CreateControls() {
    Panel1 = Frame(this, {48, 42, 350, 291}, QFrame::Panel | QFrame::Raised);
    // Set on each control itself: an application style sheet overrides inherited palettes.
    Panel1->setPalette(BlackPalette());
    Panel1->setAutoFillBackground(true);

    Image2 = Place<QLabel>(Panel1, {3, 4, kLogoSize.width(), kLogoSize.height()});
    Image2->setScaledContents(true);

    // The 34 pixel frame leaves one pixel on each side of the 32 pixel icon. Image1 is created
    // after it and so lies on top.
    Bevel1 = Frame(Panel1, {9, 122, 34, 34}, QFrame::Box | QFrame::Sunken);
    Image1 = Place<QLabel>(Panel1, {10, 123, 32, 32});
    Image1->setAlignment(Qt::AlignCenter);

    Label2 = Place<QLabel>(Panel1, {49, 122, 290, 40});
    Label2->setFont(Tahoma(16));
    Label2->setPalette(BlackPalette());
    Label2->setWordWrap(true);
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = Button(Panel1, {49, 224, 122, 33});
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox::BitBtn1Click);
    BitBtn2 = Button(Panel1, {177, 224, 122, 33});
    BitBtn2->setIcon(QIcon(":/images/arrow.svg"));
    BitBtn2->setIconSize({16, 16});
    // Mirrored, the button shows its picture right of the caption.
    BitBtn2->setLayoutDirection(Qt::RightToLeft);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox::BitBtn2Click);

    // The link shows the bare host name; the tool tip and the click use the full address from
    // SiteAddress.
    Label5 = Place<platform::LinkLabel>(Panel1, {4, 274, 342, 13}, site_.Host);
    QFont linkFont = Face("MS Sans Serif", 11);
    linkFont.setUnderline(true);
    Label5->setFont(linkFont);
    QPalette linkPalette = Label5->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    Label5->setPalette(linkPalette);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setToolTip(SiteAddress("http", "/"));
    connect(Label5, &platform::LinkLabel::clicked, this, &TAboutBox::Label5Click);

    // Takes pointers to the controls, so it comes after all of them. The buttons and the link,
    // which answer clicks, are not in the list.
    drag_ = std::make_unique<platform::WindowDrag>(
        this, std::initializer_list<QWidget*>{this, Panel1, Image1, Image2, Label2});
}

// The actions start with empty texts, which FormCreate fills in. The menu is a child of the window
// and is destroyed with it.
void TAboutBox::CreateMenu() {
    PopupMenu1 = new QMenu(this);
    Credits1 = PopupMenu1->addAction(QString());
    connect(Credits1, &QAction::triggered, this, &TAboutBox::Credits1Click);
    Howtouninstall1 = PopupMenu1->addAction(QString());
    connect(Howtouninstall1, &QAction::triggered, this, &TAboutBox::Howtouninstall1Click);
    LicensePrivacyPolicy1 = PopupMenu1->addAction(QString());
    connect(LicensePrivacyPolicy1, &QAction::triggered, this,
            &TAboutBox::LicensePrivacyPolicy1Click);
}

void TAboutBox::FormCreate() {
    StartMatrix();
    QString caption = Translate("About %s");
    // Replaces the first %s only, so a product name that contains %s is not expanded again. In
    // "About %s" the position is 6 and two characters go. A translation without %s stays as it is.
    if (const qsizetype at = caption.indexOf("%s"); at >= 0) {
        caption.replace(at, 2, identity_.ProductName);
    }
    setWindowTitle(caption);
    // The size is logical: at a pixel ratio of 2 the icon is asked for 64 by 64 device pixels.
    Image1->setPixmap(QApplication::windowIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    Label2->setText(identity_.ProductName + " " + identity_.AppVersion);
    BitBtn1->setText(Translate("OK"));
    BitBtn2->setText(Translate("Info"));
    Credits1->setText(Translate("Acknowledgements..."));
    Howtouninstall1->setText(Translate("How to uninstall..."));
    LicensePrivacyPolicy1->setText(Translate("License..."));
    HighDPIImageYukle();
}

void TAboutBox::StartMatrix() {
    // The grid keeps the window's outer size of this moment. Before the window is first shown
    // the frame is not known yet, and the outer size is the client size.
    const QSize outer = frameGeometry().size();
    // The grid is measured from the outer size, while the canvas takes the client size.
    matrix_.Start(outer.width(), outer.height());
    canvas_.Reset(size(), devicePixelRatioF());
    tmTimer->start(kTickMs);
}

// Starts the picture afresh for a new size or pixel ratio. The timer is left alone, so the
// animation goes on with the next tick.
void TAboutBox::ResetMatrix() {
    canvas_.Reset(size(), devicePixelRatioF());
    matrix_.Reset();
    update();
}

// One tick: the grid advances a step, the canvas draws it, and update() schedules the painting.
void TAboutBox::tmTimerTimer() {
    canvas_.Draw(matrix_.Step());
    update();
}

// Only copies the finished image, so a repaint for another reason does not advance the animation.
// WA_OpaquePaintEvent means Qt erases nothing beforehand, so the image has to cover the client
// area.
void TAboutBox::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(QPoint(0, 0), canvas_.Image());
}

void TAboutBox::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ResetMatrix();
}

// windowHandle() exists only once the native window does, so the screen is watched from here and
// not from the constructor. A set dpiWatch_ shows that an earlier showing has connected the
// signals; connecting again would run the handlers twice.
void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWindow* window = windowHandle();
    if (window == nullptr || dpiWatch_) {
        return;
    }
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        WatchScreen(screen);
        FormAfterMonitorDpiChanged();
    });
    WatchScreen(window->screen());
    // The ratio may differ from the one the constructor rendered with, and no signal reports that.
    FormAfterMonitorDpiChanged();
}

// Drops the connection to the previous screen first, else its DPI changes would still arrive here.
// On the first call there is none, and disconnect does nothing.
void TAboutBox::WatchScreen(QScreen* screen) {
    disconnect(dpiWatch_);
    if (screen != nullptr) {
        dpiWatch_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                            &TAboutBox::FormAfterMonitorDpiChanged);
    }
}

// Screen and DPI changes both end here; only a new pixel ratio needs new pixels.
void TAboutBox::FormAfterMonitorDpiChanged() {
    // An exact comparison works because renderedRatio_ was stored from the same function. Moving
    // from one screen at 1.5 to another at 1.5 renders nothing.
    if (devicePixelRatioF() == renderedRatio_) {
        return;
    }
    HighDPIImageYukle();
    ResetMatrix();
}

void TAboutBox::HighDPIImageYukle() {
    renderedRatio_ = devicePixelRatioF();
    // Device pixels: at a ratio of 1.5 the pixmap is 516 by 158, the height rounded from 157.5.
    QPixmap logo(kLogoSize * renderedRatio_);
    // A new pixmap has undefined content; transparent lets the black panel show through.
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    QSvgRenderer(QStringLiteral(":/images/quindel-logo.svg")).render(&painter);
    // Painting must end before the pixmap is changed and handed on.
    painter.end();
    // Set after painting, so that the renderer filled the raw device pixels. From here on the
    // pixmap counts as its logical size.
    logo.setDevicePixelRatio(renderedRatio_);
    Image2->setPixmap(logo);
}

void TAboutBox::BitBtn1Click() {
    close();
}

// infoPopup_ carries what is known of the last opening from one click to the next.
void TAboutBox::BitBtn2Click() {
    platform::PopupUnderButton(BitBtn2, PopupMenu1, infoPopup_);
}

void TAboutBox::Label5Click() {
    platform::OpenUrl(SiteAddress("http", "/"));
}

void TAboutBox::Credits1Click() {
    platform::OpenUrl(SiteAddress("https", "/blog/credits-and-acknowledgements/"));
}

void TAboutBox::Howtouninstall1Click() {
    platform::OpenUrl(SiteAddress("http", "/blog/how-to-uninstall-quindel-software/"));
}

// Looks beside the executable, not in the working directory. A missing file or a folder of that
// name leads to the message.
void TAboutBox::LicensePrivacyPolicy1Click() {
    const QString path = QCoreApplication::applicationDirPath() + "/license.txt";
    // isFile follows a symbolic link to the file it names.
    if (QFileInfo(path).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    platform::MessageBox(
        this, {Translate("File not found!"), Translate("License"), platform::MessageIcon::Error});
}

// `path` must bring its leading slash, as none is added after the host.
QString TAboutBox::SiteAddress(const QString& scheme, const QString& path) const {
    return scheme + "://" + site_.Host + path;
}

// The namespace must be spelled out in the call: the plain name would find this method.
QString TAboutBox::Translate(const QString& source) const {
    return platform::Translate(source, translation_);
}

}  // namespace arvelon::ui
