// What the feedback message sends for each choice and written text.
#include <gtest/gtest.h>

#include "online/FeedbackMessage.h"

namespace arvelon::online {
namespace {

// The carriage return belongs to the phrase: a choice with nothing written still ends in it, while
// no choice sends the trimmed text alone, so blanks alone give an empty message.
TEST(FeedbackTextTest, PhraseAndOneCarriageReturnThenTheTrimmedText) {
    const QString like = "I like it!";
    const QString dislike = "I dislike it!";
    const struct {
        FeedbackChoice choice;
        QString likeCaption;
        QString dislikeCaption;
        // Trimming strips characters up to the space from both ends: \x01 and \x1f go, \x7f and
        // the no-break space stay, and the line break inside "first\r\nsecond" is kept.
        QString written;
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
        EXPECT_EQ(FeedbackText(c.choice, c.likeCaption, c.dislikeCaption, c.written), c.message)
            << c.written.toStdString();
    }
}

}  // namespace
}  // namespace arvelon::online
