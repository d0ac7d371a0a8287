// IsValidEmail: one pattern, compiled once, matched against the whole text.
#include "online/EmailCheck.h"

#include <QRegularExpression>
#include <stdexcept>

namespace arvelon::online {

namespace {

// Qt matches UTF-16 in UTF mode, neither caseless nor with Unicode classes: each class holds
// exactly the ASCII characters written, so a character beyond ASCII falls outside all of them.
const QRegularExpression& Pattern() {
    static const QRegularExpression pattern = [] {
        QRegularExpression compiled(
            QStringLiteral(R"(^[a-zA-Z0-9_.+-]+@[a-zA-Z0-9-]+\.[a-zA-Z0-9-.]*[a-zA-Z0-9]+$)"));
        if (!compiled.isValid()) {
            throw std::logic_error("The e-mail pattern does not compile: " +
                                   compiled.errorString().toStdString());
        }
        // Compiled here, once, rather than on the first match.
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

}  // namespace

bool IsValidEmail(const QString& text) {
    return Pattern().match(text).hasMatch();
}

}  // namespace arvelon::online
