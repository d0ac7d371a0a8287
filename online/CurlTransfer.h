// CurlTransfer: one libcurl easy handle with its error text, failures raised as PostFormError.
#pragma once

#include <QByteArray>

#include <array>

#include "online/CurlHandles.h"

namespace arvelon::online {

// Owns one easy handle for one transfer. Every option, the transfer and every query raise
// PostFormError with curl's detailed error text when there is one, else its text for the code.
class CurlTransfer {
  public:
    CurlTransfer();
    // curl keeps a pointer to the error buffer inside this object.
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    // `value` must have the type curl expects for `option` (long, pointer, curl_off_t).
    template <typename Value>
    void Set(CURLoption option, Value value) {
        Check(curl_easy_setopt(handle_.get(), option, value));
    }

    void Perform();
    long Status() const;
    // The reply's Content-Type, empty when it has none.
    QByteArray ContentType() const;

  private:
    void Check(CURLcode code) const;

    CurlEasy handle_;
    std::array<char, CURL_ERROR_SIZE> errorText_{};
};

}  // namespace arvelon::online
