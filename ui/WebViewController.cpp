/*
 * Shows a web page over the whole screen and lets it talk to the game. openWebView creates the
 * view, Update polls it, and the view's callbacks lead to OnReceivedMessage, OnPageErrorReceived
 * or OnClose. Replies go back as script calls and are skipped once webView_ is null. A view being
 * closed moves to retired_ and is freed by Update after polling, since closing often happens
 * inside one of its own callbacks. User information is sent just to pages whose origin is on the
 * configured list.
 */
#include "ui/WebViewController.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/input/Device.h"
#include "framework/ConfigComponent.h"
#include "framework/Framework.h"
#include "framework/Language.h"
#include "framework/LocalizationComponent.h"
#include "services/Dravo.h"
#include "services/NativeSample.h"
#include "shell/Constant.h"
#include "shell/GameLog.h"
#include "ui/InputManager.h"

namespace RKGame {
namespace {

GameLog Log() { return GameLog(); }

// Values set from code, which win over the configuration while they are not empty.
struct Overrides {
    std::vector<std::string> origins;
    std::string server;
};
Overrides& TheOverrides() {
    static Overrides o;
    return o;
}

std::string WithoutDots(std::string s) {
    std::erase(s, '.');
    return s;
}

// Gives an empty string when the component or the entry is absent, so callers treat both as not
// set.
std::string ConfigString(const char* name) {
    auto* config = gf::Framework::GetComponent<gf::ConfigComponent>();
    if (!config || !config->HasConfig(name)) return {};
    return config->GetString(name);
}

/// The token hidden wherever it shows up in a text bound for the log.
std::string Redacted(std::string text) {
    const std::string token = Dravo::Instance().usage.getToken();
    // An empty search text matches at any position, so the loop below would not end.
    if (token.empty()) return text;
    // Continues behind the three stars just written. With the token "ab12", "x=ab12;y" becomes
    // "x=***;y" and the search resumes at index 5.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + 3))
        text.replace(at, token.size(), "***");
    return text;
}

}  // namespace

// --- settings ---

std::vector<std::string> WebViewController::TrustedOrigins() {
    if (!TheOverrides().origins.empty()) return TheOverrides().origins;
    std::vector<std::string> out;
    std::stringstream in(ConfigString(TrustedOriginsConfig));
    std::string item;
    // Entries are separated by spaces; double spaces and entries without a usable origin come back
    // empty from OriginOf and are left out.
    while (std::getline(in, item, ' '))
        if (std::string origin = OriginOf(item); !origin.empty()) out.push_back(origin);
    return out;
}

std::string WebViewController::ServerAddress() {
    return TheOverrides().server.empty() ? ConfigString(ServerAddressConfig) : TheOverrides().server;
}

// Stores origins in the same normal form that getUserInfoBack compares with. A list without a
// usable entry puts the configured one back in force.
void WebViewController::SetTrustedOrigins(std::vector<std::string> origins) {
    TheOverrides().origins.clear();
    for (const std::string& o : origins)
        if (std::string origin = OriginOf(o); !origin.empty()) TheOverrides().origins.push_back(origin);
}

void WebViewController::SetServerAddress(std::string address) { TheOverrides().server = std::move(address); }

// Reduces a URL to lower-case scheme, host and port, so that two spellings of one origin compare
// equal as strings. The scheme HTTPS with Host:8443 and a path gives https, host and 8443. An
// empty result means no usable origin.
std::string WebViewController::OriginOf(const std::string& url) {
    const size_t colon = url.find("://");
    if (colon == std::string::npos) return {};
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (scheme != "https" && scheme != "http") return {};
    const size_t start = colon + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // User information before "@" is no part of the origin and often a trick to fake one.
    if (authority.find('@') != std::string::npos || authority.empty()) return {};
    std::transform(authority.begin(), authority.end(), authority.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    std::string host = authority, port;
    const size_t portAt = authority.rfind(':');
    // A "]" after the last colon means the colon belongs to an IPv6 address: "[::1]" has no port,
    // while "[::1]:8080" has 8080.
    if (portAt != std::string::npos && authority.find(']', portAt) == std::string::npos) {
        host = authority.substr(0, portAt);
        port = authority.substr(portAt + 1);
        if (port.empty() || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return {};
    }
    if (host.empty()) return {};
    // Filling in the default port makes an origin written without it equal to one that spells it
    // out.
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    return scheme + "://" + host + ":" + port;
}

// Accepts names joined by dots, such as "app.cb1", and refuses "1a", ".a", "a..b" and "a.".
// getUserInfoBack pastes the name into script text, so brackets, quotes and blanks must not get
// through.
bool WebViewController::IsScriptIdentifier(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    // True while the next character would begin a part of the name, where neither a digit nor a
    // dot may stand.
    bool atStart = true;
    for (char c : name) {
        const bool letter = std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '$';
        if (c == '.') {
            if (atStart) return false;
            atStart = true;
            continue;
        }
        if (!(letter || (!atStart && std::isdigit(static_cast<unsigned char>(c))))) return false;
        atStart = false;
    }
    return !atStart;
}

std::string WebViewController::UserInfoJson() {
    eng::OrderedJson info = eng::OrderedJson::object();
    info["auth_token"] = "auth_token=" + Dravo::Instance().usage.getToken();
    info["server"] = ServerAddress();
    // The page gets versions without dots: "1.2.3" is sent as "123".
    info["version"] = WithoutDots(eng::AppInfo::version());
    info["init_version"] = WithoutDots(eng::PlayerPrefs::GetString(Constant::Setting::ActivateVersion));
    auto* localization = gf::Framework::GetComponent<gf::LocalizationComponent>();
    info["language"] = localization ? std::string(gf::LanguageName(localization->GetLanguage())) : std::string();
    info["device_id"] = eng::SystemInfo::deviceUniqueIdentifier();
    return info.dump();
}

// --- opening and closing ---

void WebViewController::openWebView(const std::string& url, const std::string& sou) {
    if (eng::Network::reachability() == eng::NetworkReachability::NotReachable) {
        // Dropped without being called, because no page was opened.
        onCloseWebView = nullptr;
        NativeSample::Instance().showNativeToast(NoInternetToast);
        return;
    }
    lookedVideo = false;
    // An earlier page is replaced without calling onCloseWebView, which by now may belong to the
    // new one.
    DestroyView();
    std::string whyNot;
    std::unique_ptr<eng::WebView> view = eng::WebView::Create(whyNot);
    source_ = sou;
    if (!view) {
        Log().Error("the web view cannot open {0}: {1}", url, whyNot);
        // Logs the reason and shows it as a toast; OnClose then tells the caller, so a failed
        // opening ends like a closed page.
        OnPageErrorReceived(-1, whyNot);
        OnClose();
        return;
    }
    // A view that was closed may still report what it had queued: only the current one is heard.
    eng::WebView* v = view.get();
    view->onMessage = [this, v](const eng::WebViewMessage& m) {
        if (webView_.get() == v) OnReceivedMessage(m);
    };
    view->onPageError = [this, v](int code, const std::string& text) {
        if (webView_.get() == v) OnPageErrorReceived(code, text);
    };
    view->onShouldClose = [this, v] {
        const bool may = WebView_OnShouldClose();
        if (may && webView_.get() == v) OnClose();
        return may;
    };
    view->SetFrame({0, 0, eng::Screen::width(), eng::Screen::height()});
    webView_ = std::move(view);
    // Without a URL the view exists but is neither shown nor tied to the back key.
    if (url.empty()) return;
    webView_->LoadUrl(url);
    webView_->Show();
    SubscribeBack(true);
}

// Calls the callback while the view still exists and clears it afterwards, so closing again does
// not report twice.
void WebViewController::OnClose() {
    if (onCloseWebView) onCloseWebView();
    DestroyView();
    onCloseWebView = nullptr;
    SubscribeBack(false);
}

// Gives up the view rather than keeping it for later; onCloseWebView is not called.
void WebViewController::hideWebView() { DestroyView(); }

void WebViewController::DestroyView() {
    // The page may have shown the indicator; it never outlives the page.
    if (webView_) NativeSample::Instance().dismissNativeLoading();
    if (!webView_) return;
    webView_->Hide();
    // Freed after its poll: this may run inside one of its own callbacks.
    retired_.push_back(std::move(webView_));
}

void WebViewController::SubscribeBack(bool on) {
    InputManager* input = InputManager::HasInstance() ? InputManager::Instance() : nullptr;
    if (!input) return;
    // The old listener goes first, so repeated openings leave one back-key listener at most.
    if (backSubscribed_) input->escapeClick.RemoveListener(backListener_);
    backSubscribed_ = false;
    if (on) {
        backListener_ = input->escapeClick.AddListener([this] { OnClose(); });
        backSubscribed_ = true;
    }
}

void WebViewController::Update() {
    // Polling comes before the clearing: a callback may retire this very view, and its object has
    // to live until Poll returns.
    if (webView_) webView_->Poll();
    retired_.clear();
}

void WebViewController::OnDestroy() {
    DestroyView();
    SubscribeBack(false);
    // Comes after DestroyView, which has just put the last view on this list.
    retired_.clear();
    MonoSingleton<WebViewController>::OnDestroy();
}

bool WebViewController::WebView_OnShouldClose() { return true; }

void WebViewController::OnPageErrorReceived(int errorCode, const std::string& errorMessage) {
    Log().Warning("web page error {0}: {1}", errorCode, Redacted(errorMessage));
    DestroyView();
    NativeSample::Instance().showNativeToast(errorMessage);
}

// --- page messages ---

void WebViewController::OnReceivedMessage(const eng::WebViewMessage& message) {
    // An argument the page left out reads as an empty string.
    auto arg = [&](const char* name) -> std::string {
        auto it = message.args.find(name);
        return it == message.args.end() ? std::string() : it->second;
    };
    const std::string& path = message.path;
    if (path == "close") {
        OnClose();
    } else if (path == "loading") {
        // Any value other than "true", or none, shows the indicator.
        if (arg("ishide") == "true")
            NativeSample::Instance().dismissNativeLoading();
        else
            NativeSample::Instance().showNativeLoading();
    } else if (path == "toast") {
        NativeSample::Instance().showNativeToast(arg("text"));
        Log().Info("{0}", Redacted(arg("text")));
    } else if (path == "showRewardAd") {
        (void)arg("tag");
    } else if (path == "event_record") {
        Dictionary map;
        const std::string dic = arg("dic");
        if (!dic.empty()) {
            try {
                const auto j = eng::ParseJson<eng::OrderedJson>(dic);
                if (!j.is_object()) throw std::runtime_error("not an object");
                // Strings are recorded as they are and other values as JSON text: a level of 3
                // becomes "3". An empty "dic" still records the event, with no values.
                for (auto it = j.begin(); it != j.end(); ++it)
                    map.Set(it.key(), it->is_string() ? it->get<std::string>() : it->dump());
            } catch (const std::exception& e) {
                Log().Error("event_record: \"dic\" is not a JSON object ({0}); nothing recorded", Redacted(e.what()));
                return;
            }
        }
        Log().Info("event_record {0} {1}", Redacted(arg("path")), Redacted(dic));
        Dravo::Instance().usage.record(arg("path"), map);
    } else if (path == "getUserInfo" || path == "getRedeemInfo") {
        getUserInfoBack(arg("callbackId"));
    } else if (path == "getABTest") {
        getABTestCb(arg("key"));
    }
}

void WebViewController::getUserInfoBack(const std::string& funName) {
    if (!webView_) return;
    // Asks the view for its present address, as the page may have moved on since openWebView.
    const std::string origin = OriginOf(webView_->Url());
    const auto trusted = TrustedOrigins();
    if (origin.empty() || std::find(trusted.begin(), trusted.end(), origin) == trusted.end()) {
        Log().Warning("user information is not given to the page at {0}", origin.empty() ? "?" : Redacted(origin));
        return;
    }
    if (!IsScriptIdentifier(funName)) {
        Log().Warning("user information: the callback name is no script identifier; ignored");
        return;
    }
    // The information is JSON and so can stand directly as the argument of the call.
    webView_->EvaluateJavaScript(funName + "(" + UserInfoJson() + ");",
                                 [](const std::string& code, const std::string& data) {
                                     if (code == "0") Log().Info("success = {0}", Redacted(data));
                                 });
}

// Answers 0 whatever key the page asks for.
void WebViewController::getABTestCb(const std::string&) {
    if (!webView_) return;
    webView_->EvaluateJavaScript("getABTestCb(0);", {});
}

void WebViewController::adRewardBack(const std::string& status) {
    if (!webView_) return;
    Log().Info("-=-= 成功激励 b =-=-");
    eng::OrderedJson j = eng::OrderedJson::object();
    j["status"] = status;
    // Dumping through JSON quotes and escapes the status, so a quotation mark in it cannot break
    // the script: "ok" arrives as an object whose status is "ok".
    webView_->EvaluateJavaScript("adRewardBack(" + j.dump() + ");",
                                 [](const std::string& code, const std::string& data) {
                                     Log().Info("-=-= 成功激励 c =-=-");
                                     if (code == "0") Log().Info("success = {0}", data);
                                 });
}

}  // namespace RKGame
