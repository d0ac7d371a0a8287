// An HTTPS server ready to serve, its authority's certificate written out for the clients.
#include "tools/maker-server/DevHttpsServer.h"

#include <stdexcept>

namespace arvelon::devserver {

DevHttpsServer::DevHttpsServer(const std::string& caFile, const std::vector<std::string>& hosts)
    : authority_("Arvelon development CA"),
      credentials_(authority_.Issue(hosts)),
      server_(credentials_.certificate.get(), credentials_.key.get()) {
    if (!server_.is_valid()) {
        throw std::runtime_error("The HTTPS server does not accept its certificate");
    }
    authority_.WritePem(caFile);
}

}  // namespace arvelon::devserver
