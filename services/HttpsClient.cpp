#include "services/HttpsClient.h"

#include "engine/net/Curl.h"

namespace RKGame {
namespace {

constexpr size_t kMaxBody = 4 << 20;  // an answer is a small JSON object

struct Transfer {
    std::string body;
    const std::atomic<bool>* abort = nullptr;
    bool tooLarge = false;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->body.size() + n > kMaxBody) {
        t->tooLarge = true;
        return 0;
    }
    t->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(user)->abort->load() ? 1 : 0;
}

bool IsHttps(const std::string& url) {
    return url.size() > 8 && (url.compare(0, 8, "https://") == 0 || url.compare(0, 8, "HTTPS://") == 0);
}

}  // namespace

void InitHttps() { eng::Curl(); }

HttpsResponse PerformHttps(const HttpsRequest& request, const std::atomic<bool>& abort) {
    HttpsResponse r;
    if (!IsHttps(request.url)) {
        r.error = "only https addresses are allowed";
        return r;
    }
    const eng::CurlCalls* api = eng::Curl();
    if (!api) {
        r.error = "libcurl cannot be loaded";
        return r;
    }
    CURL* curl = api->easy_init();
    if (!curl) {
        r.error = "could not start a transfer";
        return r;
    }
    Transfer t;
    t.abort = &abort;
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;

    api->easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) api->easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    long timeoutMs = long(request.timeoutSeconds * 1000);
    api->easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs > 0 ? timeoutMs : 1L);
    api->easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    if (request.method == "GET") {
        api->easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        api->easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        api->easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        api->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
        headers = api->slist_append(headers, "Content-Type: application/json; charset=utf-8");
        api->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }

    CURLcode code = api->easy_perform(curl);
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (code == CURLE_OK) {
        r.transferred = true;
        r.body = std::move(t.body);
    } else if (t.tooLarge) {
        r.error = "the answer is larger than " + std::to_string(kMaxBody) + " bytes";
    } else {
        r.error = errbuf[0] ? errbuf : api->easy_strerror(code);
    }
    api->slist_free_all(headers);
    api->easy_cleanup(curl);
    return r;
}

}  // namespace RKGame
