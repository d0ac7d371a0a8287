// PopupUnderButton: the 100 ms guard, as a table and on a real button and menu.
#include "platformwidgets/PopupUnderButton.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <memory>

namespace arvelon::widgets {
namespace {

TEST(PopupUnderButtonTest, OnlyTheSameButtonAndMenuWithin100MsAreSwallowed) {
    QObject button;
    QObject otherButton;
    QObject menu;
    QObject otherMenu;
    const struct {
        const char* name;
        std::uint32_t closedAt;
        QObject* button;
        QObject* menu;
        std::uint32_t now;
        bool swallowed;
    } cases[] = {
        {"the closing click", 1000, &button, &menu, 1000, true},
        {"99 ms later", 1000, &button, &menu, 1099, true},
        {"100 ms later", 1000, &button, &menu, 1100, false},
        {"another button", 1000, &otherButton, &menu, 1010, false},
        {"another menu", 1000, &button, &otherMenu, 1010, false},
        {"across the clock's wrap", 0xFFFFFFC0u, &button, &menu, 0x10, true},
        {"a clock that went back", 1000, &button, &menu, 990, false},
    };
    for (const auto& c : cases) {
        PopupMemory memory{&button, &menu, c.closedAt};
        EXPECT_EQ(PopupGuardSwallows(memory, c.button, c.menu, c.now), c.swallowed) << c.name;
        if (c.swallowed) {
            // Forgotten: the next click opens the menu again.
            EXPECT_FALSE(PopupGuardSwallows(memory, c.button, c.menu, c.now)) << c.name;
        }
    }
}

TEST(PopupUnderButtonTest, AForgottenButtonNeverMatches) {
    auto button = std::make_unique<QObject>();
    QObject menu;
    PopupMemory memory{button.get(), &menu, 1000};
    button.reset();
    auto another = std::make_unique<QObject>();  // may take the freed object's address
    EXPECT_FALSE(PopupGuardSwallows(memory, another.get(), &menu, 1000));
}

// A button with a menu that closes itself as soon as it is shown, and a clock the test sets.
class PopupUnderButtonWidgets : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setGeometry(40, 50, 300, 200);
        button = new QPushButton("Info", &window);
        button->setGeometry(20, 30, 120, 33);
        menu = new QMenu(&window);
        menu->addAction("Acknowledgements...");
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this] {
            ++shown;
            QTimer::singleShot(0, menu, [this] {
                shownAt = menu->pos();
                menu->close();
            });
        });
        window.show();
    }

    void Click() {
        PopupUnderButton(button, menu, memory, [this] { return now; });
    }

    QWidget window;
    QPushButton* button = nullptr;
    QMenu* menu = nullptr;
    int shown = 0;
    QPoint shownAt;
    std::uint32_t now = 5000;
    PopupMemory memory;
};

TEST_F(PopupUnderButtonWidgets, TheMenuDropsFromUnderTheButtonAndTheClosingClickOnlyCloses) {
    Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(shownAt, button->mapToGlobal(QPoint(0, button->height())));

    now += 60;  // the click that closed the menu
    Click();
    EXPECT_EQ(shown, 1);

    Click();  // the next click, however soon
    EXPECT_EQ(shown, 2);

    now += 150;  // a click well after the menu closed by itself
    Click();
    EXPECT_EQ(shown, 3);
}

}  // namespace
}  // namespace arvelon::widgets
