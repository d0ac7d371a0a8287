// AboutWindow with real widgets: captions, the Info menu and its addresses, the licence file,
// closing and reopening, the animation around the panel, and which controls drag the window.
#include "ui/AboutWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>

#include "Child.h"
#include "DialogSeams.h"
#include "EventWaits.h"
#include "MouseEvents.h"
#include "UrlRecorder.h"
#include "platformqt/Translate.h"
#include "platformwidgets/Dialogs.h"
#include "platformwidgets/LinkLabel.h"

namespace arvelon::ui {
namespace {

// The window's parts, found by their object names.
QFrame* InfoPanel(const AboutWindow* w) {
    return test::Child<QFrame>(w, "infoPanel");
}
QFrame* IconFrame(const AboutWindow* w) {
    return test::Child<QFrame>(w, "iconFrame");
}
QLabel* ProductIcon(const AboutWindow* w) {
    return test::Child<QLabel>(w, "productIcon");
}
QLabel* MakerLogo(const AboutWindow* w) {
    return test::Child<QLabel>(w, "makerLogo");
}
QLabel* ProductName(const AboutWindow* w) {
    return test::Child<QLabel>(w, "productName");
}
QPushButton* OkButton(const AboutWindow* w) {
    return test::Child<QPushButton>(w, "okButton");
}
QPushButton* InfoButton(const AboutWindow* w) {
    return test::Child<QPushButton>(w, "infoButton");
}
widgets::LinkLabel* SiteLink(const AboutWindow* w) {
    return test::Child<widgets::LinkLabel>(w, "siteLink");
}
QMenu* InfoMenu(const AboutWindow* w) {
    return test::Child<QMenu>(w, "infoMenu");
}
QAction* CreditsAction(const AboutWindow* w) {
    return test::Child<QAction>(w, "creditsAction");
}
QAction* UninstallAction(const AboutWindow* w) {
    return test::Child<QAction>(w, "uninstallAction");
}
QAction* LicenseAction(const AboutWindow* w) {
    return test::Child<QAction>(w, "licenseAction");
}
QTimer* RainTimer(const AboutWindow* w) {
    return test::Child<QTimer>(w, "rainTimer");
}

// Desktop addresses land in urls, whose default schemes cover http, https and file, so neither the
// links nor the licence file reach a real desktop handler. The tests read message boxes from
// dialogs.
class AboutWindowTest : public ::testing::Test {
  protected:
    // Runs before the fixture's members are destroyed, so the window goes while urls and dialogs
    // still exist. If the window has already been deleted, or the test never called Show, the
    // QPointer is null and the delete does nothing.
    void TearDown() override { delete about.data(); }

    // A new About window of the product, on the site "site.test:8080".
    static AboutWindow* New(const platformqt::Translation& translation = {}) {
        return new AboutWindow({"QUINDEL", "Arvelon Tally", "QUINDEL - Arvelon Tally", "2.2"},
                               {"site.test:8080", {}}, nullptr, translation);
    }

    AboutWindow* Show(const platformqt::Translation& translation = {}) {
        about = New(translation);
        about->show();
        // Tests that click, grab or drag need a window that is really on screen. A timeout marks
        // the test as failed but does not stop it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(about));
        return about;
    }

