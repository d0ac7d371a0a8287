// The feedback message and its delivery: phrases, fields, https then http.
#include "online/FeedbackMessage.h"

#include <exception>

#include "online/PostForm.h"
#include "online/WireFormat.h"
#include "platformqt/AsciiText.h"

namespace arvelon::online {

// Composes the feedback text and its form fields, posts them and judges the reply. FeedbackText
// makes the message that FeedbackFields packs with the identity, and DeliverFeedback sends the
// finished list. A caption that differs from the English phrase is added in brackets, so "Good"
// shown as "Gut" becomes "Good (Gut)".
QString ChoicePhrase(const QString& english, const QString& caption) {
    return caption == english ? english : english + " (" + caption + ")";
}

QString FeedbackText(FeedbackChoice choice, const QString& likeCaption,
                     const QString& dislikeCaption, const QString& writtenText) {
    QString message;
    if (choice == FeedbackChoice::Like) {
        message = ChoicePhrase(wire::kLikePhrase, likeCaption) + '\r';
    } else if (choice == FeedbackChoice::Dislike) {
        message = ChoicePhrase(wire::kDislikePhrase, dislikeCaption) + '\r';
    }
    // With neither choice made, the message is just the trimmed text.
    return message + platformqt::TrimBlanks(writtenText);
}

QStringList FeedbackFields(const identity::Identity& identity, const QString& message,
                           const QString& email) {
    QStringList fields{wire::kFeedbackCommand, wire::kAppNameField + identity.AppTitle,
                       wire::kVersionField + identity.AppVersion, wire::kFeedbackField + message};
    // Without an address the field is left out altogether, not sent empty.
    if (!email.isEmpty()) {
        fields.append(wire::kEmailField + email);
    }
    return fields;
}

bool IsFeedbackAccepted(const QString& reply) {
    return platformqt::TrimBlanks(reply) == QLatin1String(wire::kFeedbackAccepted);
}

bool DeliverFeedback(const QStringList& fields, const identity::Site& site) {
    try {
        // The callback ignores the exception it is given. False therefore covers both a reply
        // other than the accepted one and a std::exception caught here.
        return IsFeedbackAccepted(PostSecureThenPlain(site.Host + wire::kFeedbackPage, fields,
                                                      kFeedbackTimeoutMs, site.CaBundlePath,
                                                      [](const std::exception&) {}));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace arvelon::online
