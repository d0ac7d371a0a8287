// The feedback text box's lines as the form sends them.
#include "ui/MessageLines.h"

#include <gtest/gtest.h>

#include <QChar>
#include <QString>

namespace arvelon::ui {
namespace {

TEST(MessageLinesTest, TheTextBoxLinesAreJoinedByCarriageReturnAndLineFeed) {
    const QString document =
        QString("one") + QChar::ParagraphSeparator + "two" + QChar::LineSeparator + "three";
    EXPECT_EQ(MessageLines(document), "one\r\ntwo\r\nthree");
}

}  // namespace
}  // namespace arvelon::ui
