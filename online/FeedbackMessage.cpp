// The feedback message and its delivery: phrases, trimming, fields, https then http.
#include "online/FeedbackMessage.h"

#include <exception>

#include "identity/Identity.h"
#include "identity/SiteHost.h"
#include "online/PostForm.h"

namespace arvelon::online {

namespace {

const QString kLikePhrase = QStringLiteral("I like it!");
const QString kDislikePhrase = QStringLiteral("I dislike it!");

bool IsBlank(QChar c) {
    return c.unicode() <= ' ';
}

// Only a raised https attempt falls back to http; an answer, whatever it says, is final.
QString Post(const QStringList& fields, const QString& endpoint) {
    try {
        return PostForm("https://" + endpoint, fields, kFeedbackTimeoutMs);
    } catch (const std::exception&) {
        return PostForm("http://" + endpoint, fields, kFeedbackTimeoutMs);
    }
}

}  // namespace

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

QString MemoLines(const QString& documentText) {
    QString lines = documentText;
    lines.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    lines.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return lines;
}

QString ChoicePhrase(const QString& english, const QString& caption) {
    return caption == english ? english : english + " (" + caption + ")";
}

QString FeedbackText(FeedbackChoice choice, const QString& likeCaption,
                     const QString& dislikeCaption, const QString& memoText) {
    QString message;
    if (choice == FeedbackChoice::Like) {
        message = ChoicePhrase(kLikePhrase, likeCaption) + '\r';
    } else if (choice == FeedbackChoice::Dislike) {
        message = ChoicePhrase(kDislikePhrase, dislikeCaption) + '\r';
    }
    return message + TrimBlanks(memoText);
}

QStringList FeedbackFields(const QString& message, const QString& email) {
    QStringList fields{"cmd=feedback", "appname=" + identity::AppTitle,
                       "version=" + identity::AppVersion, "feedback=" + message};
    if (!email.isEmpty()) {
        fields.append("email=" + email);
    }
    return fields;
}

QString FeedbackEndpoint() {
    return identity::SiteHost() + "/php/feedback.php";
}

bool IsFeedbackAccepted(const QString& reply) {
    return TrimBlanks(reply) == QLatin1String("OK");
}

bool DeliverFeedback(const QStringList& fields, const QString& endpoint) {
    try {
        return IsFeedbackAccepted(Post(fields, endpoint));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace arvelon::online
