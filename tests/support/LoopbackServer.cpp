// The loopback test server: cpp-httplib listeners, a fresh authority, recorded requests.
#include "LoopbackServer.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>

#include "QtPath.h"
#include "TemporaryFolder.h"
#include "tools/maker-server/DevHttpsServer.h"
#include "tools/maker-server/ServerThread.h"

namespace arvelon::test {

namespace {

// Few connections at a time in tests; httplib's default pool is larger.
constexpr size_t kWorkerThreads = 4;
// A silent reply ends after this even while the server runs, so that a client which never
// gives up fails its test instead of hanging it.
constexpr auto kLongestSilence = std::chrono::seconds(10);

// Runs an HTTP and an HTTPS listener for client tests, records the requests they receive and
// answers or fails as the test has chosen. A request reaches Impl::Handle on a worker thread,
// which records it, copies the reply set for its listener and then waits, answers or breaks the
// connection. One mutex guards the replies, the recorded requests and the stopping flag, which the
// test's thread shares with the workers. On destruction that flag ends the waits before the server
// threads are stopped.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives the port in host byte order, or -1 for a descriptor that is no IPv4 socket, so that files
// and pipes match no request.
int Port(int fd, int (*query)(int, sockaddr*, socklen_t*)) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (query(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        address.sin_family != AF_INET) {
        return -1;
    }
    return ntohs(address.sin_port);
}

// httplib gives a handler no access to its connection, so find the server's socket by its two
// ports and shut it down: the client sees the connection end without an answer. httplib still
// owns and closes the socket; its attempt to answer then fails quietly.
void ShutDownConnection(const httplib::Request& request) {
    // With an error code, a folder that cannot be opened gives an empty loop in place of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        // Both ports are needed, because connections to one listener share its local port. With
        // the server on 8080 and a client on 50000, only the server's end reads (8080, 50000); a
        // client end in this same process reads (50000, 8080) and is left alone.
        if (Port(fd, ::getsockname) == request.local_port &&
            Port(fd, ::getpeername) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

RecordedRequest Record(Listener listener, const httplib::Request& request) {
    RecordedRequest recorded{listener, request.method, request.path, request.version,
                             {},       request.body};
    recorded.headers.assign(request.headers.begin(), request.headers.end());
    return recorded;
}

void Answer(const Reply& reply, httplib::Response& response) {
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
        response.set_header(name, value);
    }
    response.set_content(reply.body, reply.contentType);
}

void Configure(httplib::Server& server) {
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // One request per connection and a short read time-out, so that stopping never waits for
    // an idle connection for long.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(std::chrono::seconds(2));
}

}  // namespace

Reply Reply::Text(std::string body, int status, std::string contentType) {
    Reply reply;
    reply.status = status;
    reply.contentType = std::move(contentType);
    reply.body = std::move(body);
    return reply;
}

Reply Reply::Failing(Kind kind) {
    Reply reply;
    reply.kind = kind;
    return reply;
}

// Ignores case and returns the first match; a header sent with an empty value gives an empty
// string, a missing one nullopt.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (SameText(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

class LoopbackServer::Impl {
  public:
    // Members are built in the order they are declared, so folder_ must stay ahead of caFile_, and
    // caFile_ ahead of https_, which is given its path.
    explicit Impl(const std::vector<std::string>& certificateHosts)
        : caFile_(QtPath(folder_ / "ca.pem")), https_(caFile_.toStdString(), certificateHosts) {
        // The routes are in place before either thread starts, so no request meets a server
        // without handlers.
        Serve(http_, Listener::Http);
        Serve(https_.Server(), Listener::Https);
        httpThread_.emplace(http_, 0);
        httpsThread_.emplace(https_.Server(), 0);
    }

