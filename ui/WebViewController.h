#pragma once
// The in-app web page over the whole screen (an ad's landing page) and what the game does with
// the page's messages: close, the loading indicator, toasts, tracking records, and answers of user
// information (only to trusted origins) and A/B values through script calls in the page.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/web/WebView.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

using OnCloseWebViewEvent = std::function<void()>;

class WebViewController : public MonoSingleton<WebViewController> {
    ENG_TYPE(WebViewController, MonoSingleton<WebViewController>)

public:
    static constexpr const char* TrustedOriginsConfig = "WebView.TrustedOrigins";
    static constexpr const char* ServerAddressConfig = "WebView.ServerAddress";
    static constexpr const char* NoInternetToast = "Oops! There is no Internet connection.";

    bool ReceivesUpdates() const override { return true; }
    void Update() override;
    void OnDestroy() override;

    void openWebView(const std::string& url, const std::string& sou);
    void OnClose();
    void hideWebView();

    void OnReceivedMessage(const eng::WebViewMessage& message);
    void OnPageErrorReceived(int errorCode, const std::string& errorMessage);
    bool WebView_OnShouldClose();

    void getUserInfoBack(const std::string& funName);
    void getABTestCb(const std::string& key);
    void adRewardBack(const std::string& status);

    /// The user information in answer order.
    static std::string UserInfoJson();
    /// Scheme, host and port (the scheme's default when absent), lower case; empty when `url` is no
    /// absolute http(s) address.
    static std::string OriginOf(const std::string& url);
    /// A plain script identifier: a letter, "_" or "$", then those or digits; dotted paths allowed.
    static bool IsScriptIdentifier(const std::string& name);

    static std::vector<std::string> TrustedOrigins();
    static std::string ServerAddress();
    /// Settings of this run in place of the configured ones (empty restores them).
    static void SetTrustedOrigins(std::vector<std::string> origins);
    static void SetServerAddress(std::string address);

    eng::WebView* webView() const { return webView_.get(); }
    bool IsOpen() const { return webView_ != nullptr; }
    bool BackKeySubscribed() const { return backSubscribed_; }
    const std::string& source() const { return source_; }
    bool lookedVideo = false;
    OnCloseWebViewEvent onCloseWebView;

private:
    void DestroyView();
    void SubscribeBack(bool on);

    std::unique_ptr<eng::WebView> webView_;
    std::vector<std::unique_ptr<eng::WebView>> retired_;
    std::string source_;
    bool backSubscribed_ = false;
    int backListener_ = -1;
};

}  // namespace RKGame
