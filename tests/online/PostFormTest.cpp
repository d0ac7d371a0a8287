// PostForm against real HTTP and HTTPS listeners on loopback.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "QtPath.h"
#include "RefusingPort.h"
#include "TemporaryFolder.h"
#include "online/PostForm.h"
#include "tools/maker-server/CertificateAuthority.h"

namespace arvelon::online {
namespace {

using namespace std::chrono_literals;
using test::Listener;
using test::LoopbackServer;
using test::RecordedRequest;
using test::RefusingPort;
using test::Reply;
using ::testing::HasSubstr;

// Generous for answers on loopback, also under the sanitizers.
constexpr int kTimeoutMs = 5000;
// For the cases that wait for a time-out.
constexpr int kShortTimeoutMs = 500;

// "HTTPS" reaches the TLS listener (curl reads schemes in any case) but takes the plain path.
constexpr const char* kSchemes[] = {"https", "http", "HTTPS"};

// The comparison is exact, so "HTTPS" goes to the TLS listener together with "https".
Listener ListenerFor(std::string_view scheme) {
    return scheme == "http" ? Listener::Http : Listener::Https;
}

// The scheme enters the URL as it is spelt, because PostForm picks its path by that spelling;
// lowering it here would turn the "HTTPS" rows into repeats of "https".
QString UrlFor(const LoopbackServer& server, std::string_view scheme,
               std::string_view path = "/php/check2.php") {
    const int port = ListenerFor(scheme) == Listener::Http ? server.HttpPort() : server.HttpsPort();
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(QString::fromUtf8(scheme))
        .arg(port)
        .arg(QString::fromUtf8(path));
}

// The message of the failure that PostForm raises; a test failure when it raises none.
std::string FailureOf(const QString& url, int timeoutMs, const QString& caBundlePath) {
    // Only PostFormError is caught. An exception of another type leaves this function and fails
    // the test by itself.
    try {
        PostForm(url, {"cmd=check"}, timeoutMs, caBundlePath);
    } catch (const PostFormError& error) {
        // The text is copied into the returned string before the exception object is destroyed.
        return error.what();
    }
    // ADD_FAILURE records the failure and carries on, so a value must still be returned.
    ADD_FAILURE() << "no failure raised";
    return {};
}

// Each field is split at its first equals sign, and both halves are encoded. In "os=a=b=c" the
// name is os and the value a=b=c, which gives os=a%3Db%3Dc. A space becomes a plus sign; letters,
// digits and *-._ stay; everything else becomes its UTF-8 bytes as upper-case hexadecimal, so e
// acute is %C3%A9.
TEST(PostFormTest, SendsTheFormBodyByteForByteOnEveryPath) {
    const struct {
        const char* name;
        QStringList fields;
        std::string body;
    } cases[] = {
        {"plain field", {"cmd=check"}, "cmd=check"},
        {"fields in order", {"b=2", "a=1", "c=3"}, "b=2&a=1&c=3"},
        {"space", {"appname=Quindel - Arvelon Tally"}, "appname=Quindel+-+Arvelon+Tally"},
        {"ampersand", {"feedback=salt & pepper"}, "feedback=salt+%26+pepper"},
        {"equals in the value", {"os=a=b=c"}, "os=a%3Db%3Dc"},
        {"plus", {"version=1+1"}, "version=1%2B1"},
        {"e acute", {"feedback=caf\u00e9"}, "feedback=caf%C3%A9"},
        {"unchanged characters", {"x=*-._AZaz09"}, "x=*-._AZaz09"},
        {"other ASCII", {"x=~/!'()%\r\n"}, "x=%7E%2F%21%27%28%29%25%0D%0A"},
        {"outside the BMP", {"x=\U0001F600"}, "x=%F0%9F%98%80"},
        {"encoded name", {"a b&c=1"}, "a+b%26c=1"},
        {"empty value", {"guid="}, "guid="},
        {"no equals sign", {"flag"}, "flag="},
        {"no fields", {}, ""},
    };
    LoopbackServer server;
    for (const char* scheme : kSchemes) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(scheme) + ": " + row.name);
            PostForm(UrlFor(server, scheme), row.fields, kTimeoutMs,
                     server.CertificateAuthorityFile());
            // Taking the last element of an empty list is undefined, so a request that never
            // arrived has to end the test here.
            ASSERT_FALSE(server.Requests().empty());
            EXPECT_EQ(server.Requests().back().body, row.body);
        }
    }
}

TEST(PostFormTest, SetsTheHeadersOfEachPath) {
    const struct {
        const char* scheme;
        std::string contentType;
        // No value means that the header must be absent, not that it goes unchecked.
        std::optional<std::string> connection;
    } cases[] = {
        {"https", "application/x-www-form-urlencoded; charset=utf-8", "close"},
        {"http", "application/x-www-form-urlencoded", std::nullopt},
        {"HTTPS", "application/x-www-form-urlencoded", std::nullopt},
    };
    LoopbackServer server;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.scheme);
        PostForm(UrlFor(server, row.scheme), {"cmd=check"}, kTimeoutMs,
                 server.CertificateAuthorityFile());
        // The server keeps the requests of earlier rows, so the last one belongs to this row.
        const RecordedRequest request = server.Requests().back();
        EXPECT_EQ(request.listener, ListenerFor(row.scheme));
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/php/check2.php");
        EXPECT_EQ(request.version, "HTTP/1.1");
        EXPECT_EQ(request.Header("Content-Type"), row.contentType);
        EXPECT_EQ(request.Header("Connection"), row.connection);
    }
}

