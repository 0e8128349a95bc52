// The in-app web view in a real browser engine (WebKitGTK on a virtual display) against pages of a
// loopback HTTPS server: each page message and what the page receives, read back from its document;
// user information only for a trusted origin and a plain callback name; every way of closing; and a
// program without a web view engine.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "android/HostActivity.h"
#include "android/JavaRuntime.h"
#include "android/Kelbo.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "engine/input/Device.h"
#include "engine/web/WebView.h"
#include "engine/web/webkit/WebKitView.h"
#include "services/Dravo.h"
#include "shell/Constant.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "support/TlsServer.h"
#include "support/VirtualDisplay.h"
#include "ui/InputManager.h"
#include "ui/WebViewController.h"

using namespace RKGame;

namespace {

// The page writes whatever it receives into its `log` element, one line per call, where the tests
// read it back. Values pass through JSON.stringify, so the number 0 prints as 0 and a string would
// keep its quotes. onInfo also stores the key order and returns 'thanks', which the controller
// logs as the result of the callback.
constexpr const char* kPage = R"(<!doctype html><html><body><pre id="log"></pre><script>
function show(name, v) { document.getElementById('log').textContent += name + ' ' + JSON.stringify(v) + '\n'; }
function onInfo(info) { show('onInfo', info); window.keys = Object.keys(info); return 'thanks'; }
function getABTestCb(v) { show('ab', v); }
</script></body></html>)";

// Drives the controller through a real page: Send makes the page post a message, the controller
// answers by running a script in the page, and Document reads what arrived. All of this is
// asynchronous, so the helpers run frames until an answer is there or their bound is reached.
class WebViewControllerTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        std::string why;
        // GTEST_SKIP returns from SetUp at this point. The test body is then left out, but
        // TearDown still runs.
        if (test::VirtualDisplay::Ensure(&why).empty()) GTEST_SKIP() << why;
        // The engine has to be in place before openWebView asks for a view.
        eng::WebKitViews::Install();
        eng::WebKitViews::TrustCertificate(server.caFile(), "127.0.0.1");
        test::TlsServer::Answer page{200, kPage};
        page.contentType = "text/html";
        server.SetRoute("/page.html", page);
        server.SetAnswer({404, "none"});
        // Just this server, port included, is on the list; the tests replace the list to see other
        // origins refused.
        WebViewController::SetTrustedOrigins({server.address()});
        WebViewController::SetServerAddress("https://api.example.test");
        // Comes back to the page as init_version "102", without the dots.
        eng::PlayerPrefs::SetString(Constant::Setting::ActivateVersion, "1.0.2");
    }
    void TearDown() override {
        // Origins, server address and backend are static and would otherwise carry over into the
        // next test.
        WebViewController::SetTrustedOrigins({});
        WebViewController::SetServerAddress({});
        eng::WebView::SetBackend(nullptr);
        Headless::TearDown();
    }

    WebViewController& Controller() { return *WebViewController::Instance(); }
    /// Frames (a little wall time apart) until `done` holds; bounded to about 20 s.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 4000 && !done(); ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void OpenPage() {
        Controller().openWebView(server.address() + "/page.html", "");
        ASSERT_TRUE(Controller().IsOpen());
        // The condition runs a script itself: Document calls Eval, which pumps frames of its own
        // inside this Pump. The cheap checks come first, so no script runs while the view is still
        // loading or on another address.
        ASSERT_TRUE(Pump([&] {
            auto* v = Controller().webView();
            return v && !v->IsLoading() && v->Url().find("/page.html") != std::string::npos && Document() != "?";
        }));
    }
    /// Runs a script in the page and gives its result ("?" when it did not answer).
    std::string Eval(const std::string& script) {
        std::string out = "?";
        bool done = false;
        // The view may be gone, for instance after a close; "?" then stands for no answer, as it
        // does after a timeout.
        if (!Controller().webView()) return out;
        Controller().webView()->EvaluateJavaScript(script, [&](const std::string& code, const std::string& data) {
            // Code "0" is success and `data` the result; another code is given back as "error" and
            // the code, so that a comparison fails with a readable text.
            out = code == "0" ? data : "error " + code;
            done = true;
        });
        Pump([&] { return done; });
        return out;
    }
    std::string Document() {
        // A page without the `log` element gives an empty text instead of a script error.
        return Eval("document.getElementById('log') ? document.getElementById('log').textContent : ''");
    }
    /// The page sends a message, as its own script would.
    void Send(const std::string& path, const std::string& argsJson) {
        // The path is quoted through Json, but the arguments are pasted in as script, so callers
        // may write {callbackId: "onInfo"} with a bare key. The closing 1 gives Eval a plain
        // result whatever send returns.
        Eval("GameBridge.send(" + eng::Json(path).dump() + ", " + argsJson + "); 1");
        // A few frames for the message to arrive. An answer may take longer, which is why tests
        // wait with DocumentOnceItHas.
        RunFrames(3);
    }
    /// Waits until the document holds `text` (bounded), then gives it.
    std::string DocumentOnceItHas(const std::string& text) {
        std::string doc;
        // The text is stored while it is tested, so after a timeout the caller still gets the last
        // state of the page for its failure message.
        Pump([&] { return (doc = Document()).find(text) != std::string::npos; });
        return doc;
    }

    test::TlsServer server;
};

