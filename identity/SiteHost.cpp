// The maker's web site host.
#include "identity/SiteHost.h"

namespace arvelon::identity {

namespace {
QString& Host() {
    static QString host = QStringLiteral(ARVELON_MAKER_SITE_HOST);
    return host;
}
}  // namespace

QString SiteHost() {
    return Host();
}

void SetSiteHostForTesting(const QString& host) {
    Host() = host;
}

}  // namespace arvelon::identity
