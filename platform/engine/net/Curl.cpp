/*
 * Opens libcurl at run time on the first call, binds the functions in use and runs the global
 * set-up; later calls return the same table, or the same null.
 */
#include "engine/net/Curl.h"

#include "engine/LazyLibrary.h"

namespace eng {

const CurlCalls* Curl() {
    // Initialization of a local static runs once even when several threads arrive together. A
    // failure is remembered as well, so loading is not tried again.
    static const CurlCalls* calls = []() -> const CurlCalls* {
        static LazyLibrary lib({"libcurl.so.4", "libcurl-gnutls.so.4"});
        static CurlCalls c;
        decltype(&::curl_global_init) global_init = nullptr;
        const bool bound =
            lib.Bind(global_init, "curl_global_init") && lib.Bind(c.easy_init, "curl_easy_init") &&
            lib.Bind(c.easy_setopt, "curl_easy_setopt") && lib.Bind(c.easy_perform, "curl_easy_perform") &&
            lib.Bind(c.easy_getinfo, "curl_easy_getinfo") && lib.Bind(c.easy_cleanup, "curl_easy_cleanup") &&
            lib.Bind(c.easy_strerror, "curl_easy_strerror") && lib.Bind(c.slist_append, "curl_slist_append") &&
            lib.Bind(c.slist_free_all, "curl_slist_free_all");
        if (!bound || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return calls;
}

}  // namespace eng