// The secure path returns every body; the plain path raises with the status line for 4xx and
// 5xx. Neither follows a redirect: a 302 is a reply like any other.
TEST(PostFormTest, ReturnsTheBodyOrRaisesTheStatusLineByPath) {
    const struct {
        const char* scheme;
        int status;
        // The expected message is the status line without its line end. The rows for 399 and 400
        // pin the border at which the plain path starts to raise.
        std::optional<std::string> error;
    } cases[] = {
        {"https", 200, std::nullopt},
        {"https", 302, std::nullopt},
        {"https", 404, std::nullopt},
        {"https", 500, std::nullopt},
        {"http", 200, std::nullopt},
        {"http", 302, std::nullopt},
        {"http", 399, std::nullopt},
        {"http", 400, "HTTP/1.1 400 Bad Request"},
        {"http", 404, "HTTP/1.1 404 Not Found"},
        {"http", 500, "HTTP/1.1 500 Internal Server Error"},
        {"http", 503, "HTTP/1.1 503 Service Unavailable"},
        {"HTTPS", 302, std::nullopt},
        {"HTTPS", 500, "HTTP/1.1 500 Internal Server Error"},
    };
    LoopbackServer server;
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.scheme) + " " + std::to_string(row.status));
        Reply reply = Reply::Text("reply to " + std::to_string(row.status), row.status);
        // Every reply carries a Location, so a client that followed redirects would send a second
        // request, which the count at the end of the row would show.
        reply.headers = {{"Location", "/elsewhere"}};
        server.SetReply(reply);
        // The list grows over the rows, so each row measures against its own starting count.
        const size_t requestsBefore = server.Requests().size();
        if (row.error) {
            EXPECT_EQ(FailureOf(UrlFor(server, row.scheme), kTimeoutMs,
                                server.CertificateAuthorityFile()),
                      *row.error);
        } else {
            EXPECT_EQ(PostForm(UrlFor(server, row.scheme), {"cmd=check"}, kTimeoutMs,
                               server.CertificateAuthorityFile()),
                      QString::fromStdString(reply.body));
        }
        EXPECT_EQ(server.Requests().size(), requestsBefore + 1);
    }
}

// The same e acute arrives as the single byte E9 in Latin-1 and as C3 A9 in UTF-8, so a wrong
// choice of charset changes the text. A missing or unknown charset falls back to UTF-8, and line
// ends come through unchanged.
TEST(PostFormTest, DecodesTheReplyWithItsCharset) {
    const struct {
        const char* name;
        std::string contentType;
        std::string body;
        QString text;
    } cases[] = {
        {"Latin-1", "text/plain; charset=ISO-8859-1", "caf\xE9 \xA3",
         QStringLiteral("caf\u00e9 \u00a3")},
        {"quoted, any case", "text/plain; CHARSET=\"iso-8859-1\"", "caf\xE9",
         QStringLiteral("caf\u00e9")},
        {"after another parameter", "text/plain; format=flowed; charset=ISO-8859-1", "caf\xE9",
         QStringLiteral("caf\u00e9")},
        {"UTF-8 named", "text/plain; charset=utf-8", "caf\xC3\xA9", QStringLiteral("caf\u00e9")},
        {"no charset", "text/plain", "caf\xC3\xA9", QStringLiteral("caf\u00e9")},
        {"unknown charset", "text/plain; charset=x-unheard-of", "caf\xC3\xA9",
         QStringLiteral("caf\u00e9")},
        {"multi-line reply", "text/html", "<version>2.3</version>\r\n<url>u</url>\r\n",
         QStringLiteral("<version>2.3</version>\r\n<url>u</url>\r\n")},
    };
    LoopbackServer server;
    // The two schemes cover both paths of PostForm, which must decode alike.
    for (const char* scheme : {"https", "http"}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(scheme) + ": " + row.name);
            server.SetReply(Reply::Text(row.body, 200, row.contentType));
            EXPECT_EQ(
                PostForm(UrlFor(server, scheme), {}, kTimeoutMs, server.CertificateAuthorityFile()),
                row.text);
        }
    }
}

