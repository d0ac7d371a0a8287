// The error raised when an operating-system call fails, carrying its errno code.
#pragma once

#include <stdexcept>

namespace arvelon::platform {

// Its message is "System Error.  Code: <code>.\r\n<system message>", or
// "A call to an OS function failed" when the code is 0.
class OsError : public std::runtime_error {
  public:
    explicit OsError(int code);

    int Code() const { return code_; }

  private:
    int code_;
};

}  // namespace arvelon::platform
