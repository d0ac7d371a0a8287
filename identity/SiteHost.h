// The maker's web site, shared by every address the program opens or posts to.
#pragma once

#include <QString>

namespace arvelon::identity {

struct Site {
    // Host name, optionally with ":port".
    QString Host;
    // The certificate authorities its HTTPS answers are checked against: the system's when
    // empty, else only those in this PEM file (a test server's own authority).
    QString CaBundlePath;
};

// The site configured by MAKER_SITE_HOST at build time, trusted through the system's authorities.
Site BuiltInSite();

}  // namespace arvelon::identity
