// UrlRecorder: registered as the handler of its schemes for its lifetime.
#include "UrlRecorder.h"

#include <QDesktopServices>

namespace arvelon::test {

UrlRecorder::UrlRecorder(QStringList schemes) : schemes_(std::move(schemes)) {
    for (const QString& scheme : schemes_) {
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
}

UrlRecorder::~UrlRecorder() {
    for (const QString& scheme : schemes_) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

void UrlRecorder::open(const QUrl& url) {
    opened.append(url);
}

}  // namespace arvelon::test
