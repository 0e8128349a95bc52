#pragma once
// The level report to the maker's tracking server: an HTTPS GET carrying the SDK user's token.
// Transfers run on worker threads; their completion is handled on the main thread, in Update.
// The token never reaches a log line: addresses are logged with its value left out.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"
#include "engine/Routine.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

struct ServerDef {
    static constexpr std::string_view UrlSendKeyEvent = "/pandrel_v3/quarro_general/vorlen_brisk/set_ringtone_event";
    static constexpr std::string_view TokenKey = "_token";
    static constexpr std::string_view KeyActionGameLevel = "game_level";
    static constexpr int ResultCodeOK = 2000;
    static constexpr int TimeOut = 15;  ///< seconds
};

class GameServer : public MonoSingleton<GameServer> {
    ENG_TYPE(GameServer, MonoSingleton<GameServer>)
public:
    /// Called with whether the request succeeded and, on success, the answer's "result".
    using ResponseCallback = std::function<void(bool success, const eng::Json& data)>;

    /// The global configuration's name of the tracking server's address.
    static constexpr std::string_view ServerAddressConfig = "Server.Address";
    /// Scheme and host of the tracking server, "https://host[:port]", in place of the configured
    /// one; empty (the default) leaves it to the configuration. An address that is not https is refused.
    static void SetServerAddress(std::string address);
    /// The address set here, else the configuration's "Server.Address"; empty when neither gives an
    /// https address, and then no report is sent.
    static std::string ServerAddress();
    /// The transfer time-out in seconds (ServerDef::TimeOut by default).
    static void SetTimeOut(double seconds);
    /// Trust anchors in place of the system's (a test's own certificate); empty for the system's.
    static void SetCaFile(std::filesystem::path file);

    /// Reports the key action "game_level".
    void SendKeyAction();
    /// GET on ServerAddress + urlPath with the token and the given alternating keys and values.
    void HandleNormalRequest(std::string_view urlPath, ResponseCallback dataCallback,
                             const std::vector<std::string>& urlParam);
    /// Starts the request: a GET without a body or another method with one. The callback runs on
    /// the main thread, from Update, once the transfer has ended.
    void CoWebRequest(const std::string& url, const std::string& method, const std::optional<eng::Json>& postData,
                      ResponseCallback responseCallback);
    /// The answer's "result" when the answer is a JSON object with "result_code" 2000; errors logged.
    static std::optional<eng::Json> CheckParseResponseData(const std::string& url, const std::string& strMsg,
                                                           int64_t sendRequestTime);
    /// "k1=v1&k2=v2" from alternating keys and values, the values escaped; a lone last key is dropped.
    static std::string ParseUrlGetParam(const std::vector<std::string>& arr);
    std::string GetToken();
    void OnKeyActionResponse(bool success, const eng::Json& data);
    /// Reports the key action every 120 s for ever; nothing starts it.
    eng::Routine CoContinueSendKeyAction();

    /// Blocks until no transfer is running (their callbacks still wait for Update); false on time-out.
    bool WaitForTransfers(std::chrono::milliseconds timeout);
    size_t requestsInFlight() const;

    void Update() override;
    void OnDestroy() override;
    ~GameServer() override;

private:
    struct Request;
    void Finish(Request& r);
    void StopAll();

    mutable std::mutex mutex_;
    std::condition_variable finished_;
    std::vector<std::shared_ptr<Request>> requests_;
};

}  // namespace RKGame
