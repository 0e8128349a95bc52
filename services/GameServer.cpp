/*
 * Sends reports to an https server, one thread per transfer, and delivers the answers on the
 * thread that calls Update. HandleNormalRequest adds the token and the parameters, CoWebRequest
 * starts the worker, Update collects and joins finished workers, and Finish checks the answer and
 * calls back. Requests refused before a transfer starts call back at once, inside the call. One
 * mutex guards the request list and the done flags, another the process-wide settings. StopAll
 * ends transfers without calling back.
 */
#include "services/GameServer.h"

#include <atomic>
#include <thread>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/WallClock.h"
#include "engine/input/Device.h"
#include "framework/ConfigComponent.h"
#include "framework/Framework.h"
#include "services/Dravo.h"
#include "services/HttpsClient.h"
#include "services/TLog.h"
#include "shell/GameLog.h"
#include "shell/NetworkCheck.h"

namespace RKGame {
namespace {

// One instance serves the whole process through static setters, so it can be filled before a
// component exists. Timeout and CA file are copied into each request at its start; later changes
// leave running transfers alone.
struct Settings {
    std::mutex mutex;
    std::string address;
    double timeout = ServerDef::TimeOut;
    std::filesystem::path caFile;
};
Settings& TheSettings() {
    static Settings s;
    return s;
}

// The unreserved characters of RFC 3986, which may stand in a query without percent-encoding.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Works on bytes, so each byte of a UTF-8 character is escaped: a space gives "%20" and "é" gives
// "%C3%A9". The unsigned char keeps the table index within 0 to 15 for bytes above 127.
std::string Escape(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (Unreserved(c)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Reverses Escape. A '%' without two hex digits after it is copied as it stands, so "%41" gives
// "A" and "%4" stays "%4". A '+' is not read as a space.
std::string Unescape(std::string_view s) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                      : -1;
    };
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && digit(s[i + 1]) >= 0 && digit(s[i + 2]) >= 0) {
            out += char(digit(s[i + 1]) * 16 + digit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Where the value of "_token" sits in a url: [begin, end), or nothing.
std::optional<std::pair<size_t, size_t>> TokenSpan(const std::string& url) {
    const std::string key = std::string(ServerDef::TokenKey) + "=";
    // A match counts only right after '?' or '&', so a parameter whose name merely ends in the key
    // is passed over: in "?x_token=1&_token=ab" the span covers "ab".
    for (size_t at = url.find(key); at != std::string::npos; at = url.find(key, at + 1)) {
        if (at == 0 || (url[at - 1] != '?' && url[at - 1] != '&')) continue;
        size_t begin = at + key.size();
        size_t end = url.find_first_of("&#", begin);
        return std::make_pair(begin, end == std::string::npos ? url.size() : end);
    }
    return std::nullopt;
}

// Leaves the token out of every text logged about one request.
class Redactor {
public:
    // Both forms are kept because an answer or a body can hold the token unescaped: for "a%2Fb" in
    // the url, "a/b" is removed too.
    explicit Redactor(const std::string& url) {
        if (auto span = TokenSpan(url)) {
            std::string escaped = url.substr(span->first, span->second - span->first);
            Add(escaped);
            Add(Unescape(escaped));
        }
    }
    // Cuts the value at its known place and leaves the key visible, then removes further
    // occurrences elsewhere in the url.
    std::string Url(std::string url) const {
        if (auto span = TokenSpan(url)) url.erase(span->first, span->second - span->first);
        return (*this)(std::move(url));
    }
    std::string operator()(std::string text) const {
        // After an erase the search resumes at the same position, since the following text has
        // moved there. This ends only because Add refuses empty strings, which would match
        // forever.
        for (auto& secret : secrets_)
            for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at))
                text.erase(at, secret.size());
        return text;
    }

private:
    void Add(std::string s) {
        if (!s.empty()) secrets_.push_back(std::move(s));
    }
    std::vector<std::string> secrets_;
};

}  // namespace

// The worker thread holds a plain pointer to this object, so a request must be joined before its
// last owner lets go. The transfer is filled before the thread starts and not changed afterwards.
// The response is written under the mutex together with done, while abort is atomic because
// StopAll sets it without the lock.
struct GameServer::Request {
    std::string url;
    std::string method;
    ResponseCallback callback;
    int64_t sendRequestTime = 0;
    HttpsRequest transfer;
    HttpsResponse response;
    std::atomic<bool> abort{false};
    bool done = false;  ///< under the component's mutex
    std::thread thread;
};

namespace {
// Empty, or an https address without trailing slashes; anything else is refused with an error.
std::string Checked(std::string address) {
    // rfind with position 0 tests the beginning of the text only, and the comparison is
    // case-sensitive.
    if (!address.empty() && address.rfind("https://", 0) != 0) {
        GameLog("GameServer").Error("the server address must be an https address; no report is sent");
        address.clear();
    }
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}
}  // namespace

void GameServer::SetServerAddress(std::string address) {
    address = Checked(std::move(address));
    std::lock_guard lock(TheSettings().mutex);
    TheSettings().address = std::move(address);
}

std::string GameServer::ServerAddress() {
    {
        std::lock_guard lock(TheSettings().mutex);
        // An address set in code wins over the configuration. The lock ends with this block, so
        // the configuration is read without holding it.
        if (!TheSettings().address.empty()) return TheSettings().address;
    }
    auto* config = gf::Framework::GetComponent<gf::ConfigComponent>();
    if (!config || !config->HasConfig(ServerAddressConfig)) return {};
    const std::string configured = config->GetString(ServerAddressConfig);
    // A bad setting is reported once, not on every floor.
    static std::string s_refused;
    if (!configured.empty() && configured.rfind("https://", 0) != 0) {
        // Checked is called here just for its error line. The refused value is remembered, so the
        // same setting stays quiet next time and a different bad one is reported.
        if (configured != s_refused) Checked(configured);
        s_refused = configured;
        return {};
    }
    return Checked(configured);
}

void GameServer::SetTimeOut(double seconds) {
    std::lock_guard lock(TheSettings().mutex);
    // Zero, negative and NaN all fail the comparison and select the default.
    TheSettings().timeout = seconds > 0 ? seconds : ServerDef::TimeOut;
}

void GameServer::SetCaFile(std::filesystem::path file) {
    std::lock_guard lock(TheSettings().mutex);
    TheSettings().caFile = std::move(file);
}

void GameServer::SendKeyAction() {
    GameLog().Info("GameServer.SendKeyAction()");
    bool online = NetworkCheck::IsReachable();
    TLog::Add(TrackingPointPath::Default, "network_available", {"if", online ? "1" : "0"});
    // The callback may capture this because the destructor drops pending requests without calling
    // them.
    HandleNormalRequest(ServerDef::UrlSendKeyEvent,
                        [this](bool ok, const eng::Json& data) { OnKeyActionResponse(ok, data); },
                        {"event_type", std::string(ServerDef::KeyActionGameLevel)});
}

void GameServer::HandleNormalRequest(std::string_view urlPath, ResponseCallback dataCallback,
                                     const std::vector<std::string>& urlParam) {
    // The token is checked before the address, so a missing token is logged even where no server
    // is configured. Both refusals pass an empty JSON string, while a failed transfer passes JSON
    // null; callbacks should decide by the flag and not by the data.
    std::string token = GetToken();
    if (token.empty()) {
        GameLog().Error("[http] CoRequestData() Invalid token or udid, token: {0}", token);
        eng::SafeInvoke([&] { dataCallback(false, eng::Json("")); });
        return;
    }
    std::string address = ServerAddress();
    if (address.empty()) {
        // No server configured: a build without one sends no report, and says nothing of it.
        eng::SafeInvoke([&] { dataCallback(false, eng::Json("")); });
        return;
    }
    // No separator is put between address and path. Trailing slashes were stripped from the
    // address, so the path has to bring its own leading slash.
    std::string url =
        address + std::string(urlPath) + "?" + ParseUrlGetParam({std::string(ServerDef::TokenKey), token});
    if (!urlParam.empty()) url += "&" + ParseUrlGetParam(urlParam);
    CoWebRequest(url, "GET", std::nullopt, std::move(dataCallback));
}

void GameServer::CoWebRequest(const std::string& url, const std::string& method,
                              const std::optional<eng::Json>& postData, ResponseCallback responseCallback) {
    Redactor redact(url);
    bool isGet = method == "GET";
    // Equality catches both wrong combinations: a GET with a body (true and true) and another
    // method without one (false and false).
    if (isGet == postData.has_value()) {
        GameLog().Error("[http] CoWebRequest() Invalid method with postData, url: {0}", redact.Url(url));
        eng::SafeInvoke([&] { responseCallback(false, nullptr); });
        return;
    }
    GameLog().Info("[http][{0}]: {1}", method, redact.Url(url));

    auto r = std::make_shared<Request>();
    r->url = url;
    r->method = method;
    r->callback = std::move(responseCallback);
    r->transfer.url = url;
    r->transfer.method = method;
    if (postData) {
        // The replace handler writes a substitute character for invalid UTF-8, where the default
        // would throw.
        r->transfer.body = postData->dump(-1, ' ', false, eng::Json::error_handler_t::replace);
        GameLog().Info("Post Data: {0}", redact(r->transfer.body));
    }
    {
        std::lock_guard lock(TheSettings().mutex);
        r->transfer.timeoutSeconds = TheSettings().timeout;
        r->transfer.caFile = TheSettings().caFile;
    }
    r->sendRequestTime = eng::WallClock::UnixSeconds();
    InitHttps();
    // Held until the thread object has been stored. A worker that finishes at once waits for the
    // lock before setting done, so Update cannot find the request and join it before r->thread is
    // assigned.
    std::lock_guard lock(mutex_);
    requests_.push_back(r);
    Request* raw = r.get();
    r->thread = std::thread([this, raw] {
        // The transfer runs without the lock, so Update and new requests are not held up by a slow
        // server.
        HttpsResponse response = PerformHttps(raw->transfer, raw->abort);
        {
            std::lock_guard lock(mutex_);
            raw->response = std::move(response);
            raw->done = true;
        }
        finished_.notify_all();
    });
}

// Finished requests are moved out under the lock, but joined and answered after it is released. A
// callback may start another request, which takes mutex_ itself.
void GameServer::Update() {
    std::vector<std::shared_ptr<Request>> done;
    {
        std::lock_guard lock(mutex_);
        for (auto it = requests_.begin(); it != requests_.end();) {
            if ((*it)->done) {
                done.push_back(std::move(*it));
                it = requests_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& r : done) {
        r->thread.join();
        Finish(*r);
    }
}

void GameServer::Finish(Request& r) {
    Redactor redact(r.url);
    const std::string shownUrl = redact.Url(r.url);
    const HttpsResponse& res = r.response;
    // Redirects are not followed, so anything but a 2xx carries no answer to read.
    if (!res.transferred || res.status < 200 || res.status >= 300) {
        // A completed transfer with status 404 reads "HTTP/1.1 404"; one that did not complete
        // shows the transport's own error text.
        std::string error = res.transferred ? "HTTP/1.1 " + std::to_string(res.status) : res.error;
        GameLog().Error("[Http] Request Error, url: {0}, Code: {1}, Error: {2}", shownUrl, res.status, redact(error));
        eng::SafeInvoke([&] { r.callback(false, nullptr); });
        return;
    }
    GameLog().Info("[http] Response: {0} \nFrom Url: {1}", redact(res.body), shownUrl);
    auto result = CheckParseResponseData(r.url, res.body, r.sendRequestTime);
    eng::SafeInvoke([&] { r.callback(result.has_value(), result ? *result : eng::Json(nullptr)); });
}

// Accepts a JSON object whose integer "result_code" equals ResultCodeOK and which has a "result",
// and returns a copy of that result. A "result" of JSON null is still a success, so callers test
// the optional and not its content.
std::optional<eng::Json> GameServer::CheckParseResponseData(const std::string& url, const std::string& strMsg,
                                                            int64_t) {
    Redactor redact(url);
    if (strMsg.empty()) {
        GameLog().Error("[http][POST] No Response Data\n{0}", strMsg);
        return std::nullopt;
    }
    auto answer = eng::TryParseJson(strMsg);
    if (answer.is_discarded() || !answer.is_object()) {
        GameLog().Error("[http][POST] The answer is not a JSON object\n{0}", redact(strMsg));
        return std::nullopt;
    }
    auto code = answer.find("result_code");
    if (code == answer.end()) {
        GameLog().Error("[http][POST] No 'result_code' info\n{0}", redact(strMsg));
        return std::nullopt;
    }
    if (!code->is_number_integer()) {
        GameLog().Error("[http][POST] 'result_code' is not an integer\n{0}", redact(strMsg));
        return std::nullopt;
    }
    // The parser stores non-negative integers as unsigned and negative ones as signed. Comparing
    // each in its own type keeps 18446744073709551615 from being read as -1.
    bool ok = code->is_number_unsigned() ? code->get<uint64_t>() == uint64_t(ServerDef::ResultCodeOK)
                                         : code->get<int64_t>() == ServerDef::ResultCodeOK;
    if (!ok) {
        GameLog().Error("[http][POST] Error! result_code: {0}", code->dump());
        return std::nullopt;
    }
    auto result = answer.find("result");
    if (result == answer.end()) {
        GameLog().Error("[http][POST] No 'result' info\n{0}", redact(strMsg));
        return std::nullopt;
    }
    return *result;
}

std::string GameServer::ParseUrlGetParam(const std::vector<std::string>& arr) {
    std::string out;
    // Takes names and values in pairs and ignores a last name without a value: "if", "1", "x"
    // gives "if=1". Only values are escaped, so names must already be fit for a url.
    for (size_t i = 0; i + 1 < arr.size(); i += 2) {
        if (!out.empty()) out += '&';
        out += arr[i] + "=" + Escape(arr[i + 1]);
    }
    return out;
}

std::string GameServer::GetToken() { return Dravo::Instance().usage.getToken(); }

void GameServer::OnKeyActionResponse(bool success, const eng::Json&) {
    GameLog().Info("GameServer.OnKeyActionResponse() success: {0}", (success ? "True" : "False"));
    TLog::Add(TrackingPointPath::Default, "key_behavior_request", {"if", success ? "1" : "0"});
}

eng::Routine GameServer::CoContinueSendKeyAction() {
    for (;;) {
        // The wait comes first, so the first report leaves after 120 seconds. The loop has no end
        // of its own and does not wait for an answer before the next round.
        co_await eng::WaitSeconds(120.0f);
        SendKeyAction();
    }
}

bool GameServer::WaitForTransfers(std::chrono::milliseconds timeout) {
    // Waits for the workers only; callbacks still need a later Update. With no requests it returns
    // true at once, and false means the time ran out first.
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, timeout, [&] {
        for (auto& r : requests_)
            if (!r->done) return false;
        return true;
    });
}

size_t GameServer::requestsInFlight() const {
    std::lock_guard lock(mutex_);
    // Also counts transfers that have finished but have not been collected by Update.
    return requests_.size();
}

// The list is swapped out so the joins happen without the lock, which a worker needs to set done;
// joining while holding it would deadlock. Every abort flag is set before the first join, so the
// transfers wind down together. A second call finds an empty list and does nothing.
void GameServer::StopAll() {
    std::vector<std::shared_ptr<Request>> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(requests_);
    }
    for (auto& r : all) r->abort = true;
    for (auto& r : all)
        if (r->thread.joinable()) r->thread.join();
}

void GameServer::OnDestroy() {
    // Workers use this object's mutex and condition variable, so they are stopped before the base
    // class tears down.
    StopAll();
    MonoSingleton<GameServer>::OnDestroy();
}

// Covers an object destroyed without OnDestroy; a std::thread that is still joinable when
// destroyed would terminate the program.
GameServer::~GameServer() { StopAll(); }

}  // namespace RKGame