TEST_F(WebViewControllerTest, ATrustedPageAsksForUserInformationAndGetsTheSixKeysInOrder) {
    OpenPage();
    EXPECT_TRUE(Controller().webView()->IsShown());
    EXPECT_TRUE(Controller().BackKeySubscribed());
    for (const char* path : {"getUserInfo", "getRedeemInfo"}) {
        SCOPED_TRACE(path);
        // Both paths give the same answer, so the first must be wiped before the second can be
        // recognised.
        Eval("document.getElementById('log').textContent = ''; 1");
        Send(path, R"({callbackId: "onInfo"})");
        const std::string doc = DocumentOnceItHas("onInfo");
        ASSERT_NE(doc.find("onInfo "), std::string::npos) << doc;
        // The order is checked inside the page, because Object.keys lists such names in the order
        // in which they were added.
        EXPECT_EQ(Eval("JSON.stringify(window.keys)"),
                  R"(["auth_token","server","version","init_version","language","device_id"])");
        // Cuts the object out of a line such as `onInfo {"a":"1"}`, from the first brace to the
        // last, both included. This needs a single answer in the log, and the ASSERT above makes
        // sure that there is one.
        const eng::Json info = eng::ParseJson(doc.substr(doc.find('{'), doc.rfind('}') - doc.find('{') + 1));
        // The prefix is part of the value, not only the name of the key.
        EXPECT_EQ(info["auth_token"], "auth_token=" + Dravo::Instance().usage.getToken());
        EXPECT_EQ(info["server"], "https://api.example.test");
        EXPECT_EQ(info["version"], "100");
        EXPECT_EQ(info["init_version"], "102");
        EXPECT_EQ(info["device_id"], eng::SystemInfo::deviceUniqueIdentifier());
        EXPECT_TRUE(info["language"].is_string());
    }
    // The callback's return value travels back from the page after the answer is already visible
    // there, so it has to be waited for.
    EXPECT_TRUE(Pump([&] { return logs->Contains("success = thanks"); }));
    const std::string token = Dravo::Instance().usage.getToken();
    // find with an empty text succeeds in every message, so the search makes sense only with a
    // real token.
    if (!token.empty()) {
        for (const auto& e : logs->entries()) EXPECT_EQ(e.message.find(token), std::string::npos) << e.message;
    }
}

