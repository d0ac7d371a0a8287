// AboutWindow: layout, animation, Info menu, links and the licence file of the About window.
#include "ui/AboutWindow.h"

#include <QAccessible>
#include <QAccessibleWidget>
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
// In logical pixels. The label keeps this size at every pixel ratio; only the pixmap RenderLogo
// makes for it grows.
constexpr QSize kLogoSize(344, 105);
// Milliseconds between two calls of DropRain.
constexpr int kTickMs = 50;

using widgets::Face;
using widgets::TahomaFont;

// Black behind, white text: the colours of the panel and the product label.
QPalette BlackPalette() {
    QPalette palette;
    // Both colours apply to every colour group, so the panel looks the same when the window is
    // inactive.
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

using widgets::Place;

// The style combines a QFrame shape with a shadow, for example Box with Sunken.
QFrame* Frame(QWidget* parent, QRect geometry, int style) {
    auto* frame = Place<QFrame>(parent, geometry);
    frame->setFrameStyle(style);
    frame->setLineWidth(1);
    return frame;
}

QPushButton* Button(QWidget* parent, QRect geometry) {
    auto* button = Place<QPushButton>(parent, geometry);
    button->setFont(TahomaFont(16));
    return button;
}

// Qt leaves popup menus out of the accessibility tree: a popup is no top-level window of the
// application there, and no widget counts a QMenu among its children. The About window counts
// its Info menu as its last child while the menu is open, so that a screen reader walking the
// tree finds the menu and its entries.
class AboutWindowAccessible : public QAccessibleWidget {
  public:
    // The Dialog role is what assistive technology is told about the window.
    explicit AboutWindowAccessible(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Dialog) {}

    // Counts one more child while the menu is open. This method, child() and indexOfChild() must
    // agree on that extra place, or a reader walking the tree would miss the menu or ask for a
    // child that is not there.
    int childCount() const override {
        return QAccessibleWidget::childCount() + (OpenMenu() != nullptr ? 1 : 0);
    }

    QAccessibleInterface* child(int index) const override {
        QMenu* menu = OpenMenu();
        // The menu takes the first index after the ordinary children: with 5 of them it is child 5
        // of 6, and 0 to 4 go to the base class.
        if (menu != nullptr && index == QAccessibleWidget::childCount()) {
            return QAccessible::queryAccessibleInterface(menu);
        }
        return QAccessibleWidget::child(index);
    }

    // The reverse of child(): the open menu answers with the index it is handed out under. A null
    // child or any other object goes to the base class.
    int indexOfChild(const QAccessibleInterface* child) const override {
        QMenu* menu = OpenMenu();
        if (menu != nullptr && child != nullptr && child->object() == menu) {
            return QAccessibleWidget::childCount();
        }
        return QAccessibleWidget::indexOfChild(child);
    }

  private:
    // Finds the menu by the object name CreateMenu gives it, so the two strings must stay equal.
    // It is looked up on every call, which also works before the menu exists: without a menu, or
    // with a hidden one, the answer is null and the base class alone decides.
    QMenu* OpenMenu() const {
        auto* menu = widget()->findChild<QMenu*>("infoMenu", Qt::FindDirectChildrenOnly);
        return menu != nullptr && menu->isVisible() ? menu : nullptr;
    }
};

// Qt asks the installed factories for an object's interface. Null for anything but an AboutWindow
// leaves the object to the other factories and Qt's own.
QAccessibleInterface* AccessibleAboutWindow(const QString&, QObject* object) {
    auto* window = qobject_cast<AboutWindow*>(object);
    return window != nullptr ? new AboutWindowAccessible(window) : nullptr;
}

}  // namespace

