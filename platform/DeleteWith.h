// DeleteWith: the deleter that hands an object back to the C library function that frees it.
#pragma once

namespace arvelon::platform {

// For std::unique_ptr<T, DeleteWith<Free>>: frees the held object with `Free`, e.g.
// DeleteWith<curl_easy_cleanup> or DeleteWith<X509_free>.
template <auto Free>
struct DeleteWith {
    template <typename T>
    void operator()(T* object) const {
        Free(object);
    }
};

}  // namespace arvelon::platform
