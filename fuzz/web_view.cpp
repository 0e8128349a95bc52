// The in-app web view's page messages as the game handles them, on a stand-in view without a browser
// engine. Input: the page's address on the first line, then one line per event: a page message
// ({"path": ..., "args": {...}}, read as the bridge reads it), or "!close" (the page closes itself),
// "!back" (the back key), "!error <text>" (a page error). Two origins are trusted.
// Aborts when user information reaches a page of another origin or a callback that is no plain name,
// or when the SDK token shows up in a log line.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "android/AndroidJava.h"
#include "android/Kelbo.h"
#include "engine/Log.h"
#include "engine/web/WebView.h"
#include "services/Dravo.h"
#include "ui/InputManager.h"
#include "ui/WebViewController.h"

namespace {

constexpr const char* kToken = "fuzz-token-7f3a9c";

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

/// Whether `url` is on one of the trusted origins, by plain prefix: a stricter reading than the game's.
bool OnTrustedOrigin(const std::string& url) {
    const std::string u = Lower(url);
    for (const char* origin : {"https://trusted.test", "http://127.0.0.1:8080"}) {
        const std::string o = origin;
        for (const std::string& prefix : {o, o + ":443"}) {
            if (u.compare(0, prefix.size(), prefix) != 0) continue;
            if (u.size() == prefix.size() || std::string("/?#").find(u[prefix.size()]) != std::string::npos)
                return true;
        }
    }
    return false;
}

class StandInView final : public eng::WebView {
public:
    void LoadUrl(const std::string& url) override { url_ = url; }
    void SetFrame(Frame) override {}
    void Show() override { shown_ = true; }
    void Hide() override { shown_ = false; }
    bool IsShown() const override { return shown_; }
    std::string Url() const override { return url_; }
    bool IsLoading() const override { return false; }
    void EvaluateJavaScript(const std::string& script,
                            std::function<void(const std::string&, const std::string&)> done) override {
        if (script.find(kToken) != std::string::npos) {
            if (!OnTrustedOrigin(url_)) {
                std::fprintf(stderr, "user information went to %s\n", url_.c_str());
                std::abort();
            }
            const std::string callee = script.substr(0, script.find('('));
            if (callee.empty() || callee.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                           "0123456789_$.") != std::string::npos) {
                std::fprintf(stderr, "user information went to the script %s\n", callee.c_str());
                std::abort();
            }
        }
        // The page answers with what it was sent.
        if (done) answers_.push_back([done, script] { done("0", script); });
    }
    void Poll() override {
        auto answers = std::move(answers_);
        for (auto& a : answers) a();
    }

private:
    std::string url_;
    bool shown_ = false;
    std::vector<std::function<void()>> answers_;
};

StandInView* g_view = nullptr;

/// A Java side whose SDK runs with the token, as after the player's consent.
void StartJava(fuzz::World& world) {
    world.StartJava();
    eng::AndroidJavaClass(eng::java::KelboClasses::kKelbo).CallStatic("setPrivacyPolicyState", true);
    eng::AndroidJavaClass(eng::java::KelboClasses::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    if (RKGame::Dravo::Instance().usage.getToken() != kToken) {
        std::fprintf(stderr, "the SDK did not take the token\n");
        std::abort();
    }
}

void Setup(fuzz::World& world) {
    world.WriteUserFile("device.json", std::string(R"({"kelboToken": ")") + kToken + "\"}");
    StartJava(world);
    RKGame::WebViewController::SetTrustedOrigins({"https://trusted.test", "http://127.0.0.1:8080"});
    RKGame::WebViewController::SetServerAddress("https://api.trusted.test");
    eng::WebView::SetBackend([](std::string&) {
        auto view = std::make_unique<StandInView>();
        g_view = view.get();
        return view;
    });
    eng::Debug::Subscribe([](const eng::LogEntry& e) {
        if (e.message.find(kToken) != std::string::npos) {
            std::fprintf(stderr, "the token was logged: %s\n", e.message.c_str());
            std::abort();
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    static const bool ready = (Setup(world), true);
    (void)ready;
    auto* controller = RKGame::WebViewController::Instance();
    if (!controller) std::abort();

    auto [url, events] = fuzz::SplitHeader(fuzz::Text(data, size));
    controller->openWebView(std::string(url), "fuzz");
    StandInView* view = g_view;
    for (int n = 0; n < 64 && !events.empty(); ++n) {
        auto [line, rest] = fuzz::SplitHeader(events);
        if (line.empty() && rest.size() == events.size()) line = std::exchange(rest, {});
        events = rest;
        if (!view || !view->onMessage) break;
        if (line == "!close") {
            if (view->onShouldClose) (void)view->onShouldClose();
        } else if (line == "!back") {
            if (auto* input = RKGame::InputManager::Instance()) input->escapeClick.Invoke();
        } else if (line.substr(0, 7) == "!error ") {
            if (view->onPageError) view->onPageError(-1, std::string(line.substr(7)));
        } else {
            eng::WebViewMessage message;
            std::string error;
            if (eng::ParseWebViewMessage(std::string(line), message, error)) view->onMessage(message);
        }
        controller->Update();  // the page's answers; a closed view is freed here
        if (!controller->IsOpen()) view = nullptr;
    }
    controller->OnClose();
    controller->Update();
    g_view = nullptr;
    // The Java side's threads finish within the input, and what the page recorded is dropped: memory
    // held past the input costs a leak check.
    world.SettleJava();
    eng::java::KelboSdk::DropRecords();
    return 0;
}