// Everything SetCaptions touches has to exist before it runs: the controls, the menu actions and
// rainTimer_, which it starts through StartMatrix. The size is fixed earlier still, as the
// animation is measured from it.
AboutWindow::AboutWindow(identity::Identity identity, identity::Site site, QWidget* parent,
                         platformqt::Translation translation)
    : QDialog(parent,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      identity_(std::move(identity)),
      site_(std::move(site)),
      translation_(std::move(translation)),
      canvas_(widgets::kTahoma) {
    // A static local is initialised once, so the factory is installed with the first window and
    // not again for later ones. installFactory returns nothing; the comma expression supplies the
    // value for the initialiser.
    [[maybe_unused]] static const bool accessibleInstalled =
        (QAccessible::installFactory(&AccessibleAboutWindow), true);
    setObjectName("AboutWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    // The animation's black surface covers the whole client area on every repaint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(TahomaFont(11));
    setFixedSize(kClientSize);
    widgets::CentreOnScreen(this, parent);
    CreateControls();
    CreateMenu();
    rainTimer_ = new QTimer(this);
    rainTimer_->setObjectName("rainTimer");
    connect(rainTimer_, &QTimer::timeout, this, &AboutWindow::DropRain);
    SetCaptions();
}

// Needs WindowDrag as a complete type for the unique_ptr, and the header has only its declaration.
AboutWindow::~AboutWindow() = default;

// Builds the panel and its children at fixed logical positions. Texts that need translating are
// left empty until SetCaptions; the link already gets its host name.
void AboutWindow::CreateControls() {
    infoPanel_ = Frame(this, {48, 42, 350, 291}, QFrame::Panel | QFrame::Raised);
    infoPanel_->setObjectName("infoPanel");
    // Set on each control itself: an application style sheet overrides inherited palettes.
    infoPanel_->setPalette(BlackPalette());
    infoPanel_->setAutoFillBackground(true);

    makerLogo_ = Place<QLabel>(infoPanel_, {3, 4, kLogoSize.width(), kLogoSize.height()});
    makerLogo_->setObjectName("makerLogo");
    // The pixmap is stretched to the label, so a rounded pixel size from RenderLogo still fills it
    // exactly.
    makerLogo_->setScaledContents(true);

    // Starts one pixel left of and above the icon and is two pixels larger, so its line surrounds
    // it. The icon is created later and lies above the frame.
    iconFrame_ = Frame(infoPanel_, {9, 122, 34, 34}, QFrame::Box | QFrame::Sunken);
    iconFrame_->setObjectName("iconFrame");
    productIcon_ = Place<QLabel>(infoPanel_, {10, 123, 32, 32});
    productIcon_->setObjectName("productIcon");
    productIcon_->setAlignment(Qt::AlignCenter);

    productName_ = Place<QLabel>(infoPanel_, {49, 122, 290, 40});
    productName_->setObjectName("productName");
    productName_->setFont(TahomaFont(16));
    productName_->setPalette(BlackPalette());
    // A long product name with its version wraps within the 290 pixels instead of running out of
    // the label.
    productName_->setWordWrap(true);
    productName_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    okButton_ = Button(infoPanel_, {49, 224, 122, 33});
    okButton_->setObjectName("okButton");
    // Closing also deletes the window, through WA_DeleteOnClose.
    connect(okButton_, &QPushButton::clicked, this, &AboutWindow::close);
    infoButton_ = Button(infoPanel_, {177, 224, 122, 33});
    infoButton_->setObjectName("infoButton");
    infoButton_->setIcon(QIcon(":/images/arrow.svg"));
    infoButton_->setIconSize({16, 16});
    // Mirrored, the button shows its picture right of the caption.
    infoButton_->setLayoutDirection(Qt::RightToLeft);
    connect(infoButton_, &QPushButton::clicked, this, &AboutWindow::ShowInfoMenu);

    siteLink_ = Place<widgets::LinkLabel>(infoPanel_, {4, 274, 342, 13}, site_.Host);
    siteLink_->setObjectName("siteLink");
    QFont linkFont = Face("MS Sans Serif", 11);
    linkFont.setUnderline(true);
    siteLink_->setFont(linkFont);
    // Changes a copy of the label's palette, so its other colours stay. The copy takes effect only
    // when it is set back.
    QPalette linkPalette = siteLink_->palette();
    linkPalette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    siteLink_->setPalette(linkPalette);
    siteLink_->setAlignment(Qt::AlignCenter);
    siteLink_->setToolTip(SiteAddress("http", "/"));
    connect(siteLink_, &widgets::LinkLabel::clicked, this, &AboutWindow::OpenSite);

    // Must follow the creation of the listed controls, whose pointers are copied into the list
    // here. The clickable controls are left out.
    drag_ = std::make_unique<widgets::WindowDrag>(
        this,
        std::initializer_list<QWidget*>{this, infoPanel_, productIcon_, makerLogo_, productName_});
}

// The window is the menu's parent, which destroys the menu with it and also lets
// AboutWindowAccessible find it among the direct children.
void AboutWindow::CreateMenu() {
    infoMenu_ = new QMenu(this);
    infoMenu_->setObjectName("infoMenu");
    creditsAction_ = infoMenu_->addAction(QString());
    creditsAction_->setObjectName("creditsAction");
    connect(creditsAction_, &QAction::triggered, this, &AboutWindow::ShowCredits);
    uninstallAction_ = infoMenu_->addAction(QString());
    uninstallAction_->setObjectName("uninstallAction");
    connect(uninstallAction_, &QAction::triggered, this, &AboutWindow::ShowUninstallHelp);
    licenseAction_ = infoMenu_->addAction(QString());
    licenseAction_->setObjectName("licenseAction");
    connect(licenseAction_, &QAction::triggered, this, &AboutWindow::OpenLicense);
}

// Besides the captions, this starts the animation and sets the icon and the logo. It expects
// CreateControls, CreateMenu and the timer to be done.
void AboutWindow::SetCaptions() {
    StartMatrix();
    QString caption = Translate("About %s");
    // Cuts out the two characters of the first %s and puts the product name there. If a
    // translation has lost the mark, the title is used without the name.
    if (const qsizetype at = caption.indexOf("%s"); at >= 0) {
        caption.replace(at, 2, identity_.ProductName);
    }
    setWindowTitle(caption);
    // Asks for the icon in logical pixels together with the ratio: at 1.5 that is 48 by 48 device
    // pixels.
    productIcon_->setPixmap(QApplication::windowIcon().pixmap(QSize(32, 32), devicePixelRatioF()));
    productName_->setText(identity_.ProductName + " " + identity_.AppVersion);
    okButton_->setText(Translate("OK"));
    infoButton_->setText(Translate("Info"));
    creditsAction_->setText(Translate("Acknowledgements..."));
    uninstallAction_->setText(Translate("How to uninstall..."));
    licenseAction_->setText(Translate("License..."));
    RenderLogo();
}

void AboutWindow::StartMatrix() {
    // The grid keeps the window's outer size of this moment. Before the window is first shown
    // the frame is not known yet, and the outer size is the client size.
    const QSize outer = frameGeometry().size();
    matrix_.Start(outer.width(), outer.height());
    // Unlike the grid, the canvas has the client size, which is the area paintEvent covers.
    canvas_.Reset(size(), devicePixelRatioF());
    rainTimer_->start(kTickMs);
}

// Clears canvas and grid together, so that no characters of the old size or ratio remain, then
// asks for a repaint. rainTimer_ keeps running.
void AboutWindow::ResetMatrix() {
    canvas_.Reset(size(), devicePixelRatioF());
    matrix_.Reset();
    update();
}

// Runs on each timer tick. Drawing goes into the canvas only; the window shows it when Qt handles
// the update() request.
void AboutWindow::DropRain() {
    canvas_.Draw(matrix_.Step());
    update();
}

// Draws the whole canvas whatever part was asked for. Nothing is computed here, so uncovering the
// window does not speed up the rain.
void AboutWindow::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(QPoint(0, 0), canvas_.Image());
}

// Qt delivers a pending resize before the first showing, so this also runs for a window of fixed
// size.
void AboutWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ResetMatrix();
}

void AboutWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    QWindow* window = windowHandle();
    // Without a native window there is no screen to follow yet. Once dpiWatch_ holds a connection,
    // a later showing must not connect screenChanged a second time.
    if (window == nullptr || dpiWatch_) {
        return;
    }
    // With `this` as the context object the connection ends with the window, so the lambda cannot
    // run on a deleted one.
    connect(window, &QWindow::screenChanged, this, [this](QScreen* screen) {
        WatchScreen(screen);
        FollowPixelRatio();
    });
    WatchScreen(window->screen());
    // Catches up with a ratio that changed between construction and showing, for which no signal
    // comes.
    FollowPixelRatio();
}

// Keeps one DPI connection at most, to the screen the window is on. The old one goes first, even
// if the new screen is null.
void AboutWindow::WatchScreen(QScreen* screen) {
    disconnect(dpiWatch_);
    if (screen != nullptr) {
        dpiWatch_ = connect(screen, &QScreen::logicalDotsPerInchChanged, this,
                            &AboutWindow::FollowPixelRatio);
    }
}

// Screen and DPI changes both end here; only a new pixel ratio needs new pixels.
void AboutWindow::FollowPixelRatio() {
    // renderedRatio_ starts at 0 and is written by RenderLogo alone, so it tells which ratio the
    // present pixels were made for.
    if (devicePixelRatioF() == renderedRatio_) {
        return;
    }
    RenderLogo();
    ResetMatrix();
}

