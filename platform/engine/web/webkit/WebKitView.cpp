#include "engine/web/webkit/WebKitView.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <deque>
#include <vector>

#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/web/WebView.h"

namespace eng {
namespace {

constexpr const char* Channel = "game";
constexpr const char* BridgeScript =
    "window.GameBridge = { send: function (path, args) {"
    " window.webkit.messageHandlers.game.postMessage(JSON.stringify({path: String(path), args: args || {}}));"
    "} };";

struct Pending {
    std::string pem, host;
};
std::vector<Pending>& PendingCertificates() {
    static std::vector<Pending> p;
    return p;
}

/// GTK starts once per process; false for good when there is no display.
bool StartGtk(std::string& whyNot) {
    static int state = 0;  // 0 untried, 1 running, 2 unavailable
    static std::string reason;
    if (state == 0) {
        // Software drawing: a virtual display has no GPU buffers to share.
        setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 0);
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) {
            reason = "no display for the web view";
            state = 2;
        } else if (!gtk_init_check(nullptr, nullptr)) {
            reason = std::string("the web view cannot open the display ") + display;
            state = 2;
        } else {
            state = 1;
        }
    }
    if (state == 1) {
        for (const Pending& p : PendingCertificates()) {
            GError* err = nullptr;
            GTlsCertificate* cert = g_tls_certificate_new_from_file(p.pem.c_str(), &err);
            if (!cert) {
                Debug::LogError(std::string("web view: cannot read certificate ") + p.pem + ": " +
                                (err ? err->message : "?"));
                if (err) g_error_free(err);
                continue;
            }
            webkit_web_context_allow_tls_certificate_for_host(webkit_web_context_get_default(), cert, p.host.c_str());
            g_object_unref(cert);
        }
        PendingCertificates().clear();
    }
    whyNot = reason;
    return state == 1;
}

bool IsHttps(const char* uri) { return uri && g_ascii_strncasecmp(uri, "https://", 8) == 0; }

class WebKitView final : public WebView {
public:
    WebKitView() {
        content_ = webkit_user_content_manager_new();
        WebKitUserScript* script =
            webkit_user_script_new(BridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content_, script);
        webkit_user_script_unref(script);
        webkit_user_content_manager_register_script_message_handler(content_, Channel);
        g_signal_connect(content_, "script-message-received::game", G_CALLBACK(OnScriptMessage), alive_);

        view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_));
        WebKitSettings* settings = webkit_web_view_get_settings(view_);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
        g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), alive_);
        g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), alive_);
        g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), alive_);
        g_signal_connect(view_, "close", G_CALLBACK(OnClose), alive_);

        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
        gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
        gtk_window_set_title(GTK_WINDOW(window_), "page");
        // A spinner over the page while it loads.
        GtkWidget* overlay = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(view_));
        spinner_ = gtk_spinner_new();
        gtk_widget_set_size_request(spinner_, 64, 64);
        gtk_widget_set_halign(spinner_, GTK_ALIGN_CENTER);
        gtk_widget_set_valign(spinner_, GTK_ALIGN_CENTER);
        gtk_widget_set_no_show_all(spinner_, TRUE);
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), spinner_);
        gtk_container_add(GTK_CONTAINER(window_), overlay);
        g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), alive_);
        SetFrame({0, 0, Screen::width(), Screen::height()});
    }

    ~WebKitView() override {
        // Evaluations still running find the token dead and drop their answers.
        alive_->view = nullptr;
        g_signal_handlers_disconnect_by_data(content_, alive_);
        g_signal_handlers_disconnect_by_data(view_, alive_);
        g_signal_handlers_disconnect_by_data(window_, alive_);
        webkit_user_content_manager_unregister_script_message_handler(content_, Channel);
        gtk_widget_destroy(window_);
        g_object_unref(content_);
        Pump();
        Release(alive_);
    }

    void LoadUrl(const std::string& url) override {
        if (!IsHttps(url.c_str())) {
            Queue([this, url] {
                if (onPageError) onPageError(-1, "refused to open " + url + ": only https pages are shown");
            });
            return;
        }
        webkit_web_view_load_uri(view_, url.c_str());
    }

    void SetFrame(Frame f) override {
        Frame out = f;
        if (auto place = WebView::GetPlacement()) {
            const Frame w = place();
            const double sx = Screen::width() > 0 ? double(w.width) / Screen::width() : 1;
            const double sy = Screen::height() > 0 ? double(w.height) / Screen::height() : 1;
            out = {w.x + int(f.x * sx), w.y + int(f.y * sy), int(f.width * sx), int(f.height * sy)};
        }
        gtk_window_move(GTK_WINDOW(window_), out.x, out.y);
        gtk_window_set_default_size(GTK_WINDOW(window_), std::max(1, out.width), std::max(1, out.height));
        gtk_window_resize(GTK_WINDOW(window_), std::max(1, out.width), std::max(1, out.height));
    }

    void Show() override {
        gtk_widget_show_all(window_);
        shown_ = true;
    }
    void Hide() override {
        gtk_widget_hide(window_);
        shown_ = false;
    }
    bool IsShown() const override { return shown_; }
    std::string Url() const override {
        const char* uri = webkit_web_view_get_uri(view_);
        return uri ? uri : "";
    }
    bool IsLoading() const override { return webkit_web_view_is_loading(view_); }

    void EvaluateJavaScript(const std::string& script,
                            std::function<void(const std::string&, const std::string&)> done) override {
        auto* call = new Evaluation{Hold(alive_), std::move(done)};
        webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, OnEvaluated, call);
    }

    void Poll() override {
        Pump();
        std::deque<std::function<void()>> now;
        now.swap(events_);
        for (auto& e : now) e();
    }

