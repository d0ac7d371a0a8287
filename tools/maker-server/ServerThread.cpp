// A cpp-httplib server on loopback, started and stopped with the object.
#include "tools/maker-server/ServerThread.h"

#include <csignal>
#include <stdexcept>
#include <string>

namespace arvelon::devserver {

namespace {

constexpr char kLoopback[] = "127.0.0.1";

int Bind(httplib::Server& server, int port) {
    const int bound = port == 0 ? server.bind_to_any_port(kLoopback)
                                : (server.bind_to_port(kLoopback, port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("Cannot listen on " + std::string(kLoopback) + ":" +
                                 std::to_string(port));
    }
    return bound;
}

}  // namespace

ServerThread::ServerThread(httplib::Server& server, int port)
    : server_(server), port_(Bind(server, port)) {
    // OpenSSL writes to its socket with plain write(): a client that hangs up while the server
    // answers would otherwise end the whole process with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    thread_ = std::thread([this] {
        server_.listen_after_bind();
        finished_ = true;
    });
    // Server::stop() does nothing before the accept loop runs; wait for it, so the destructor
    // always stops it.
    while (!server_.is_running() && !finished_) {
        std::this_thread::yield();
    }
}

ServerThread::~ServerThread() {
    server_.stop();
    thread_.join();
}

}  // namespace arvelon::devserver
