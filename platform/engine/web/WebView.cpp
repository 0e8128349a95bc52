#include "engine/web/WebView.h"

#include "engine/Json.h"

namespace eng {
namespace {
WebView::Backend& TheBackend() {
    static WebView::Backend b;
    return b;
}
WebView::Placement& ThePlacement() {
    static WebView::Placement p;
    return p;
}
}  // namespace

bool ParseWebViewMessage(const std::string& json, WebViewMessage& out, std::string& error) {
    try {
        const Json j = ParseJson(json);
        if (!j.is_object()) throw std::runtime_error("not an object");
        auto path = j.find("path");
        if (path == j.end() || !path->is_string()) throw std::runtime_error("no text \"path\"");
        out = WebViewMessage{path->get<std::string>(), {}};
        if (auto args = j.find("args"); args != j.end() && !args->is_null()) {
            if (!args->is_object()) throw std::runtime_error("\"args\" is not an object");
            for (auto it = args->begin(); it != args->end(); ++it)
                out.args[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
        }
        return true;
    } catch (const Json::parse_error& e) {
        // The parser quotes the last bytes it read, which may hold what the page was given.
        const std::string what = e.what();
        error = what.substr(0, what.find("; last read:"));
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

std::unique_ptr<WebView> WebView::Create(std::string& whyNot) {
    if (!TheBackend()) {
        whyNot = "no web view engine in this program";
        return nullptr;
    }
    return TheBackend()(whyNot);
}

void WebView::SetBackend(Backend backend) { TheBackend() = std::move(backend); }
bool WebView::HasBackend() { return static_cast<bool>(TheBackend()); }
void WebView::SetPlacement(Placement placement) { ThePlacement() = std::move(placement); }
WebView::Placement WebView::GetPlacement() { return ThePlacement(); }

}  // namespace eng
