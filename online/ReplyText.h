// Turns a reply body into text with the charset its Content-Type names.
#pragma once

#include <QByteArray>
#include <QString>

namespace arvelon::online {

// The body decoded with the "charset" parameter of `contentType` (quoted or not, any case);
// UTF-8 when there is none or Qt does not know it.
QString ReplyText(const QByteArray& body, const QByteArray& contentType);

}  // namespace arvelon::online
