// Encodes form fields as an application/x-www-form-urlencoded request body.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace arvelon::online {

// Each field is "name=value": the name ends at the first "=", the value may hold more of them;
// a field without "=" is a name with an empty value. Names and values go out as UTF-8 with
// letters, digits and "*-._" unchanged, the space as "+" and every other byte as upper-case
// "%XX"; the fields are joined by "&" in list order.
QByteArray EncodeFormBody(const QStringList& fields);

}  // namespace arvelon::online