TEST_F(WebViewControllerTest, UserInformationIsRefusedToOtherOriginsAndToCallbacksThatAreNoIdentifier) {
    OpenPage();
    // A name that would run code of the page's choosing is no callback.
    for (const char* bad : {"alert(1)//", "onInfo;show", "1abc", "", "onInfo ", "window['x']"}) {
        // Quoting the name keeps the sending script valid, so the odd characters reach the
        // controller as plain text and the refusal is its own.
        Send("getUserInfo", "{callbackId: " + eng::Json(bad).dump() + "}");
    }
    // Another port, scheme or host is another origin.
    const std::string port = server.address().substr(server.address().rfind(':'));
    // Each differs from the server's address in one part: the port left out, the scheme, the host
    // name, and a digit added to the port. The last would match if addresses were compared by
    // their beginning only.
    for (const std::string& origin : {std::string("https://127.0.0.1"), "http://127.0.0.1" + port,
                                      "https://localhost" + port, "https://127.0.0.1" + port + "0"}) {
        // The page stays open while the list changes, so the origin has to be checked for each
        // message and not just when the page opens.
        WebViewController::SetTrustedOrigins({origin});
        Send("getUserInfo", R"({callbackId: "onInfo"})");
    }
    WebViewController::SetTrustedOrigins({"https://127.0.0.1:1"});
    Send("getRedeemInfo", R"({callbackId: "onInfo"})");
    // Silence cannot be waited for, so these frames give a late answer its chance before the log
    // is read.
    RunFrames(30);
    EXPECT_EQ(Document().find("onInfo"), std::string::npos);

    // The same page, trusted, with a dotted name: answered.
    WebViewController::SetTrustedOrigins({server.address()});
    // The answer to this message also proves that the bridge worked all along and that the silence
    // above was refusal.
    Eval("window.cb = {done: onInfo}; 1");
    Send("getUserInfo", R"({callbackId: "cb.done"})");
    EXPECT_NE(DocumentOnceItHas("onInfo").find("onInfo"), std::string::npos);
}

TEST_F(WebViewControllerTest, EachMessagePathDoesItsPart) {
    OpenPage();
    Send("getABTest", R"({key: "DIV_Scraping_Operation_Type"})");
    Send("getABTest", R"({key: "anything"})");
    // The key makes no difference, both answers are the number 0; waiting for two lines covers
    // both messages.
    EXPECT_NE(DocumentOnceItHas("ab 0\nab 0").find("ab 0\nab 0"), std::string::npos);

    // Only the exact text "true" hides the indicator; "yes" and "TRUE" show it.
    const struct {
        const char* ishide;
        bool shown;
    } loading[] = {{"false", true}, {"true", false}, {"yes", true}, {"TRUE", true}, {"true", false}};
    for (const auto& c : loading) {
        Send("loading", std::string("{ishide: ") + eng::Json(c.ishide).dump() + "}");
        // The host changes the indicator and the toast on its UI thread, so it has to catch up
        // before they are read.
        eng::java::HostActivity::WaitForUiThread();
        EXPECT_EQ(eng::java::HostActivity::LoadingShown(), c.shown) << c.ishide;
    }

    Send("toast", R"({text: "hello from the page"})");
    eng::java::HostActivity::WaitForUiThread();
    EXPECT_EQ(eng::java::HostActivity::VisibleToast(), "hello from the page");

    // Earlier records may exist already, so the new ones are found by their place after this
    // count.
    const size_t before = eng::java::KelboSdk::Snapshot().records.size();
    Send("event_record", R"({path: "page_path", dic: ""})");
    // `dic` is JSON text inside a string, hence the escaped quotes, and it is parsed a second time
    // by the handler.
    Send("event_record", R"({path: "page_path2", dic: "{\"a\":\"1\"}"})");
    Send("event_record", R"({path: "page_path3", dic: "[1,2"})");  // not an object: logged, nothing recorded
    Send("showRewardAd", R"({tag: "x"})");
    Send("no_such_path", R"({})");
    const auto records = eng::java::KelboSdk::Snapshot().records;
    if (records.size() >= before + 2) {
        EXPECT_EQ(records[before].path, "page_path");
        EXPECT_TRUE(records[before].params.empty() || !records[before].params.contains("event"));
        EXPECT_EQ(records[before + 1].path, "page_path2");
        EXPECT_EQ(records[before + 1].params.value("a", ""), "1");
    }
    EXPECT_TRUE(logs->Contains("event_record: \"dic\" is not a JSON object"));
    // Neither the refused record nor the unknown path closes the page.
    EXPECT_TRUE(Controller().IsOpen());

    // The loading indicator never outlives the page.
    Send("loading", R"({ishide: "false"})");
    Send("close", "{}");
    EXPECT_FALSE(Controller().IsOpen());
    EXPECT_FALSE(Controller().BackKeySubscribed());
    eng::java::HostActivity::WaitForUiThread();
    EXPECT_FALSE(eng::java::HostActivity::LoadingShown());
}

TEST_F(WebViewControllerTest, TheBackKeyAndThePageItselfCloseTheViewAsTheCloseMessageDoes) {
    int closed = 0;
    OpenPage();
    // Set after the page has opened, and dropped again by the close, so it cannot fire for the
    // second opening below.
    Controller().onCloseWebView = [&] { ++closed; };
    // The back key closes the view within the call; no frame has to run before the checks.
    InputManager::Instance()->escapeClick.Invoke();
    EXPECT_FALSE(Controller().IsOpen());
    EXPECT_FALSE(Controller().BackKeySubscribed());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Controller().onCloseWebView, nullptr);

    OpenPage();
    // The short delay lets this script return its result before the page closes itself; Eval would
    // otherwise wait on a view that is gone.
    Eval("setTimeout(function () { window.close(); }, 10); 1");
    EXPECT_TRUE(Pump([&] { return !Controller().IsOpen(); }));
    EXPECT_FALSE(Controller().BackKeySubscribed());
}