    test::UrlRecorder urls;
    test::DialogSeams dialogs;
    QPointer<AboutWindow> about;
};

TEST_F(AboutWindowTest, EveryCaptionIsTranslatedAndTheTitleNamesTheProduct) {
    // Each entry is the source text in braces followed by its translation. The title's translation
    // moves %s to the front, so "{About %s}%s: about" has to give "Arvelon Tally: about"; a name
    // simply appended to a translated word would fail.
    Show({"Test",
          {"{About %s}%s: about", "{OK}Fine", "{Info}More", "{Acknowledgements...}Thanks...",
           "{How to uninstall...}Removal...", "{License...}Terms..."}});

    EXPECT_EQ(about->windowTitle(), "Arvelon Tally: about");
    EXPECT_EQ(ProductName(about)->text(), "Arvelon Tally 2.2");
    EXPECT_EQ(OkButton(about)->text(), "Fine");
    EXPECT_EQ(InfoButton(about)->text(), "More");
    QStringList entries;
    for (const QAction* action : InfoMenu(about)->actions()) {
        entries << action->text();
    }
    EXPECT_EQ(entries, QStringList({"Thanks...", "Removal...", "Terms..."}));
    EXPECT_EQ(SiteLink(about)->text(), "site.test:8080");
    EXPECT_EQ(SiteLink(about)->toolTip(), "http://site.test:8080/");
}

// The names an accessibility client reads below `window`: each child's role and name.
QStringList AccessibleChildren(QAccessibleInterface* window) {
    QStringList children;
    for (int index = 0; index < window->childCount(); ++index) {
        QAccessibleInterface* child = window->child(index);
        // The role is written as its number, so an expected entry is the number, a space and the
        // name.
        children << QString::number(child->role()) + " " + child->text(QAccessible::Name);
    }
    return children;
}

// The checks after the click need the menu to have opened and closed before mouseClick returns, so
// the lambda connected to aboutToShow has to look at the open menu and close it from inside.
TEST_F(AboutWindowTest, InfoDropsItsMenuFromUnderTheButtonIntoTheAccessibilityTree) {
    Show();
    QMenu* menu = InfoMenu(about);
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(about);
    // Counted while the menu is closed: with n children now, the open menu must be child n, the
    // last one, and the count must be back to n once it closes.
    const int closedChildren = window->childCount();
    int shown = 0;
    QPoint shownAt;
    QAccessibleInterface* listedMenu = nullptr;
    QStringList entries;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++shown;
        // aboutToShow comes before the menu is on screen, so its position and its place in the
        // tree are read one turn of the event loop later.
        QTimer::singleShot(0, menu, [&] {
            shownAt = menu->pos();
            ASSERT_EQ(window->childCount(), closedChildren + 1);
            listedMenu = window->child(closedChildren);
            EXPECT_EQ(window->indexOfChild(listedMenu), closedChildren);
            entries = AccessibleChildren(listedMenu);
            menu->close();
        });
    });
    QTest::mouseClick(InfoButton(about), Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    // The menu's top left corner must meet the button's bottom left corner, in screen coordinates.
    EXPECT_EQ(shownAt, InfoButton(about)->mapToGlobal(QPoint(0, InfoButton(about)->height())));
    ASSERT_NE(listedMenu, nullptr);
    EXPECT_EQ(listedMenu->object(), menu);
    EXPECT_EQ(listedMenu->role(), QAccessible::PopupMenu);
    const QString item = QString::number(QAccessible::MenuItem) + " ";
    EXPECT_EQ(entries, QStringList({item + "Acknowledgements...", item + "How to uninstall...",
                                    item + "License..."}));
    EXPECT_EQ(window->childCount(), closedChildren) << "the closed menu stays listed";
}

TEST_F(AboutWindowTest, MenuEntriesAndTheLinkOpenTheirPagesOnTheSite) {
    Show();
    const struct {
        const char* name;
        std::function<void()> choose;
        const char* address;
    } cases[] = {
        {"Acknowledgements", [this] { CreditsAction(about)->trigger(); },
         "https://site.test:8080/blog/credits-and-acknowledgements/"},
        {"How to uninstall", [this] { UninstallAction(about)->trigger(); },
         "http://site.test:8080/blog/how-to-uninstall-quindel-software/"},
        {"site link", [this] { QTest::mouseClick(SiteLink(about), Qt::LeftButton); },
         "http://site.test:8080/"},
    };
    for (const auto& c : cases) {
        urls.opened.clear();
        c.choose();
        // The recorder was cleared just before the choice, so comparing the whole list also
        // catches an address opened twice or an extra one.
        EXPECT_EQ(urls.opened, QList<QUrl>{QUrl(c.address)}) << c.name;
    }
    EXPECT_TRUE(about->isVisible());
}

// Puts (or leaves out) license.txt beside the test program and removes it afterwards.
class LicenceBesideProgram {
  public:
    using Make = std::function<void(const QString& path, const QString& folder)>;

    explicit LicenceBesideProgram(const Make& make)
        : folder_(QCoreApplication::applicationDirPath()), path_(folder_ + "/license.txt") {
        // Clears what an interrupted run may have left; otherwise the "nothing" case could find an
        // old file, and making a link or folder of that name would fail.
        Remove();
        make(path_, folder_);
    }
    ~LicenceBesideProgram() {
        Remove();
        // Only the "a link to a file" case makes this target; in the other cases the removal fails
        // without effect.
        QFile::remove(folder_ + "/license-target.txt");
    }

