// ASCII lower-casing and the trimming of control characters and spaces.
#include "platformqt/AsciiText.h"

namespace arvelon::platformqt {

namespace {

bool IsBlank(QChar c) {
    return c.unicode() <= ' ';
}

}  // namespace

QString AsciiLower(const QString& text) {
    QString lower = text;
    for (QChar& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            // The two cases lie 32 codes apart, so 'Q' (81) becomes 'q' (113).
            c = QChar(c.unicode() + ('a' - 'A'));
        }
    }
    return lower;
}

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    // The bound is begin, not 0: for three spaces begin has already reached 3, so end stays 3 and
    // the result is empty.
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin);
}

}  // namespace arvelon::platformqt