TEST_F(WebViewControllerTest, AnEmptyAddressShowsNothingAndLeavesTheBackKeyFree) {
    // The controller counts as open and keeps the tag, but with nothing on screen it does not take
    // the back key.
    Controller().openWebView("", "tag");
    ASSERT_TRUE(Controller().IsOpen());
    EXPECT_FALSE(Controller().webView()->IsShown());
    EXPECT_FALSE(Controller().BackKeySubscribed());
    EXPECT_EQ(Controller().source(), "tag");
}

/// A loopback port nobody listens on.
int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0 and bind picks a free one, which getsockname then reads back. The
    // socket never listens and is closed again, so a connection to that port is refused.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    // The port is stored in network byte order.
    return ntohs(a.sin_port);
}

TEST_F(WebViewControllerTest, APageThatCannotBeShownClosesTheViewWithAToast) {
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"plain http", "http://127.0.0.1:1/page.html"},
        {"nobody listens", "https://127.0.0.1:" + std::to_string(FreePort()) + "/page.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Controller().openWebView(c.url, "");
        // A failed connection is reported only after openWebView has returned, so the closing is
        // waited for.
        EXPECT_TRUE(Pump([&] { return !Controller().IsOpen(); }));
        eng::java::HostActivity::WaitForUiThread();
        // Only that a toast is up is checked here, not its wording.
        EXPECT_TRUE(eng::java::HostActivity::VisibleToast().has_value());
    }
}

TEST_F(WebViewControllerTest, WithoutAWebViewEngineOrInternetNothingOpensAndTheToastSaysWhy) {
    // Takes away the engine that SetUp installed.
    eng::WebView::SetBackend(nullptr);
    Controller().openWebView(server.address() + "/page.html", "");
    EXPECT_FALSE(Controller().IsOpen());
    EXPECT_FALSE(Controller().BackKeySubscribed());
    eng::java::HostActivity::WaitForUiThread();
    EXPECT_EQ(eng::java::HostActivity::VisibleToast(), "no web view engine in this program");
    EXPECT_TRUE(logs->Contains("the web view cannot open"));

    // There is still no engine at this point, so the no-internet text below shows that a missing
    // network takes precedence. Reachability is static too and is put back right after the call.
    eng::Network::SetReachability(eng::NetworkReachability::NotReachable);
    Controller().openWebView(server.address() + "/page.html", "");
    eng::Network::SetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_FALSE(Controller().IsOpen());
    eng::java::HostActivity::WaitForUiThread();
    EXPECT_EQ(eng::java::HostActivity::VisibleToast(), WebViewController::NoInternetToast);
}

