// A bound, never listening loopback socket.
#include "RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace arvelon::test {

namespace {

[[noreturn]] void ThrowSystemError(const char* step) {
    throw std::system_error(errno, std::generic_category(), step);
}

int BoundSocket() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ThrowSystemError("socket");
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // sin_port is still zero here, which asks the kernel for a free port; PortOf finds out which
    // one it chose.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        ThrowSystemError("bind");
    }
    return fd;
}

int PortOf(int fd) {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ThrowSystemError("getsockname");
    }
    return ntohs(address.sin_port);
}

}  // namespace

RefusingPort::RefusingPort() : fd_(BoundSocket()) {
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here.
    try {
        port_ = PortOf(fd_);
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}

QString RefusingPort::Url(std::string_view scheme, std::string_view path) const {
    return QString::fromUtf8(scheme) + QStringLiteral("://127.0.0.1:") + QString::number(port_) +
           QString::fromUtf8(path);
}

}  // namespace arvelon::test
