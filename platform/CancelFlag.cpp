// CancelFlag: an atomic flag with an eventfd that becomes readable when it is set.
#include "platform/CancelFlag.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace arvelon::platform {

CancelFlag::CancelFlag() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (wakeFd_ < 0) {
        throw std::system_error(errno, std::generic_category(), "eventfd");
    }
}

CancelFlag::~CancelFlag() {
    ::close(wakeFd_);
}

void CancelFlag::Set() {
    set_.store(true);
    const std::uint64_t one = 1;
    // A counter that is already raised needs no more; nothing else can fail here.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

}  // namespace arvelon::platform