private:
    // A token the GLib callbacks hold: it points at the view while it lives.
    struct Token {
        WebKitView* view;
        int refs;
    };
    struct Evaluation {
        Token* token;
        std::function<void(const std::string&, const std::string&)> done;
    };
    static Token* Hold(Token* t) {
        ++t->refs;
        return t;
    }
    static void Release(Token* t) {
        if (--t->refs == 0) delete t;
    }

    static void Pump() {
        for (int i = 0; i < 200 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
    }
    void Queue(std::function<void()> e) { events_.push_back(std::move(e)); }
    static WebKitView* Of(gpointer data) { return static_cast<Token*>(data)->view; }

    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
        WebKitView* self = Of(data);
        if (!self) return;
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        std::string text;
        if (jsc_value_is_string(value)) {
            char* s = jsc_value_to_string(value);
            text = s ? s : "";
            g_free(s);
        }
        WebViewMessage message;
        std::string error;
        if (!ParseWebViewMessage(text, message, error)) {
            Debug::LogError("web view: a page message was ignored: " + error);
            return;
        }
        self->Queue([self, message] {
            if (self->onMessage) self->onMessage(message);
        });
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        WebKitView* self = Of(data);
        if (!self) return;
        if (event == WEBKIT_LOAD_STARTED) {
            gtk_widget_show(self->spinner_);
            gtk_spinner_start(GTK_SPINNER(self->spinner_));
        }
        if (event != WEBKIT_LOAD_FINISHED) return;
        gtk_spinner_stop(GTK_SPINNER(self->spinner_));
        gtk_widget_hide(self->spinner_);
        const char* uri = webkit_web_view_get_uri(view);
        std::string url = uri ? uri : "";
        self->Queue([self, url] {
            if (self->onPageFinished) self->onPageFinished(url);
        });
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
        WebKitView* self = Of(data);
        if (!self) return TRUE;
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return TRUE;
        const int code = error ? error->code : -1;
        const std::string text = error ? error->message : "page failed";
        Debug::LogWarning(std::string("web view: ") + (uri ? uri : "") + ": " + text);
        self->Queue([self, code, text] {
            if (self->onPageError) self->onPageError(code, text);
        });
        return TRUE;
    }

    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
        auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = webkit_uri_request_get_uri(request);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || !IsHttps(uri)) {
            // Pages stay in this view and on https; the rest is refused, redirects included.
            Debug::LogWarning(std::string("web view: refused to open ") + (uri ? uri : ""));
            webkit_policy_decision_ignore(decision);
            WebKitView* self = Of(data);
            if (self && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION &&
                webkit_navigation_action_is_redirect(action)) {
                std::string text = std::string("refused a redirect to ") + (uri ? uri : "");
                self->Queue([self, text] {
                    if (self->onPageError) self->onPageError(-1, text);
                });
            }
            return TRUE;
        }
        return FALSE;
    }

    static void OnClose(WebKitWebView*, gpointer data) {
        WebKitView* self = Of(data);
        if (!self) return;
        self->Queue([self] {
            if (self->onShouldClose) self->onShouldClose();
        });
    }

    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        OnClose(nullptr, data);
        return TRUE;  // the owner destroys the view
    }

    static void OnEvaluated(GObject* object, GAsyncResult* res, gpointer data) {
        auto* call = static_cast<Evaluation*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), res, &error);
        std::string code = "0", text;
        if (!value) {
            code = error ? std::to_string(error->code == 0 ? -1 : error->code) : "-1";
            text = error ? error->message : "the script failed";
        } else {
            if (!jsc_value_is_undefined(value)) {
                char* s = jsc_value_to_string(value);
                text = s ? s : "";
                g_free(s);
            }
            g_object_unref(value);
        }
        if (error) g_error_free(error);
        if (WebKitView* self = call->token->view) {
            auto done = std::move(call->done);
            self->Queue([done, code, text] {
                if (done) done(code, text);
            });
        }
        Release(call->token);
        delete call;
    }

    Token* alive_ = new Token{this, 1};
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    GtkWidget* spinner_ = nullptr;
    bool shown_ = false;
    std::deque<std::function<void()>> events_;
};

}  // namespace

void WebKitViews::Install() {
    WebView::SetBackend([](std::string& whyNot) -> std::unique_ptr<WebView> {
        if (!StartGtk(whyNot)) return nullptr;
        return std::make_unique<WebKitView>();
    });
}

void WebKitViews::TrustCertificate(const std::filesystem::path& pemFile, const std::string& host) {
    PendingCertificates().push_back({pemFile.string(), host});  // applied by the next Create
}

}  // namespace eng
