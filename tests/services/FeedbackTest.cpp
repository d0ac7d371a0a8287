// The feedback message and the e-mail check, without a window: what is sent for each choice and
// memo, and which addresses pass.
#include <gtest/gtest.h>

#include "services/EmailCheck.h"
#include "services/FeedbackMessage.h"

namespace arvelon::services {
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

TEST(FeedbackTextTest, PhraseAndOneCarriageReturnThenTheTrimmedMemo) {
    const QString like = "I like it!";
    const QString dislike = "I dislike it!";
    const struct {
        FeedbackChoice choice;
        QString likeCaption;
        QString dislikeCaption;
        QString memo;
        QString message;
    } cases[] = {
        {FeedbackChoice::None, like, dislike, "", ""},
        {FeedbackChoice::None, like, dislike, " \r\n\t\r\n ", ""},
        {FeedbackChoice::Like, like, dislike, "", "I like it!\r"},
        {FeedbackChoice::Like, like, dislike, "hello", "I like it!\rhello"},
        {FeedbackChoice::Dislike, like, dislike, "\r\n first\r\nsecond \r\n\r\n",
         "I dislike it!\rfirst\r\nsecond"},
        {FeedbackChoice::None, like, dislike, "\x01\x1fplain\x7f", "plain\x7f"},
        {FeedbackChoice::None, like, dislike, QString::fromUtf8("\u00a0kept\u00a0"),
         QString::fromUtf8("\u00a0kept\u00a0")},
        {FeedbackChoice::Like, QString::fromUtf8("Gef\u00e4llt mir!"), dislike, "x",
         QString::fromUtf8("I like it! (Gef\u00e4llt mir!)\rx")},
        {FeedbackChoice::Dislike, like, "Nope!", "", "I dislike it! (Nope!)\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeedbackText(c.choice, c.likeCaption, c.dislikeCaption, c.memo), c.message)
            << c.memo.toStdString();
    }
}

TEST(FeedbackTextTest, MemoLinesAreJoinedByCarriageReturnAndLineFeed) {
    const QString document =
        QString("one") + QChar::ParagraphSeparator + "two" + QChar::LineSeparator + "three";
    EXPECT_EQ(MemoLines(document), "one\r\ntwo\r\nthree");
}

}  // namespace
}  // namespace arvelon::services
