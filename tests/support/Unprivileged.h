// Unprivileged: a test process that gives up root, so that permissions refuse it as they refuse
// a user.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <unistd.h>

namespace arvelon::test {

// The user and group "nobody".
inline constexpr uid_t kNobody = 65534;

// For good, in this process: drops root's groups and becomes "nobody". True when done, and for a
// process that is not root, which has nothing to give up.
inline bool GiveUpRoot() {
    return ::geteuid() != 0 ||
           (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0);
}

}  // namespace arvelon::test
