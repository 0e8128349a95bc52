/*
 * Answers HTTPS requests on a loopback port from a thread of its own. The constructor makes a
 * certificate, writes it out for the client, opens the socket and starts the thread, which accepts
 * a connection, reads one request, picks the answer by path, sends it and closes. The test thread
 * changes answers and reads requests under `mutex_`, which also guards the flags that let a held
 * answer go on. Stopping needs both the condition variable and the wake pipe, because the thread
 * may be waiting on either.
 */
#include "support/TlsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <stdexcept>

namespace test {
namespace {

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension made here is freed here.
void AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

}  // namespace

TlsServer::TlsServer() {
    // A client that hangs up on a large answer must not end the test program.
    std::signal(SIGPIPE, SIG_IGN);
    // A self-signed certificate for 127.0.0.1, trusted by the client through caFile().
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // The version field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Validity starts an hour in the past and ends an hour ahead, so the certificate is already
    // valid at the first handshake.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(cert, name);
    AddExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    // A client that connects by address matches it against an IP entry here, not against a DNS
    // name.
    AddExtension(cert, NID_subject_alt_name, "IP:127.0.0.1");
    // Signing comes last because the signature covers all the fields and extensions set above.
    X509_sign(cert, key, EVP_sha256());

    caFile_ = dir_.path() / "ca.pem";
    FILE* f = std::fopen(caFile_.c_str(), "wb");
    PEM_write_X509(f, cert);
    std::fclose(f);

    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    ctx_ = ctx;
    // The context holds its own references to the certificate and key, so these can be dropped.
    X509_free(cert);
    EVP_PKEY_free(key);

    listen_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port stays 0 from the initializer, so the system picks a free one and getsockname reads
    // it back below. Servers running side by side therefore don't clash.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listen_, 8) != 0)
        throw std::runtime_error("test server cannot listen");
    socklen_t len = sizeof addr;
    getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (pipe(wake_) != 0) throw std::runtime_error("pipe");
    // Started last, because Serve uses the context, the socket and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

// The flag frees an answer waiting for Release(), and the byte in the pipe ends a poll in Serve or
// in a hanging answer. Nobody reads that byte, so the pipe stays readable for Serve after a
// hanging answer has seen it. The descriptors and the context are released only after the join, as
// the thread uses them until then.
TlsServer::~TlsServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    (void)!write(wake_[1], "x", 1);
    thread_.join();
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void TlsServer::SetAnswer(Answer a) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(a);
}

void TlsServer::SetRoute(const std::string& path, Answer a) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(a);
}

void TlsServer::Release() {
    {
        std::lock_guard lock(mutex_);
        release_ = true;
    }
    released_.notify_all();
}

std::vector<std::string> TlsServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void TlsServer::Serve() {
    for (;;) {
        pollfd fds[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;
        // Checked before the listening socket, so a stop wins over a connection that is already
        // waiting.
        if (fds[1].revents) return;
        int client = accept(listen_, nullptr, nullptr);
        if (client < 0) continue;
        Handle(client);
        close(client);
    }
}

void TlsServer::Handle(int client) {
    timeval tv{5, 0};  // a stuck client never holds the server for long
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) != 1) {
        SSL_free(ssl);
        return;
    }
    std::string request;
    char buf[4096];
    size_t headEnd = std::string::npos, wanted = 0;
    // Reads until the head is complete and the announced body has arrived. With the blank line
    // found at 100 and a Content-Length of 20, it needs 100 + 4 + 20 = 124 bytes; without that
    // header it stops once the head is in.
    while (headEnd == std::string::npos || request.size() < headEnd + 4 + wanted) {
        int n = SSL_read(ssl, buf, sizeof buf);
        // A timeout, an error or a client that closes ends the reading, and whatever came so far
        // is still recorded.
        if (n <= 0) break;
        request.append(buf, size_t(n));
        if (headEnd == std::string::npos && (headEnd = request.find("\r\n\r\n")) != std::string::npos) {
            auto at = request.find("Content-Length: ");
            // 16 is the length of "Content-Length: ". The position test keeps the same words
            // inside a body from being taken for the header.
            if (at != std::string::npos && at < headEnd) wanted = std::stoul(request.substr(at + 16));
        }
    }
    Answer answer;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        // "GET /path?query HTTP/1.1"
        const size_t from = request.find(' ') + 1, to = request.find_first_of(" ?", from);
        // For "GET /pic.png?v=2 HTTP/1.1", `from` is 4 and `to` is 12, which gives "/pic.png"; the
        // query plays no part in the choice.
        auto route = routes_.find(request.substr(from, to - from));
        answer = route != routes_.end() ? route->second : answer_;
    }
    if (answer.hang) {
        // Until the client gives up (or the server stops).
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // A client that closes makes its socket readable, which ends the wait; otherwise it ends
        // after ten seconds.
        poll(fds, 2, 10000);
    } else {
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                           (answer.location.empty() ? "" : "\r\nLocation: " + answer.location) +
                           "\r\nContent-Type: " + answer.contentType +
                           (answer.noLength ? "" : "\r\nContent-Length: " + std::to_string(answer.body.size())) +
                           "\r\nConnection: close\r\n\r\n";
        // With a body of 10 bytes and `holdAfter` 4, the head and 4 bytes go now and 6 wait for
        // Release(). A `holdAfter` of 10 or more holds nothing back.
        const size_t first = answer.holdAfter ? std::min(answer.holdAfter, answer.body.size()) : answer.body.size();
        std::string reply = head + answer.body.substr(0, first);
        bool sent = SSL_write(ssl, reply.data(), int(reply.size())) > 0;
        if (sent && first < answer.body.size()) {
            {
                std::unique_lock lock(mutex_);
                // A Release() made before this point is not lost, since the flag stays set until a
                // held answer takes it. Clearing it afterwards makes the next held answer wait for
                // its own.
                released_.wait(lock, [this] { return release_ || stopping_; });
                release_ = false;
            }
            // Large bodies go in pieces: SSL_write takes at most INT_MAX at once.
            for (size_t at = first; sent && at < answer.body.size(); at += size_t(1) << 20) {
                const size_t n = std::min(size_t(1) << 20, answer.body.size() - at);
                sent = SSL_write(ssl, answer.body.data() + at, int(n)) > 0;
            }
        }
        // Sends the TLS closing alert, by which a client can tell a finished body without
        // Content-Length from one cut short.
        SSL_shutdown(ssl);
    }
    SSL_free(ssl);
}

}  // namespace test
