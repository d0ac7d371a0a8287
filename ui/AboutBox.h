// TAboutBox: the About window. The product's icon, name and version and the maker's logo sit on
// a black panel; around it, on the window's own black surface, characters fall in green columns.
#pragma once

#include <QDialog>
#include <memory>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "platformwidgets/PopupUnderButton.h"
#include "platformqt/Translate.h"
#include "ui/MatrixCanvas.h"
#include "ui/MatrixRain.h"

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScreen;
class QTimer;

namespace arvelon::platform {
class LinkLabel;
class WindowDrag;
}  // namespace arvelon::platform

namespace arvelon::ui {

// Created for each opening and shown modally; the window deletes itself when it closes.
class TAboutBox : public QDialog {
    Q_OBJECT

  public:
    // Names `identity`'s product and links to `site`; its captions go through `translation`.
    TAboutBox(identity::Identity identity, identity::Site site, QWidget* parent = nullptr,
              platform::Translation translation = {});
    ~TAboutBox() override;

    // Renders the maker's logo for the screen the window is on.
    void HighDPIImageYukle();

    const MatrixRain& Matrix() const { return matrix_; }

    QFrame* Panel1;
    QLabel* Image2;
    QFrame* Bevel1;
    QLabel* Image1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    platform::LinkLabel* Label5;
    QTimer* tmTimer;
    QMenu* PopupMenu1;
    QAction* Credits1;
    QAction* Howtouninstall1;
    QAction* LicensePrivacyPolicy1;

  public slots:
    void tmTimerTimer();
    void BitBtn1Click();
    void BitBtn2Click();
    void Label5Click();
    void Credits1Click();
    void Howtouninstall1Click();
    void LicensePrivacyPolicy1Click();

  protected:
    void paintEvent(QPaintEvent* event) override;    // FormPaint
    void resizeEvent(QResizeEvent* event) override;  // FormResize
    void showEvent(QShowEvent* event) override;

  private:
    void CreateControls();
    void CreateMenu();
    void FormCreate();
    void StartMatrix();
    void ResetMatrix();
    void FormAfterMonitorDpiChanged();
    void WatchScreen(QScreen* screen);
    QString SiteAddress(const QString& scheme, const QString& path) const;
    QString Translate(const QString& source) const;

    const identity::Identity identity_;
    const identity::Site site_;
    const platform::Translation translation_;
    MatrixRain matrix_;
    MatrixCanvas canvas_;
    std::unique_ptr<platform::WindowDrag> drag_;
    qreal renderedRatio_ = 0;
    QMetaObject::Connection dpiWatch_;
    platform::PopupMemory infoPopup_;  // the Info menu's last opening
};

}  // namespace arvelon::ui
