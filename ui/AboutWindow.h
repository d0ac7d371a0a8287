// AboutWindow: the About window. The product's icon, name and version and the maker's logo sit on
// a black panel; around it, on the window's own black surface, characters fall in green columns.
#pragma once

#include <QDialog>
#include <memory>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "platformqt/Translate.h"
#include "platformwidgets/PopupUnderButton.h"
#include "ui/MatrixCanvas.h"
#include "ui/MatrixRain.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScreen;
class QTimer;

namespace arvelon::widgets {
class LinkLabel;
class WindowDrag;
}  // namespace arvelon::widgets

namespace arvelon::ui {

// Created for each opening and shown modally; the window deletes itself when it closes.
class AboutWindow : public QDialog {
    Q_OBJECT

  public:
    // Names `identity`'s product and links to `site`; its captions go through `translation`.
    AboutWindow(identity::Identity identity, identity::Site site, QWidget* parent = nullptr,
                platformqt::Translation translation = {});
    ~AboutWindow() override;

    const MatrixRain& Matrix() const { return matrix_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Renders the maker's logo for the screen the window is on.
    void RenderLogo();
    void DropRain();
    void ShowInfoMenu();
    void OpenSite();
    void ShowCredits();
    void ShowUninstallHelp();
    void OpenLicense();
    void CreateControls();
    void CreateMenu();
    void SetCaptions();
    void StartMatrix();
    void ResetMatrix();
    void FollowPixelRatio();
    void WatchScreen(QScreen* screen);
    QString SiteAddress(const QString& scheme, const QString& path) const;
    QString Translate(const QString& source) const;

    QFrame* infoPanel_ = nullptr;
    QLabel* makerLogo_ = nullptr;
    QFrame* iconFrame_ = nullptr;
    QLabel* productIcon_ = nullptr;
    QLabel* productName_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* infoButton_ = nullptr;
    widgets::LinkLabel* siteLink_ = nullptr;
    QTimer* rainTimer_ = nullptr;
    QMenu* infoMenu_ = nullptr;
    QAction* creditsAction_ = nullptr;
    QAction* uninstallAction_ = nullptr;
    QAction* licenseAction_ = nullptr;

    const identity::Identity identity_;
    const identity::Site site_;
    const platformqt::Translation translation_;
    MatrixRain matrix_;
    MatrixCanvas canvas_;
    std::unique_ptr<widgets::WindowDrag> drag_;
    qreal renderedRatio_ = 0;
    QMetaObject::Connection dpiWatch_;
    widgets::PopupMemory infoPopup_;  // the Info menu's last opening
};

}  // namespace arvelon::ui
