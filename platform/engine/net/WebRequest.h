#pragma once
// Downloads over HTTPS on worker threads. A request is made, configured, then sent; it finishes on
// the main thread, in the first step of a frame (with input), so a frame sees it either running or
// done with every field set:
//   auto r = eng::WebRequest::GetTexture(url);
//   r->SendWebRequest();
//   co_await eng::WaitUntil([r] { return r->isDone(); });
//   if (r->error().empty()) image->set_texture(r->texture());
// Only https is spoken, certificates and host names are verified, a redirect may not leave https,
// every body has a size cap and every picture a side cap. A GIF is not decoded: its texture is the
// 8x8 placeholder, and callers that refuse GIFs test the data's signature.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/AsyncOperation.h"

namespace eng {

class Texture2D;
struct WebOutcome;

enum class ThreadPriority { Low, BelowNormal, Normal, High };

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static constexpr size_t DefaultMaxBytes = size_t(64) << 20;         ///< any body
    static constexpr size_t DefaultMaxTextureBytes = size_t(16) << 20;  ///< a picture's file
    static constexpr int DefaultMaxPictureSide = 4096;                  ///< pixels

    /// The body into memory (`data()`).
    static std::shared_ptr<WebRequest> Get(std::string url);
    /// The body into memory and, when it is a PNG or JPEG picture, into `texture()` (decoded on the
    /// worker; its pixels cannot be read back when `nonReadable`).
    static std::shared_ptr<WebRequest> GetTexture(std::string url, bool nonReadable = false);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // Settings, read when the request is sent.
    ThreadPriority threadPriority() const { return priority_; }
    void set_threadPriority(ThreadPriority p) { priority_ = p; }
    int timeout() const { return timeoutSeconds_; }
    void set_timeout(int seconds) { timeoutSeconds_ = seconds; }  ///< 0: none
    int redirectLimit() const { return redirectLimit_; }
    void set_redirectLimit(int n) { redirectLimit_ = n; }
    size_t maxBytes() const { return maxBytes_; }
    void set_maxBytes(size_t n) { maxBytes_ = n; }
    int maxPictureSide() const { return maxPictureSide_; }
    void set_maxPictureSide(int n) { maxPictureSide_ = n; }

    /// Starts the download; a second call returns the same operation and does nothing else. The
    /// operation completes on the main thread when the request does.
    std::shared_ptr<AsyncOperation> SendWebRequest();
    /// Ends a running download: it finishes with "Request aborted" in a coming frame.
    void Abort();

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    Result result() const { return result_; }
    /// Empty on success; else the engine's text ("Cannot connect to destination host",
    /// "HTTP/1.1 404 Not Found", ...).
    const std::string& error() const { return error_; }
    /// Why a body could not be turned into a texture; empty otherwise.
    const std::string& downloadHandlerError() const { return handlerError_; }
    long responseCode() const { return responseCode_; }
    /// 0 to 1 while the body arrives (0 while its length is unknown), 1 once done.
    float downloadProgress() const;
    /// Body bytes received so far.
    uint64_t downloadedBytes() const { return received_.load(); }
    /// The body; empty until done, and after an error.
    const std::vector<uint8_t>& data() const { return data_; }
    /// The picture of a texture request; null until done, after an error and for data that is no
    /// picture.
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

    /// Trust anchors used in place of the system's (a PEM file; tests serve their own certificate),
    /// for every request sent from now on by the running player; empty restores the system's.
    static void SetTrustAnchors(std::filesystem::path pemFile);

private:
    friend struct WebRequestWorkers;
    WebRequest(std::string url, bool texture, bool nonReadable);
    void Finish(WebOutcome&& outcome);

    std::string url_;
    bool wantsTexture_ = false;
    bool nonReadable_ = false;
    ThreadPriority priority_ = ThreadPriority::Normal;
    int timeoutSeconds_ = 0;
    int redirectLimit_ = 8;
    size_t maxBytes_ = DefaultMaxBytes;
    int maxPictureSide_ = DefaultMaxPictureSide;

    std::shared_ptr<AsyncOperation> operation_;
    std::atomic<bool> abort_{false};
    std::atomic<uint64_t> received_{0};
    std::atomic<uint64_t> expected_{0};

    bool done_ = false;
    Result result_ = Result::InProgress;
    std::string error_;
    std::string handlerError_;
    long responseCode_ = 0;
    std::vector<uint8_t> data_;
    std::shared_ptr<Texture2D> texture_;
};

}  // namespace eng