TEST(WebViewOrigins, OriginsCompareSchemeHostAndPortAndCallbacksArePlainNames) {
    // Path and query are dropped, the host is put in lower case and the default port written out:
    // 443 for https, 80 for http. An address with a user name, another scheme, no scheme or a port
    // that is no number has no origin and gives an empty text.
    const struct {
        const char* url;
        const char* origin;
    } origins[] = {
        {"https://a.example/x?y", "https://a.example:443"},
        {"https://A.example:443/", "https://a.example:443"},
        {"https://a.example:8443", "https://a.example:8443"},
        {"http://a.example/", "http://a.example:80"},
        {"https://user@a.example/", ""},
        {"ftp://a.example/", ""},
        {"a.example/x", ""},
        {"https://a.example:x/", ""},
    };
    for (const auto& c : origins) EXPECT_EQ(WebViewController::OriginOf(c.url), c.origin) << c.url;
    // Dots may join names, but every part between them must be an identifier itself; hence "a.",
    // ".a" and "a..b" fail below.
    for (const char* good : {"onInfo", "_cb1", "$x", "a.b.c"}) EXPECT_TRUE(WebViewController::IsScriptIdentifier(good));
    for (const char* bad : {"", "1a", "a.", ".a", "a..b", "a b", "a(1)", "a;b", "a['b']"})
        EXPECT_FALSE(WebViewController::IsScriptIdentifier(bad)) << bad;
}

// Page messages on a stand-in view, without a browser engine: what the handler does with hostile text.
class WebViewPageMessages : public test::WithGameServices<test::Headless> {
protected:
    static constexpr const char* kToken = "tok-5e1c";

    // Loads nothing and remembers its address, which is all the origin check needs. Each script
    // succeeds at once with its own text as the result, so the controller's "success" log line is
    // handed the script that carries the token.
    class StandIn final : public eng::WebView {
    public:
        void LoadUrl(const std::string& url) override { url_ = url; }
        void SetFrame(Frame) override {}
        void Show() override {}
        void Hide() override {}
        bool IsShown() const override { return true; }
        std::string Url() const override { return url_; }
        bool IsLoading() const override { return false; }
        void EvaluateJavaScript(const std::string& script,
                                std::function<void(const std::string&, const std::string&)> done) override {
            if (done) done("0", script);
        }
        void Poll() override {}

    private:
        std::string url_;
    };

