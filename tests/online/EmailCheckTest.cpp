// Which e-mail addresses the feedback window accepts.
#include <gtest/gtest.h>

#include "online/EmailCheck.h"

namespace arvelon::online {
namespace {

TEST(IsValidEmailTest, AcceptsAndRejectsByTheWholeText) {
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {"a@b.c", true},
        {"first.middle+tag@example.com", true},
        {"a@-.com", true},  // a domain that is only a hyphen
        {"under_score@sub.do-main.org", true},
        {"UPPER@CASE.ORG", true},
        {"a@b.c-d.e", true},
        {"a@bc", false},    // no full stop after the at sign
        {"a@b.c.", false},  // ends in a full stop
        {"a@b.c-", false},
        {"a b@c.de", false},
        {"@b.cd", false},
        {"a@@b.cd", false},
        {"", false},
        {QString::fromUtf8("jos\u00e9@b.cd"), false},  // letters outside ASCII, anywhere
        {QString::fromUtf8("a@caf\u00e9.cd"), false},
        {QString::fromUtf8("a@b.c\u00e9"), false},
        {QString::fromUtf8("\uff41@b.cd"), false},  // a full-width a
        {"a@b.cd\nx@y.z", false},                   // no line is matched on its own
        {QString::fromUtf8("a\0@b.cd", 7), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
    }
}

// Letters, marks and symbols beyond ASCII, in each part of the address, and the line ends a
// pattern engine may treat as the end of the text.
TEST(IsValidEmailTest, AcceptsOnlyAsciiAndOneFinalLineFeed) {
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {QString::fromUtf8("j\u00f6rg@example.com"), false},
        {QString::fromUtf8("\u7528\u6237@\u4f8b\u5b50.\u5e7f\u544a"), false},
        {QString::fromUtf8("a@b.\u00e7"), false},
        {QString::fromUtf8("e\u0301@b.cd"), false},  // a combining acute accent
        {QString::fromUtf8("a@b.cd\u0301"), false},
        {QString::fromUtf8("\U0001F600@b.cd"), false},  // an emoji, a surrogate pair in UTF-16
        {QString::fromUtf8("a@b.cd\U0001F600"), false},
        {QString::fromUtf8("a@\u0431.cd"), false},  // a Cyrillic letter
        {QString::fromUtf8("a@b.\u0441d"), false},
        {QString("a@b.cd") + QChar(0xD800), false},  // a lone surrogate
        {QString::fromUtf8("\u212a@b.cd"), false},   // the Kelvin sign, a k when caseless
        {QString::fromUtf8("a@b.cd\u00a0"), false},  // a no-break space
        {"a@b.cd\n", true},
        {"a@b.cd\r", false},
        {"a@b.cd\r\n", false},
        {"a@b.cd\n\n", false},
        {QString::fromUtf8("a@b.cd\u0085"), false},  // the next-line character
        {QString::fromUtf8("a@b.cd\u2028"), false},  // the line separator
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidEmail(c.text), c.valid) << c.text.toStdString();
    }
}

}  // namespace
}  // namespace arvelon::online
