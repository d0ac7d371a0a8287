// The feedback message and its delivery: phrases, fields, https then http.
#include "online/FeedbackMessage.h"

#include <exception>

#include "online/PostForm.h"
#include "platformqt/AsciiText.h"

namespace arvelon::online {

namespace {

const QString kLikePhrase = QStringLiteral("I like it!");
const QString kDislikePhrase = QStringLiteral("I dislike it!");

}  // namespace

QString ChoicePhrase(const QString& english, const QString& caption) {
    return caption == english ? english : english + " (" + caption + ")";
}

QString FeedbackText(FeedbackChoice choice, const QString& likeCaption,
                     const QString& dislikeCaption, const QString& writtenText) {
    QString message;
    if (choice == FeedbackChoice::Like) {
        message = ChoicePhrase(kLikePhrase, likeCaption) + '\r';
    } else if (choice == FeedbackChoice::Dislike) {
        message = ChoicePhrase(kDislikePhrase, dislikeCaption) + '\r';
    }
    return message + platformqt::TrimBlanks(writtenText);
}

QStringList FeedbackFields(const identity::Identity& identity, const QString& message,
                           const QString& email) {
    QStringList fields{"cmd=feedback", "appname=" + identity.AppTitle,
                       "version=" + identity.AppVersion, "feedback=" + message};
    if (!email.isEmpty()) {
        fields.append("email=" + email);
    }
    return fields;
}

bool IsFeedbackAccepted(const QString& reply) {
    return platformqt::TrimBlanks(reply) == QLatin1String("OK");
}

bool DeliverFeedback(const QStringList& fields, const identity::Site& site) {
    try {
        return IsFeedbackAccepted(PostSecureThenPlain(site.Host + "/php/feedback.php", fields,
                                                      kFeedbackTimeoutMs, site.CaBundlePath,
                                                      [](const std::exception&) {}));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace arvelon::online