    // Silent handlers wait for this before the servers stop, since stopping waits for them.
    ~Impl() {
        {
            // Set under the mutex, so that a handler which has just found the flag false cannot
            // miss the wake-up before it sleeps.
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        stopped_.notify_all();
    }

    int Port(Listener listener) const {
        return listener == Listener::Http ? httpThread_->Port() : httpsThread_->Port();
    }
    const QString& CaFile() const { return caFile_; }

    // Affects requests that arrive later; a handler already waiting keeps the reply it copied.
    void SetReply(Listener listener, const Reply& reply) {
        const std::lock_guard lock(mutex_);
        replies_[static_cast<size_t>(listener)] = reply;
    }

    std::vector<RecordedRequest> Requests() const {
        const std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void Serve(httplib::Server& server, Listener listener) {
        Configure(server);
        const auto handler = [this, listener](const httplib::Request& request,
                                              httplib::Response& response) {
            Handle(listener, request, response);
        };
        // httplib sends HEAD requests to the Get handlers too; other methods, such as PUT, reach
        // no handler here and are not recorded.
        server.Get(".*", handler);
        server.Post(".*", handler);
    }

    void Handle(Listener listener, const httplib::Request& request, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        // Recorded before any wait, so a test can see a request whose reply is still held back.
        requests_.push_back(Record(listener, request));
        // A copy, because the waits below release the mutex and SetReply may replace the entry
        // meanwhile.
        const Reply reply = replies_[static_cast<size_t>(listener)];
        stopped_.wait_for(lock, reply.delay, [this] { return stopping_; });
        switch (reply.kind) {
            case Reply::Kind::Answer:
                Answer(reply, response);
                break;
            case Reply::Kind::NeverAnswer:
                // This silence comes on top of the delay: with a delay of 2 seconds it can end
                // after 12.
                stopped_.wait_for(lock, kLongestSilence, [this] { return stopping_; });
                break;
            case Reply::Kind::CloseWithoutAnswer:
                ShutDownConnection(request);
                break;
            case Reply::Kind::CloseMidReply:
                // httplib calls the provider after Handle has returned, so it must not refer to
                // the local reply or request.
                response.set_content_provider(
                    1000, reply.contentType, [](size_t, size_t, httplib::DataSink& sink) {
                        sink.write("<version>2.", 11);
                        return false;  // the rest of the announced 1000 bytes never comes
                    });
                break;
            case Reply::Kind::EndlessBody:
                // A chunked body announces no length, so the client cannot tell that it has no
                // end. It stops when the server is stopping or a write fails.
                response.set_chunked_content_provider(
                    reply.contentType, [this](size_t, httplib::DataSink& sink) {
                        static const std::string chunk(64 * 1024, 'x');
                        return !Stopping() && sink.write(chunk.data(), chunk.size());
                    });
                break;
        }
    }

    // Takes the mutex itself, so it must not be called from code that already holds it, as Handle
    // does.
    bool Stopping() {
        const std::lock_guard lock(mutex_);
        return stopping_;
    }

    TemporaryFolder folder_;
    QString caFile_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    bool stopping_ = false;
    std::array<Reply, 2> replies_;
    std::vector<RecordedRequest> requests_;
    // The servers outlive their threads, which stop first.
    httplib::Server http_;
    devserver::DevHttpsServer https_;
    // Declared after the servers so that the threads are destroyed first, and optional so that
    // they start only once the routes are set.
    std::optional<devserver::ServerThread> httpThread_;
    std::optional<devserver::ServerThread> httpsThread_;
};

LoopbackServer::LoopbackServer(std::vector<std::string> certificateHosts)
    : impl_(std::make_unique<Impl>(certificateHosts)) {}

LoopbackServer::~LoopbackServer() = default;

int LoopbackServer::HttpPort() const {
    return impl_->Port(Listener::Http);
}

int LoopbackServer::HttpsPort() const {
    return impl_->Port(Listener::Https);
}

QString LoopbackServer::HttpUrl(std::string_view path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(HttpPort()).arg(QString::fromUtf8(path));
}

QString LoopbackServer::HttpsUrl(std::string_view path) const {
    return QStringLiteral("https://127.0.0.1:%1%2").arg(HttpsPort()).arg(QString::fromUtf8(path));
}

QString LoopbackServer::CertificateAuthorityFile() const {
    return impl_->CaFile();
}

identity::Site LoopbackServer::SiteAt(int port) const {
    return {"127.0.0.1:" + QString::number(port), CertificateAuthorityFile()};
}

// The listeners change one after the other, so a request arriving in between can still get the old
// HTTPS reply.
void LoopbackServer::SetReply(const Reply& reply) {
    impl_->SetReply(Listener::Http, reply);
    impl_->SetReply(Listener::Https, reply);
}

void LoopbackServer::SetReply(Listener listener, const Reply& reply) {
    impl_->SetReply(listener, reply);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    return impl_->Requests();
}

}  // namespace arvelon::test