// Every failure raises PostFormError with curl's message, in bounded time.
TEST(PostFormTest, RaisesWhenTheServerFailsToAnswer) {
    const struct {
        const char* name;
        std::optional<Reply::Kind> behaviour;  // nullopt: nothing listens
        // Only the silent server has a lower bound: its failure must come after the full 500 ms,
        // so giving up early does not pass as a time-out. The other failures may come at once.
        std::chrono::milliseconds atLeast;
        const char* message;  // part of curl's own message
    } cases[] = {
        {"accepts and never answers", Reply::Kind::NeverAnswer, kShortTimeoutMs * 1ms, "timed out"},
        {"closes without answering", Reply::Kind::CloseWithoutAnswer, 0ms, "Empty reply"},
        {"hangs up in the middle of the reply", Reply::Kind::CloseMidReply, 0ms, "bytes remaining"},
        {"sends a body without end", Reply::Kind::EndlessBody, 0ms, "longer than 1 MiB"},
        {"refuses the connection", std::nullopt, 0ms, "Couldn't connect"},
    };
    // PostForm.h: the call ends within twice the time-out; the rest is slack for slow machines.
    constexpr auto kAtMost = 2 * kShortTimeoutMs * 1ms + 1500ms;
    LoopbackServer server;
    // This port stands apart from the server, whose own ports always listen.
    const RefusingPort refusing;
    for (const char* scheme : {"https", "http"}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(scheme) + ": " + row.name);
            if (row.behaviour) {
                server.SetReply(Reply::Failing(*row.behaviour));
            }
            const QString url =
                row.behaviour ? UrlFor(server, scheme) : refusing.Url(scheme, "/php/check2.php");
            // The steady clock is not moved by changes to the system time, which could otherwise
            // break either bound.
            const auto start = std::chrono::steady_clock::now();
            EXPECT_THAT(FailureOf(url, kShortTimeoutMs, server.CertificateAuthorityFile()),
                        HasSubstr(row.message));
            const auto elapsed = std::chrono::steady_clock::now() - start;
            EXPECT_GE(elapsed, row.atLeast);
            // The ceiling comes to 2 * 500 + 1500 = 2500 ms. It also holds for the endless body,
            // which is cut off by its size and not by the clock.
            EXPECT_LE(elapsed, kAtMost);
        }
    }
}

// The empty request list shows that the connection ended in the handshake, before any form data
// was sent. The server passed in must therefore be a new one, as an earlier request would stay in
// its list.
void ExpectCertificateRefused(const LoopbackServer& server, const QString& caBundlePath,
                              const char* reason) {
    EXPECT_THAT(FailureOf(server.HttpsUrl("/php/check2.php"), kTimeoutMs, caBundlePath),
                HasSubstr(reason));
    EXPECT_TRUE(server.Requests().empty());
}

TEST(PostFormTest, RefusesACertificateForAnotherHost) {
    // The certificate names only this host, while its own authority is passed as the bundle, so
    // the name is the one thing that can be refused.
    const LoopbackServer server({"www.quindel.example"});
    ExpectCertificateRefused(server, server.CertificateAuthorityFile(), "subject name");
}

TEST(PostFormTest, RefusesACertificateFromAnUntrustedAuthority) {
    const LoopbackServer server;
    const test::TemporaryFolder folder;
    const QString otherAuthority = test::QtPath(folder / "other-ca.pem");
    // The bundle is a well-formed authority that did not sign the server's certificate, so the
    // refusal concerns the signature chain and not an unreadable file.
    devserver::CertificateAuthority("Another CA").WritePem(otherAuthority.toStdString());
    ExpectCertificateRefused(server, otherAuthority, "certificate problem");
}

// Calls from several threads at once share nothing: each request arrives whole.
TEST(PostFormTest, PostsFromSeveralThreadsAtOnce) {
    constexpr int kCalls = 8;
    LoopbackServer server;
    server.SetReply(Reply::Text("OK"));
    std::vector<std::future<QString>> replies;
    for (int call = 0; call < kCalls; ++call) {
        // Even calls go to https and odd ones to http, four of each, so both paths run side by
        // side.
        const QString url = UrlFor(server, call % 2 == 0 ? "https" : "http");
        // Without launch::async the library may put a call off until get() and run them one after
        // another. The URL and the number are captured by value because they end with the loop
        // step or change in it. The server may be a reference: it is declared before the futures,
        // whose destructors wait for their threads, so it outlives every call.
        replies.push_back(std::async(std::launch::async, [url, call, &server] {
            return PostForm(url, {QStringLiteral("call=%1").arg(call)}, kTimeoutMs,
                            server.CertificateAuthorityFile());
        }));
    }
    for (auto& reply : replies) {
        // get() also rethrows what PostForm raised on its thread, and after this loop every call
        // has ended, so the list of requests is complete.
        EXPECT_EQ(reply.get(), QStringLiteral("OK"));
    }
    std::vector<std::string> bodies;
    for (const RecordedRequest& request : server.Requests()) {
        bodies.push_back(request.body);
    }
    // The requests arrive in no fixed order, so they are sorted before the comparison.
    std::sort(bodies.begin(), bodies.end());
    std::vector<std::string> expected;
    // Counting up gives sorted texts only while the numbers have one digit: "call=10" sorts before
    // "call=2", so more than ten calls would need this list sorted as well.
    for (int call = 0; call < kCalls; ++call) {
        expected.push_back("call=" + std::to_string(call));
    }
    // Comparing whole lists catches a lost, doubled or mixed-up body alike.
    EXPECT_EQ(bodies, expected);
}

}  // namespace
}  // namespace arvelon::online
