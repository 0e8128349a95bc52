/*
 * Runs HTTPS downloads on a small pool of threads and delivers the results in the player's Input
 * phase. SendWebRequest copies the settings into a job; a worker takes the most urgent one,
 * performs the transfer through libcurl callbacks and decodes pictures. The outcome then waits in
 * a list until HandBack passes it to Finish, which fills the request and completes its operation.
 * One mutex guards the job lists, while progress and abort go through atomics in the request, so
 * callers can poll or cancel without waiting for a worker.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/net/Curl.h"
#include "engine/ui/Texture2D.h"

namespace eng {
namespace {

// Upper limit on threads, and so on transfers running at once.
constexpr size_t kWorkers = 4;
constexpr const char* kInsecure = "Insecure connection not allowed";
constexpr const char* kDataProcessing = "Data Processing Error, see Download Handler error";

// Only `s` is folded to lower case, so `prefix` must be given in lower case. The cast matters
// because tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

/// Scheme, host and path only: queries often carry tokens, and logs keep no secret.
std::string ForLog(const std::string& url) {
    // Cut before looking for user info: in an address without a path, an '@' in the query would
    // otherwise be taken for its end.
    std::string s = url.substr(0, url.find_first_of("?#"));
    const size_t hostAt = s.find("://");
    if (hostAt != std::string::npos) {
        const size_t pathAt = s.find('/', hostAt + 3);
        // Searches backwards from the start of the path, so an '@' inside the path does not count.
        const size_t userEnd = s.rfind('@', pathAt);
        // The count takes the '@' along: with `hostAt` 5 and the '@' at 11, the four characters
        // from index 8 go.
        if (userEnd != std::string::npos && userEnd > hostAt) s.erase(hostAt + 3, userEnd - hostAt - 2);
    }
    return s;
}

const char* EngineText(CURLcode code) {
    switch (code) {
        // Perform allows https alone, so a redirect to another scheme ends with this code.
        case CURLE_UNSUPPORTED_PROTOCOL: return kInsecure;
        case CURLE_URL_MALFORMAT: return "Malformed URL";
        case CURLE_COULDNT_RESOLVE_PROXY: return "Cannot resolve proxy";
        case CURLE_COULDNT_RESOLVE_HOST: return "Cannot resolve destination host";
        case CURLE_COULDNT_CONNECT: return "Cannot connect to destination host";
        case CURLE_OPERATION_TIMEDOUT: return "Request timeout";
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: return "Unable to complete SSL connection";
        case CURLE_TOO_MANY_REDIRECTS: return "Redirect limit exceeded";
        case CURLE_GOT_NOTHING: return "Received no data in response";
        case CURLE_SEND_ERROR: return "Failed to transmit data";
        case CURLE_RECV_ERROR: return "Failed to receive data";
        case CURLE_WRITE_ERROR: return "Unable to write data";
        case CURLE_OUT_OF_MEMORY: return "Out of memory";
        case CURLE_ABORTED_BY_CALLBACK: return "Request aborted";
        default: return "Unknown Error";
    }
}

// Serves the fallback in Perform for answers without a usable status line. An unlisted status
// gives an empty phrase, and the space left over is trimmed there.
const char* ReasonPhrase(long status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        default: return "";
    }
}

}  // namespace

// Starts as a success, so Perform and Decode set the result only on failure. It is moved whole
// from the worker to Finish.
struct WebOutcome {
    using Result = WebRequest::Result;
    Result result = Result::Success;
    std::string error;
    std::string handlerError;
    std::string logLine;  ///< an engine-side error worth a line of its own
    long responseCode = 0;
    std::vector<uint8_t> data;
    std::shared_ptr<Texture2D> texture;
};

/// What a worker needs of a request, copied when it is sent so later setters race with nothing.
struct WebJob {
    // Keeps the request alive while the job exists, even if the caller drops it; the three atomic
    // pointers below point into that request and rely on this.
    std::shared_ptr<WebRequest> request;
    std::string url;
    bool texture = false, nonReadable = false;
    int timeoutSeconds = 0, redirectLimit = 0, maxPictureSide = 0;
    size_t maxBytes = 0;
    ThreadPriority priority = ThreadPriority::Normal;
    std::filesystem::path trustAnchors;
    std::atomic<bool>* abort = nullptr;
    std::atomic<uint64_t>* received = nullptr;
    std::atomic<uint64_t>* expected = nullptr;
};

namespace {

// State for the callbacks of one transfer. It lives on Perform's stack and is passed to them as
// the user pointer.
struct Transfer {
    const WebJob* job = nullptr;
    std::vector<uint8_t> body;
    std::string statusLine;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with 90 of 100 bytes held,
    // a piece of 20 is refused whole. Returning less than `n` makes libcurl end the transfer, and
    // the flag records why.
    if (t->body.size() + n > t->job->maxBytes) {
        t->tooLarge = true;
        return 0;
    }
    t->body.insert(t->body.end(), data, data + n);
    t->job->received->store(t->body.size());
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // The data is not null-terminated, so the length has to be passed.
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
        t->statusLine = line;  // the last answer's, after redirects
    }
    return n;
}

// A nonzero return ends the transfer. `total` stays 0 while the length is unknown, in which case
// OnBody alone enforces the limit.
int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (total > 0) {
        t->job->expected->store(uint64_t(total));
        if (uint64_t(total) > t->job->maxBytes) {
            t->tooLarge = true;  // said up front: no need to receive any of it
            return 1;
        }
    }
    // Abort takes effect here, at the next progress call, and not at the moment it is requested.
    return t->job->abort->load() ? 1 : 0;
}

void Decode(const WebJob& job, WebOutcome& o);

// Runs on a worker thread without the lock, so it touches only the job, the atomics and its own
// locals.
WebOutcome Perform(const WebJob& job) {
    WebOutcome o;
    // Checked before libcurl is even opened. Text with no scheme at all counts as malformed, any
    // other scheme as insecure.
    if (!StartsWithNoCase(job.url, "https://")) {
        o.result = WebRequest::Result::ConnectionError;
        o.error = job.url.find("://") == std::string::npos ? "Malformed URL" : kInsecure;
        return o;
    }
    const CurlCalls* api = Curl();
    if (!api) {
        o.result = WebRequest::Result::ConnectionError;
        o.error = "libcurl cannot be loaded";
        return o;
    }
    CURL* curl = api->easy_init();
    if (!curl) {
        o.result = WebRequest::Result::ConnectionError;
        o.error = "Out of memory";
        return o;
    }
    Transfer t;
    t.job = &job;
    api->easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    api->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    // Holds redirects to https too, so an answer cannot lead the transfer to an unencrypted
    // address.
    api->easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With a limit of 0 redirects are not followed. The 3xx answer itself comes back as a success
    // with its code, since errors start at 400.
    api->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, job.redirectLimit > 0 ? 1L : 0L);
    api->easy_setopt(curl, CURLOPT_MAXREDIRS, long(std::max(job.redirectLimit, 0)));
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 makes libcurl check that the certificate is issued for the host being asked.
    api->easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!job.trustAnchors.empty()) api->easy_setopt(curl, CURLOPT_CAINFO, job.trustAnchors.c_str());
    // Keeps libcurl from using signals for timeouts, which does not work in a process with several
    // threads.
    api->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Without a timeout the whole transfer may take any time, but connecting stays limited to 30
    // seconds.
    if (job.timeoutSeconds > 0) api->easy_setopt(curl, CURLOPT_TIMEOUT, long(job.timeoutSeconds));
    api->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    api->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    api->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    api->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    api->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    // libcurl calls the progress function only when this is 0; without it neither Abort nor the
    // early size check would work.
    api->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    api->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    api->easy_setopt(curl, CURLOPT_HTTPGET, 1L);

    const CURLcode code = api->easy_perform(curl);
    // Has to come before the cleanup, which frees the handle.
    api->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &o.responseCode);
    api->easy_cleanup(curl);

    // Tested before `code`: a stop for size shows up there as a write error or as an abort,
    // depending on which callback noticed it.
    if (t.tooLarge) {
        o.result = WebRequest::Result::ConnectionError;
        o.error = EngineText(CURLE_WRITE_ERROR);
        o.logLine = "is larger than " + std::to_string(job.maxBytes) + " bytes; dropped";
        return o;
    }
    if (code != CURLE_OK) {
        o.result = WebRequest::Result::ConnectionError;
        o.error = EngineText(code);
        return o;
    }
    // Moved before the status check, so the body of an error answer reaches the request as well.
    o.data = std::move(t.body);
    if (o.responseCode >= 400) {
        o.result = WebRequest::Result::ProtocolError;
        o.error = !t.statusLine.empty() && t.statusLine.find(' ') != std::string::npos
                      ? t.statusLine
                      : "HTTP/1.1 " + std::to_string(o.responseCode) + " " + ReasonPhrase(o.responseCode);
        while (!o.error.empty() && o.error.back() == ' ') o.error.pop_back();
        return o;
    }
    // Redirects that were not followed are left undecoded.
    if (job.texture && o.responseCode < 300) Decode(job, o);
    return o;
}

void Decode(const WebJob& job, WebOutcome& o) {
    // Data starting with the GIF signature is not decoded: it gets an 8 by 8 texture, and the
    // result stays a success.
    if (o.data.size() >= 3 && o.data[0] == 'G' && o.data[1] == 'I' && o.data[2] == 'F') {
        o.texture = std::make_shared<Texture2D>(8, 8);
        return;
    }
    auto texture = std::make_shared<Texture2D>(1, 1);
    std::string why;
    if (texture->TryLoadImage(o.data, job.nonReadable, job.maxPictureSide, why)) {
        o.texture = std::move(texture);
        return;
    }
    o.result = WebRequest::Result::DataProcessingError;
    o.error = kDataProcessing;
    o.handlerError = why.substr(why.find_first_not_of(": "));
    o.logLine = "is no usable picture: " + o.handlerError;
}

}  // namespace

struct WebRequestWorkers : PlayerService {
    WebRequestWorkers() {
        Player::Get().AddSystem(FramePhase::Input, [this] { HandBack(); });
    }

    ~WebRequestWorkers() override {
        {
            // The flag is set under the lock so that a worker about to sleep cannot miss the
            // wake-up. Running transfers are told to abort; queued ones are never started.
            std::lock_guard lock(mutex);
            stopping = true;
            for (auto& job : running) job->abort->store(true);
        }
        wake.notify_all();
        // The lock is released by now; workers need it to leave their loop, so joining while
        // holding it would deadlock.
        for (auto& t : threads) t.join();
    }

    void Send(std::shared_ptr<WebJob> job) {
        // Copied on the sending side, so workers never read the service's own path.
        job->trustAnchors = trustAnchors;
        std::lock_guard lock(mutex);
        queue.push_back(std::move(job));
        // Adds a thread only when the present ones cannot cover the work: one thread with one
        // running and one queued job gets a second (1 < 2), while an idle one takes a single new
        // job itself (1 < 1 fails).
        if (threads.size() < kWorkers && threads.size() < running.size() + queue.size())
            threads.emplace_back([this] { Work(); });
        wake.notify_one();
    }

    void Work() {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !queue.empty(); });
            // Comes before the queue is looked at, so jobs still waiting are dropped at shutdown.
            if (stopping) return;
            // The most urgent first, in sending order among equals.
            auto next = std::max_element(queue.begin(), queue.end(),
                                         [](const auto& a, const auto& b) { return a->priority < b->priority; });
            std::shared_ptr<WebJob> job = std::move(*next);
            queue.erase(next);
            // Listed so the destructor can abort it while the lock is released for the transfer.
            running.push_back(job);
            lock.unlock();
            WebOutcome outcome = Perform(*job);
            lock.lock();
            std::erase(running, job);
            // The worker gives up its reference here, so a request nobody else holds is not
            // destroyed on the worker thread.
            finished.emplace_back(std::move(job), std::move(outcome));
        }
    }

    void HandBack() {
        std::vector<std::pair<std::shared_ptr<WebJob>, WebOutcome>> ready;
        {
            std::lock_guard lock(mutex);
            // Takes the whole list at once and lets go of the lock before any completion runs; a
            // completion that sends another request locks the same mutex and would deadlock.
            ready.swap(finished);
        }
        for (auto& [job, outcome] : ready) {
            if (!outcome.logLine.empty())
                Debug::LogError("WebRequest: the answer from " + ForLog(job->url) + " " + outcome.logLine);
            job->request->Finish(std::move(outcome));
        }
    }

    // Guards `queue`, `running`, `finished` and `stopping`.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<WebJob>> queue;
    std::vector<std::shared_ptr<WebJob>> running;
    std::vector<std::pair<std::shared_ptr<WebJob>, WebOutcome>> finished;
    std::vector<std::thread> threads;
    bool stopping = false;
    std::filesystem::path trustAnchors;  ///< main thread only
};

WebRequest::WebRequest(std::string url, bool texture, bool nonReadable)
    : url_(std::move(url)), wantsTexture_(texture), nonReadable_(nonReadable) {
    if (texture) maxBytes_ = DefaultMaxTextureBytes;
}

WebRequest::~WebRequest() = default;

// Requests have to be held by a shared_ptr, because SendWebRequest calls shared_from_this.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), false, false));
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url, bool nonReadable) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url), true, nonReadable));
}

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    // A request is sent once; further calls return the same operation, even after it has finished.
    if (operation_) return operation_;
    operation_ = std::make_shared<AsyncOperation>();
    auto job = std::make_shared<WebJob>();
    job->request = shared_from_this();
    job->url = url_;
    job->texture = wantsTexture_;
    job->nonReadable = nonReadable_;
    job->timeoutSeconds = timeoutSeconds_;
    job->redirectLimit = redirectLimit_;
    job->maxPictureSide = maxPictureSide_;
    job->maxBytes = maxBytes_;
    job->priority = priority_;
    job->abort = &abort_;
    job->received = &received_;
    job->expected = &expected_;
    Player::Get().Service<WebRequestWorkers>().Send(std::move(job));
    return operation_;
}

// Only raises the flag. A transfer stopped by it still completes its operation, with a connection
// error, while one already through is unaffected.
void WebRequest::Abort() { abort_.store(true); }

float WebRequest::downloadProgress() const {
    if (done_) return 1.0f;
    const uint64_t expected = expected_.load();
    // 300 of 1200 bytes give 0.25. It stays 0 while the length is unknown, and the cap covers a
    // body larger than announced.
    return expected > 0 ? std::min(1.0f, float(double(received_.load()) / double(expected))) : 0.0f;
}

void WebRequest::Finish(WebOutcome&& o) {
    result_ = o.result;
    error_ = std::move(o.error);
    handlerError_ = std::move(o.handlerError);
    responseCode_ = o.responseCode;
    data_ = std::move(o.data);
    texture_ = std::move(o.texture);
    // Set after all results and before the completion, so whoever is called back finds the request
    // fully filled.
    done_ = true;
    auto operation = operation_;
    SafeInvoke([&] { operation->Complete(); });
}

void WebRequest::SetTrustAnchors(std::filesystem::path pemFile) {
    // Applies to requests sent from now on; those already sent carry their own copy.
    Player::Get().Service<WebRequestWorkers>().trustAnchors = std::move(pemFile);
}

}  // namespace eng
