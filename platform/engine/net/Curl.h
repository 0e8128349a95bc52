#pragma once
// libcurl's calls, from the library opened on the first transfer.
#include <curl/curl.h>

namespace eng {

struct CurlCalls {
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

/// The calls, with the library's global set-up done once; null (and logged once) when libcurl is missing.
const CurlCalls* Curl();

}  // namespace eng
