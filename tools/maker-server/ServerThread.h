// ServerThread: serves one cpp-httplib server on 127.0.0.1 from a thread of its own.
#pragma once

#include <httplib.h>

#include <atomic>
#include <thread>

namespace arvelon::devserver {

// Binds at construction, so the port is known and connections are accepted once the object
// exists; the destructor stops the server and waits for the thread, and through it for every
// connection still being served. The server must outlive this object.
class ServerThread {
  public:
    // `port` 0 takes a free port. Raises std::runtime_error when the port cannot be bound.
    ServerThread(httplib::Server& server, int port);
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;
    ~ServerThread();

    int Port() const { return port_; }

  private:
    httplib::Server& server_;
    int port_;
    std::atomic<bool> finished_{false};
    std::thread thread_;
};

}  // namespace arvelon::devserver
