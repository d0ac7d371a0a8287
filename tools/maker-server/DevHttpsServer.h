// DevHttpsServer: a cpp-httplib HTTPS server with a certificate from a fresh development authority.
#pragma once

#include <httplib.h>

#include <string>
#include <vector>

#include "tools/maker-server/CertificateAuthority.h"

namespace arvelon::devserver {

// Makes an authority, writes its certificate to `caFile` for the clients to trust, and holds a
// server whose certificate that authority issued for `hosts`. Serve it with a ServerThread.
class DevHttpsServer {
  public:
    DevHttpsServer(const std::string& caFile, const std::vector<std::string>& hosts);
    DevHttpsServer(const DevHttpsServer&) = delete;
    DevHttpsServer& operator=(const DevHttpsServer&) = delete;

    httplib::SSLServer& Server() { return server_; }

  private:
    CertificateAuthority authority_;
    ServerCredentials credentials_;
    httplib::SSLServer server_;
};

}  // namespace arvelon::devserver
