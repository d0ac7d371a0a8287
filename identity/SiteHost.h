// The maker's web site host, a build setting shared by every address the program opens or posts to.
#pragma once

#include <QString>

namespace arvelon::identity {

// Host name, optionally with ":port", as configured by MAKER_SITE_HOST at build time.
QString SiteHost();

// Points every address at another host; tests use it to reach a server on loopback.
void SetSiteHostForTesting(const QString& host);

}  // namespace arvelon::identity