    const QString& Path() const { return path_; }

  private:
    // The path may be a file, a link or a folder. QFile::remove takes the first two, and for a
    // link removes the link rather than its target; rmdir takes the empty folder. Whichever call
    // does not fit fails quietly.
    void Remove() {
        QFile::remove(path_);
        QDir(folder_).rmdir("license.txt");
    }

    // Must stay declared before path_, which is built from it: members are initialised in the
    // order of declaration.
    QString folder_;
    QString path_;
};

void WriteFile(const QString& path) {
    QFile file(path);
    // A failed ASSERT leaves only this function, so the caller carries on with the test already
    // marked as failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Licence terms\n");
}

// One window serves all the cases while the file beside the program changes, so the entry must
// look for the file when it is chosen and not when the window is made.
TEST_F(AboutWindowTest, LicenseOpensTheFileBesideTheProgramOrSaysItIsMissing) {
    Show();
    const struct {
        const char* name;
        LicenceBesideProgram::Make make;
        bool opens;
    } cases[] = {
        {"a file", [](const QString& path, const QString&) { WriteFile(path); }, true},
        {"a link to a file",
         [](const QString& path, const QString& folder) {
             WriteFile(folder + "/license-target.txt");
             ASSERT_TRUE(QFile::link(folder + "/license-target.txt", path));
         },
         true},
        {"nothing", [](const QString&, const QString&) {}, false},
        {"a link to nothing",
         [](const QString& path, const QString& folder) {
             // No case creates license-missing.txt, so the link exists but leads nowhere and must
             // count as a missing file.
             ASSERT_TRUE(QFile::link(folder + "/license-missing.txt", path));
         },
         false},
        {"a folder",
         [](const QString&, const QString& folder) { QDir(folder).mkdir("license.txt"); }, false},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so its destructor clears the folder before the next case
        // sets up its own, even when an ASSERT leaves the test early.
        const LicenceBesideProgram licence(c.make);
        urls.opened.clear();
        dialogs.messages.clear();
        LicenseAction(about)->trigger();
        if (c.opens) {
            // For the link case too, the address is that of license.txt itself and not of the file
            // it points to.
            EXPECT_EQ(urls.opened, QList<QUrl>{QUrl::fromLocalFile(licence.Path())}) << c.name;
            EXPECT_TRUE(dialogs.messages.empty()) << c.name;
        } else {
            EXPECT_TRUE(urls.opened.empty()) << c.name;
            // Has to be an ASSERT, because the lines below index the first message.
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
            EXPECT_EQ(dialogs.messages[0].text, "File not found!");
            EXPECT_EQ(dialogs.messages[0].caption, "License");
            EXPECT_EQ(dialogs.messages[0].icon, widgets::MessageIcon::Error);
        }
        EXPECT_TRUE(about->isVisible()) << c.name;
    }
}

// Each opening is a new modal window that animates from its first tick and is freed on close.
TEST_F(AboutWindowTest, EveryOpeningIsAFreshWindowThatEveryWayOfClosingFrees) {
    const struct {
        const char* name;
        std::function<void(AboutWindow*)> close;
    } cases[] = {
        {"OK", [](AboutWindow* window) { QTest::mouseClick(OkButton(window), Qt::LeftButton); }},
        {"Escape on OK",
         [](AboutWindow* window) {
             // Escape goes to a focused button rather than to the window, so the case fails if the
             // button keeps the key to itself.
             OkButton(window)->setFocus();
             QTest::keyClick(OkButton(window), Qt::Key_Escape);
         }},
        {"Escape on Info",
         [](AboutWindow* window) {
             InfoButton(window)->setFocus();
             QTest::keyClick(InfoButton(window), Qt::Key_Escape);
         }},
        {"close box", [](AboutWindow* window) { window->close(); }},
    };
    for (const auto& c : cases) {
        // Made with New and not Show, because exec shows the window itself; the fixture's about
        // stays null in this test.
        auto* opened = New();
        const QPointer<AboutWindow> guard = opened;
        // A count of zero shows that the animation starts afresh and carries nothing over from the
        // window of the previous case.
        EXPECT_EQ(opened->Matrix().FrameCounter(), 0) << c.name;
        EXPECT_TRUE(RainTimer(opened)->isActive()) << c.name;
        QElapsedTimer waited;
        waited.start();
        // exec blocks until the window closes, so the closing has to come from a timer running
        // inside its event loop. As a child of the window, the timer is deleted with it.
        auto* poll = new QTimer(opened);
        QObject::connect(poll, &QTimer::timeout, opened, [&, opened, poll] {
            // Waits for three frames as proof that the animation runs. After 10 s it closes the
            // window anyway, so a stalled animation fails the test instead of hanging it.
            if (opened->Matrix().FrameCounter() >= 3 || waited.elapsed() > 10000) {
                // Stopped before closing, so that another tick cannot close the window a second
                // time.
                poll->stop();
                c.close(opened);
            }
        });
        poll->start(10);
        opened->exec();
        EXPECT_LT(waited.elapsed(), 10000) << c.name << ": the animation did not tick";
        EXPECT_TRUE(guard.isNull()) << c.name;
        // Does nothing when the window freed itself; after a failure it removes the leftover
        // window before the next case.
        delete guard.data();
    }
}

TEST_F(AboutWindowTest, CharactersFallInTheFrameAroundThePanelAndNeverOnIt) {
    Show();
    // Gives the characters 40 frames to spread before the picture is taken.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return about->Matrix().FrameCounter() >= 40; }));
    const QImage shot = about->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect panel = InfoPanel(about)->geometry();
    // Inside the panel, a strip between the product label and the buttons holds no control.
    const QRect blank(panel.left() + 10, panel.top() + 170, panel.width() - 20, 45);
    // The picture is in device pixels but the panel's geometry is in widget coordinates: at a
    // ratio of 2, pixel (300, 100) is compared as point (150, 50).
    const qreal ratio = shot.devicePixelRatio();
    int greenInFrame = 0;
    int litOnPanel = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const QPoint at = (QPointF(x, y) / ratio).toPoint();
            // Counts any shade in which green is strictly the strongest channel, so dim and
            // smoothed edges count too, while black, grey and white do not.
            if (!panel.contains(at) && c.green() > c.red() && c.green() > c.blue()) {
                ++greenInFrame;
            }
            // Exact black is required here, so even one faint character pixel on the strip fails
            // the test.
            if (blank.contains(at) && c != Qt::black) {
                ++litOnPanel;
            }
        }
    }
    EXPECT_GT(greenInFrame, 100);
    EXPECT_EQ(litOnPanel, 0);
}

