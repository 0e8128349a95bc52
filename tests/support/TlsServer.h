#pragma once
// A small HTTPS server on 127.0.0.1 for tests: a certificate made at start and trusted through its
// own CA file, one connection at a time, and a fixed answer per path (or none, to let the client time
// out; or half of one, held until the test releases the rest).
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/Headless.h"

namespace test {

class TlsServer {
public:
    struct Answer {
        Answer(int status = 200, std::string body = {}, bool hang = false, std::string location = {})
            : status(status), body(std::move(body)), hang(hang), location(std::move(location)) {}
        int status = 200;
        std::string body;
        bool hang = false;     ///< read the request and never answer
        std::string location;  ///< a Location header, for redirects
        std::string contentType = "application/json";
        bool noLength = false;  ///< no Content-Length: the body ends when the connection closes
        size_t holdAfter = 0;   ///< when not 0, send this many body bytes, then wait for Release()
    };

    TlsServer();
    ~TlsServer();

    std::string address() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::filesystem::path& caFile() const { return caFile_; }
    void SetAnswer(Answer a);
    /// The answer for requests of one path ("/pic.png"); other paths get SetAnswer's.
    void SetRoute(const std::string& path, Answer a);
    /// Lets a held answer send the rest of its body.
    void Release();
    /// Every request received, head and body, in order.
    std::vector<std::string> Requests() const;

private:
    void Serve();
    void Handle(int client);

    TempDir dir_;
    std::filesystem::path caFile_;
    int port_ = 0;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    void* ctx_ = nullptr;  ///< SSL_CTX
    mutable std::mutex mutex_;
    Answer answer_;
    std::map<std::string, Answer> routes_;
    std::condition_variable released_;
    bool release_ = false;
    bool stopping_ = false;
    std::vector<std::string> requests_;
    std::thread thread_;
};

}  // namespace test
