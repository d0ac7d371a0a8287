// LoopbackServer: HTTP and HTTPS listeners on 127.0.0.1 that record requests and answer as told.
#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "identity/SiteHost.h"

namespace arvelon::test {

enum class Listener { Http, Https };

struct RecordedRequest {
    Listener listener = Listener::Http;
    std::string method;
    std::string path;
    std::string version;  // "HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;  // as received, not decoded

    // The value of the header `name` (any case), nullopt when the request has none.
    std::optional<std::string> Header(std::string_view name) const;
};

struct Reply {
    enum class Kind {
        Answer,
        NeverAnswer,         // reads the request, then stays silent until the server stops
                             // (at most 10 s, then answers 200 with an empty body)
        CloseWithoutAnswer,  // reads the request and ends the connection without a byte
        CloseMidReply,       // announces the body's length, sends part of it and hangs up
        EndlessBody,         // sends body data without end until the client goes away
    };
    Kind kind = Kind::Answer;
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;  // further headers, e.g. Location
    // How long an answer is held back after the request has arrived (cut short when the server
    // stops), for a client that must stay responsive while it waits.
    std::chrono::milliseconds delay{0};

    // An answer with `body`.
    static Reply Text(std::string body, int status = 200,
                      std::string contentType = "text/plain; charset=utf-8");
    // NeverAnswer or CloseWithoutAnswer.
    static Reply Failing(Kind kind);
};

// Both listeners take ephemeral ports; each has its own reply setting (default: 200
// with an empty body). A fresh certificate authority signs the HTTPS certificate; posts trust it
// when they are given CertificateAuthorityFile(), as a site from SiteAt() does.
class LoopbackServer {
  public:
    // `certificateHosts`: the names in the HTTPS certificate; name another host to make a
    // certificate that the URLs below do not match.
    explicit LoopbackServer(std::vector<std::string> certificateHosts = {"127.0.0.1", "localhost"});
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    ~LoopbackServer();

    int HttpPort() const;
    int HttpsPort() const;
    // "http://127.0.0.1:<port><path>" and "https://127.0.0.1:<port><path>".
    QString HttpUrl(std::string_view path) const;
    QString HttpsUrl(std::string_view path) const;
    // The PEM file of the authority that issued the HTTPS certificate.
    QString CertificateAuthorityFile() const;
    // The maker's site at 127.0.0.1:<port>, trusting this server's authority.
    identity::Site SiteAt(int port) const;

    void SetReply(const Reply& reply);  // on both listeners
    void SetReply(Listener listener, const Reply& reply);

    // Every request received so far, in order of arrival.
    std::vector<RecordedRequest> Requests() const;

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace arvelon::test
