// Splits the update server's reply into its lines.
#pragma once

#include <QString>
#include <QStringList>

namespace arvelon::online {

// Lines ended by CR LF, LF or CR; a break at the very end starts no further line, so the empty
// text has no line at all.
QStringList SplitReplyLines(const QString& text);

}  // namespace arvelon::online
