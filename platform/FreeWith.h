// FreeWith: the deleter that hands an object back to the C library function that frees it.
#pragma once

namespace arvelon::platform {

// For std::unique_ptr<T, FreeWith<Free>>: frees the held object with `Free`, e.g.
// FreeWith<curl_easy_cleanup> or FreeWith<X509_free>.
template <auto Free>
struct FreeWith {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};

}  // namespace arvelon::platform
