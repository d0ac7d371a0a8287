// Owners of the libcurl objects that PostForm creates: each is freed by exactly one holder.
#pragma once

#include <curl/curl.h>

#include <memory>
#include <new>

#include "platform/DeleteWith.h"

namespace arvelon::online {

using CurlEasy = std::unique_ptr<CURL, platform::DeleteWith<curl_easy_cleanup>>;
using CurlHeaderList = std::unique_ptr<curl_slist, platform::DeleteWith<curl_slist_free_all>>;

// Appends one header line. curl_slist_append returns the head of the list, which is the old
// head or, for an empty list, the new node; on failure the old list stays intact and owned.
inline void AppendHeader(CurlHeaderList& list, const char* line) {
    curl_slist* head = curl_slist_append(list.get(), line);
    if (head == nullptr) {
        throw std::bad_alloc();
    }
    (void)list.release();
    list.reset(head);
}

}  // namespace arvelon::online
