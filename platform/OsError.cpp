// Builds the message of an operating-system error from its code.
#include "platform/OsError.h"

#include <string>
#include <system_error>

namespace arvelon::platform {
namespace {

std::string MessageFor(int code) {
    if (code == 0) {
        return "A call to an OS function failed";
    }
    return "System Error.  Code: " + std::to_string(code) + ".\r\n" +
           std::generic_category().message(code);
}

}  // namespace

OsError::OsError(int code) : std::runtime_error(MessageFor(code)), code_(code) {}

}  // namespace arvelon::platform
