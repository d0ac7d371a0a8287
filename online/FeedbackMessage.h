// The feedback message, its form fields and its delivery to the maker's feedback page.
#pragma once

#include <QString>
#include <QStringList>

#include "identity/Identity.h"
#include "identity/SiteHost.h"

namespace arvelon::online {

enum class FeedbackChoice { None, Like, Dislike };

// Connection and reply time-out of each delivery attempt, in milliseconds.
inline constexpr int kFeedbackTimeoutMs = 3000;

// The English phrase of a choice, followed by " (caption)" when a translation changed the
// caption, so that the maker reads the choice whatever the user's language.
QString ChoicePhrase(const QString& english, const QString& caption);

// The message: the chosen panel's phrase and one CR, then the written text (lines joined by CR LF)
// trimmed. Empty when nothing was chosen or written.
QString FeedbackText(FeedbackChoice choice, const QString& likeCaption,
                     const QString& dislikeCaption, const QString& writtenText);

// The form fields in the order the feedback page reads them; "email" only when there is one.
QStringList FeedbackFields(const identity::Identity& identity, const QString& message,
                           const QString& email);

// The page took the feedback: its answer is "OK" (case-sensitive) apart from blanks and line
// breaks around it.
bool IsFeedbackAccepted(const QString& reply);

// Posts `fields` to the site's feedback page over https, and once more over http only when the
// https attempt raised; an answer other than "OK" is final. True when the feedback was accepted.
// Never raises: any failure while the fields are posted or the answer read counts as not
// accepted. It reads nothing but its arguments, so it may run on any thread.
bool DeliverFeedback(const QStringList& fields, const identity::Site& site);

}  // namespace arvelon::online