TEST_F(AboutWindowTest, ThePanelIconLogoProductLabelAndSurfaceDragTheWindowOtherControlsDoNot) {
    Show();
    // The two distances differ, so a drag that swaps the axes is caught.
    const QPoint travel(23, 17);
    const struct {
        const char* name;
        std::function<QWidget*()> control;
        QPoint at;  // in the control; (-1, -1): its centre
        bool moves;
    } cases[] = {
        {"panel", [this] { return InfoPanel(about); }, {200, 190}, true},
        {"icon", [this] { return ProductIcon(about); }, {-1, -1}, true},
        {"logo", [this] { return MakerLogo(about); }, {-1, -1}, true},
        {"product label", [this] { return ProductName(about); }, {-1, -1}, true},
        {"window surface", [this] { return about.data(); }, {10, 10}, true},
        {"site link", [this] { return SiteLink(about); }, {-1, -1}, false},
        {"icon frame", [this] { return IconFrame(about); }, {0, 0}, false},
    };
    for (const auto& c : cases) {
        QWidget* control = c.control();
        const QPoint local = c.at == QPoint(-1, -1) ? control->rect().center() : c.at;
        // Taken anew for each case, because the window stays where the previous drag left it.
        const QPoint before = about->pos();
        // The start is turned into a screen point once, before the window moves. Drag goes first
        // to (12, 9) and then to (23, 17) from there, and a window that has already followed the
        // first step must still end exactly (23, 17) from where it began.
        arvelon::testing::Drag(control, control, control->mapToGlobal(local), travel);
        EXPECT_EQ(about->pos() - before, c.moves ? travel : QPoint()) << c.name;
    }
}

}  // namespace
}  // namespace arvelon::ui
