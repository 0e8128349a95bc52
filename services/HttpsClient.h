#pragma once
// One blocking HTTPS transfer with libcurl, for a worker thread: https only, certificate and host
// verified, no redirects followed, a time-out over the whole transfer.
#include <atomic>
#include <filesystem>
#include <string>

namespace RKGame {

struct HttpsRequest {
    std::string url;
    std::string method = "GET";
    std::string body;  ///< sent as JSON when not empty
    double timeoutSeconds = 15;
    std::filesystem::path caFile;  ///< extra trust anchors in place of the system's; empty for the system's
};

struct HttpsResponse {
    bool transferred = false;  ///< false on a network error, a time-out or an abort
    long status = 0;           ///< the HTTP status, 0 without an answer
    std::string body;
    std::string error;  ///< why the transfer failed
};

/// Performs the transfer; `abort` (checked while it runs) ends it early.
HttpsResponse PerformHttps(const HttpsRequest& request, const std::atomic<bool>& abort);

/// Call once on the main thread before the first transfer.
void InitHttps();

}  // namespace RKGame
