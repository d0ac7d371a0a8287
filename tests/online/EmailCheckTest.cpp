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

}  // namespace
}  // namespace arvelon::online
