// FileMetadata: owner first (a change of owner clears permission bits), then the mode, then the
// extended attributes (an ACL sets the group bits to its mask).
#include "platform/FileMetadata.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvelon::platform {

namespace {

// The names of the file's extended attributes, sorted; nullopt where they cannot be read.
std::optional<std::vector<std::string>> AttributeNames(int fd) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            return errno == ENOTSUP ? std::optional(std::vector<std::string>{}) : std::nullopt;
        }
        std::string list(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got < 0 && errno == ERANGE) {
            continue;  // an attribute was added meanwhile
        }
        if (got < 0) {
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (std::size_t start = 0; start < static_cast<std::size_t>(got);) {
            const std::size_t end = list.find('\0', start);
            names.push_back(list.substr(start, end - start));
            start = end + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
}

std::optional<std::string> AttributeValue(int fd, const std::string& name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) {
            return std::nullopt;
        }
        std::string value(static_cast<std::size_t>(size), '\0');
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE) {
            return std::nullopt;
        }
    }
}

// File capabilities are privileges like setuid, which a write of new bytes drops.
constexpr std::string_view kCapabilities = "security.capability";

bool CarryAttributes(int from, int to) {
    const auto names = AttributeNames(from);
    if (!names || std::find(names->begin(), names->end(), kCapabilities) != names->end()) {
        return false;
    }
    for (const std::string& name : *names) {
        const auto value = AttributeValue(from, name);
        if (!value || ::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
            return false;
        }
    }
    return AttributeNames(to) == names;
}

bool CarryOwner(const struct stat& info, int to) {
    struct stat own {};
    if (::fstat(to, &own) != 0) {
        return false;
    }
    return (own.st_uid == info.st_uid && own.st_gid == info.st_gid) ||
           ::fchown(to, info.st_uid, info.st_gid) == 0;
}

}  // namespace

bool CarryMetadata(int from, const struct stat& info, int to) {
    return (info.st_mode & (S_ISUID | S_ISGID)) == 0 && CarryOwner(info, to) &&
           ::fchmod(to, info.st_mode & 07777) == 0 && CarryAttributes(from, to);
}

}  // namespace arvelon::platform
