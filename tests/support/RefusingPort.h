// RefusingPort: a loopback port where every connection is refused, for "server down" cases.
#pragma once

#include <QString>

#include <string_view>

namespace arvelon::test {

// Holds a TCP socket bound to 127.0.0.1 that never listens: the port stays ours, and the system
// answers every connection to it with a reset.
class RefusingPort {
  public:
    RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    ~RefusingPort();

    int Port() const { return port_; }
    // "<scheme>://127.0.0.1:<port><path>".
    QString Url(std::string_view scheme, std::string_view path) const;

  private:
    int fd_;
    int port_;
};

}  // namespace arvelon::test