// Draws the vector logo anew at the current ratio instead of scaling old pixels, which keeps it
// sharp. The ratio is recorded first, for FollowPixelRatio to compare with.
void AboutWindow::RenderLogo() {
    renderedRatio_ = devicePixelRatioF();
    // At a ratio of 2 this is 688 by 210 device pixels.
    QPixmap logo(kLogoSize * renderedRatio_);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    QSvgRenderer(QStringLiteral(":/images/quindel-logo.svg")).render(&painter);
    // Releases the pixmap, which must not be altered while a painter is active on it.
    painter.end();
    // Comes after the drawing: the renderer fills the plain pixel area, and the ratio then tells
    // the label its logical size.
    logo.setDevicePixelRatio(renderedRatio_);
    makerLogo_->setPixmap(logo);
}

// infoPopup_ is a member because it has to last from one opening to the next.
void AboutWindow::ShowInfoMenu() {
    widgets::PopupUnderButton(infoButton_, infoMenu_, infoPopup_);
}

void AboutWindow::OpenSite() {
    widgets::OpenUrl(SiteAddress("http", "/"));
}

void AboutWindow::ShowCredits() {
    widgets::OpenUrl(SiteAddress("https", "/blog/credits-and-acknowledgements/"));
}

void AboutWindow::ShowUninstallHelp() {
    widgets::OpenUrl(SiteAddress("http", "/blog/how-to-uninstall-quindel-software/"));
}

// The path is built from the executable's folder, so the directory the program was started in does
// not matter.
void AboutWindow::OpenLicense() {
    const QString path = QCoreApplication::applicationDirPath() + "/license.txt";
    // isFile follows a symbolic link to the file it names.
    if (QFileInfo(path).isFile()) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        return;
    }
    widgets::MessageBox(
        this, {Translate("File not found!"), Translate("License"), widgets::MessageIcon::Error});
}

// Joins the parts as they are: the scheme comes without its separator, the path with a leading
// slash.
QString AboutWindow::SiteAddress(const QString& scheme, const QString& path) const {
    return scheme + "://" + site_.Host + path;
}

// Adds the window's translation to each lookup. The qualified call is needed, since the plain name
// means this method.
QString AboutWindow::Translate(const QString& source) const {
    return platformqt::Translate(source, translation_);
}

}  // namespace arvelon::ui
