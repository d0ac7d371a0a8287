// PostForm: the program's one way to talk to its maker's server, a POST of a web form.
//
// Why libcurl rather than QNetworkAccessManager: the posts run on worker threads that have no
// event loop and wait for the answer (the update check, the feedback), which libcurl's easy
// interface does plainly; and the two paths need settings per request (certificate checks on the
// https path, no redirects, timeouts, a test authority) that libcurl takes directly.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <stdexcept>

namespace arvelon::online {

// A failed post: no connection, a time-out, a TLS failure or, on the plain path, an error
// status. what() is the HTTP client's own message (for an error status, the status line), UTF-8.
class PostFormError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Posts `fields` ("name=value" each, see EncodeFormBody) to `url` and returns the reply body,
// decoded with the charset its Content-Type names (UTF-8 when none). Every call has its own
// client, so any thread may call it; it blocks until the reply or a time-out.
//
// A url that begins with "https://" (case-sensitive) takes the secure path: "Connection: close",
// the form type with "; charset=utf-8", certificate and host name verified, and the body is
// returned whatever the status. Every other url takes the plain path: the bare form type, and a
// 4xx or 5xx status raises with the status line. Neither path follows redirects.
//
// `caBundlePath` empty: the system's certificate authorities and curl's proxy defaults.
// Otherwise only the authorities in that PEM file are trusted, and 127.0.0.1 and localhost are
// reached directly whatever proxy the environment names, for a server on loopback.
//
// `timeoutMs` bounds the connection, TLS handshake included. libcurl has no per-read time-out
// for HTTP (its low-speed limit counts whole seconds over a moving average, so a silent server
// could hold a call for several seconds), so the whole transfer is limited to twice
// `timeoutMs`: the connection may take its full `timeoutMs` and still leave at least that long
// for the reply, and a server that accepts and never answers ends the call within 2 x timeoutMs.
QString PostForm(const QString& url, const QStringList& fields, int timeoutMs,
                 const QString& caBundlePath);

// Posts to "https://" + `endpoint`, and only when that raises, to "http://" + `endpoint`: an
// answer on the secure path, whatever it says, is final. `secureFailed` hears the secure
// attempt's error before the plain one starts. Raises what the plain attempt raises.
QString PostSecureThenPlain(const QString& endpoint, const QStringList& fields, int timeoutMs,
                            const QString& caBundlePath,
                            const std::function<void(const std::exception&)>& secureFailed);

}  // namespace arvelon::online
