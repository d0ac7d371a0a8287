// One easy handle per transfer, with curl's error buffer turned into raised failures.
#include "online/CurlTransfer.h"

#include <mutex>

#include "online/PostForm.h"

namespace arvelon::online {

namespace {

// curl_global_init is not thread-safe and must run before any handle exists. The process never
// calls curl_global_cleanup: a thread may still be posting while the program ends.
void InitialiseCurlOnce() {
    static std::once_flag once;
    static CURLcode result = CURLE_OK;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (result != CURLE_OK) {
        throw PostFormError(curl_easy_strerror(result));
    }
}

CURL* NewHandle() {
    InitialiseCurlOnce();
    CURL* handle = curl_easy_init();
    if (handle == nullptr) {
        throw PostFormError("Could not create an HTTP client");
    }
    return handle;
}

}  // namespace

CurlTransfer::CurlTransfer() : handle_(NewHandle()) {
    Set(CURLOPT_ERRORBUFFER, errorText_.data());
}

void CurlTransfer::Perform() {
    Check(curl_easy_perform(handle_.get()));
}

long CurlTransfer::Status() const {
    long status = 0;
    Check(curl_easy_getinfo(handle_.get(), CURLINFO_RESPONSE_CODE, &status));
    return status;
}

QByteArray CurlTransfer::ContentType() const {
    const char* type = nullptr;
    Check(curl_easy_getinfo(handle_.get(), CURLINFO_CONTENT_TYPE, &type));
    return QByteArray(type);
}

void CurlTransfer::Check(CURLcode code) const {
    if (code != CURLE_OK) {
        throw PostFormError(errorText_[0] != '\0' ? errorText_.data() : curl_easy_strerror(code));
    }
}

}  // namespace arvelon::online
