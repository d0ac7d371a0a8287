// CertificateAuthority: a throw-away authority that signs certificates for local test servers.
#pragma once

#include <string>
#include <vector>

#include "tools/maker-server/OpenSslHandles.h"

namespace arvelon::devserver {

// A server's key and its certificate, as a TLS server takes them.
struct ServerCredentials {
    KeyPtr key;
    CertificatePtr certificate;
};

// Made fresh, with a new P-256 key, for each run of a test or the development server; its
// certificates are valid from an hour ago (clock skew) for 30 days.
class CertificateAuthority {
  public:
    explicit CertificateAuthority(const std::string& name);

    // A server certificate for `hosts`, each a host name or an IP address; the first is also
    // the subject's common name.
    ServerCredentials Issue(const std::vector<std::string>& hosts) const;

    // Writes the authority's own certificate as PEM, the file a client trusts.
    void WritePem(const std::string& path) const;

  private:
    KeyPtr key_;
    CertificatePtr certificate_;
};

}  // namespace arvelon::devserver
