// Test entry point for tests that need a QApplication: widgets on the offscreen platform.
#include <gtest/gtest.h>

#include "platformwidgets/Application.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    arvelon::widgets::Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