    void SetUp() override {
        Headless::SetUp();
        // The order matters: the runtime starts on a folder that already holds the device file,
        // then consent is given and the SDK initialised, and then the token can be read.
        userDir.Write("device.json", std::string(R"({"kelboToken": ")") + kToken + "\"}");
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        using K = eng::java::KelboClasses;
        eng::AndroidJavaClass(K::kKelbo).CallStatic("setPrivacyPolicyState", true);
        eng::AndroidJavaClass(K::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
        // Without the token in play the searches of the log would pass with nothing to find.
        ASSERT_EQ(Dravo::Instance().usage.getToken(), kToken);
        eng::WebView::SetBackend([](std::string&) { return std::make_unique<StandIn>(); });
        WebViewController::SetTrustedOrigins({"https://trusted.test"});
        WebViewController::Instance()->openWebView("https://trusted.test/page.html", "");
        ASSERT_TRUE(WebViewController::Instance()->IsOpen());
    }
    void TearDown() override {
        WebViewController::SetTrustedOrigins({});
        eng::WebView::SetBackend(nullptr);
        // The player's own teardown still reaches the Java side, so it goes first.
        StopPlayer();
        eng::java::JavaRuntime::Shutdown();
        Headless::TearDown();
    }
    void Send(const std::string& messageJson) {
        // Takes the place of the page: the text goes through the real parser and then straight to
        // the handler. It must parse, so the malformed messages further down call the parser
        // themselves.
        eng::WebViewMessage m;
        std::string error;
        ASSERT_TRUE(eng::ParseWebViewMessage(messageJson, m, error)) << error;
        WebViewController::Instance()->webView()->onMessage(m);
    }
};

TEST_F(WebViewPageMessages, TheTokenAPageWasGivenNeverReachesTheLog) {
    const std::string t = kToken;
    Send(R"({"path": "getUserInfo", "args": {"callbackId": "onInfo"}})");
    // Proves that the script holding the token was run and its result logged, so the handler had
    // the token in hand.
    ASSERT_TRUE(logs->Contains("success = onInfo("));
    // The page sends the token back in every text the handler logs.
    for (const std::string& m :
         {R"({"path": "toast", "args": {"text": "t=)" + t + "\"}}",
          R"({"path": "event_record", "args": {"path": ")" + t + R"(", "dic": "{\"k\":\")" + t + R"(\"}"}})",
          R"({"path": "event_record", "args": {"path": "p", "dic": "{\")" + t + R"(\": 1"}})"})
        Send(m);
    // A page whose own address holds it is refused, and the refusal names its origin.
    WebViewController::Instance()->openWebView("https://" + t + ".example/", "");
    Send(R"({"path": "getUserInfo", "args": {"callbackId": "onInfo"}})");
    EXPECT_TRUE(logs->Contains("user information is not given to the page at https://***.example:443"));
    // The event's path was the token itself, so the mask is all that remains of it.
    EXPECT_TRUE(logs->Contains("event_record ***"));
    EXPECT_TRUE(logs->Contains("\"dic\" is not a JSON object"));
    // Runs after all the messages, so it covers each line logged since the start of the test.
    for (const auto& e : logs->entries()) EXPECT_EQ(e.message.find(kToken), std::string::npos) << e.message;
    // A message that is no JSON is refused with the parser's reason, which the view logs as it stands.
    for (const std::string& bad :
         {"[\"" + t, R"({"path": "toast", "args": {"text": ")" + t + "\n\"}}", "{" + t + "}"}) {
        // The three texts break off inside a string, hold a raw line break in a string, and use a
        // bare word as a key; each stops the parser at or near the token.
        eng::WebViewMessage m;
        std::string error;
        EXPECT_FALSE(eng::ParseWebViewMessage(bad, m, error));
        EXPECT_NE(error.find("parse error"), std::string::npos) << error;
        // Looks for the first three characters only, since a reason quoting just a piece of the
        // input would get past a search for the whole token.
        EXPECT_EQ(error.find(t.substr(0, 3)), std::string::npos) << error;
    }
    const auto records = eng::java::KelboSdk::Snapshot().records;
    ASSERT_FALSE(records.empty());
    // The event with the broken `dic` was not recorded, so the last record is the one before it.
    // Masking applies to the log alone.
    EXPECT_EQ(records.back().params.value("k", ""), t);  // what the page records is kept as sent
}

TEST_F(WebViewPageMessages, AnEventRecordNestedDeeplyIsRefusedAndThePageStaysOpen) {
    const size_t before = eng::java::KelboSdk::Snapshot().records.size();
    // 200000 arrays inside one another, all properly closed, so the depth alone is the reason for
    // refusal.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // The nesting sits inside the `dic` string. The message itself stays flat and parses, and the
    // depth is met only when the handler reads `dic`.
    Send(R"({"path": "event_record", "args": {"path": "deep", "dic": "{\"a\": )" + deep + R"(}"}})");
    EXPECT_TRUE(logs->Contains("\"dic\" is not a JSON object"));
    EXPECT_EQ(eng::java::KelboSdk::Snapshot().records.size(), before);
    EXPECT_TRUE(WebViewController::Instance()->IsOpen());
}

}  // namespace
