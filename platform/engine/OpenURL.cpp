/*
 * Hands an address to the installed handler if there is one; otherwise logs it without its query
 * and passes it to the system opener.
 */
#include <functional>
#include <string>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/SystemOpener.h"

namespace eng {

namespace {
std::function<void(std::string_view)>& UrlHandler() {
    static std::function<void(std::string_view)> handler;
    return handler;
}
}  // namespace

void Application::OpenURL(std::string_view url) {
    if (url.empty()) {
        Debug::LogWarning("OpenURL: empty address ignored");
        return;
    }
    if (auto& handler = UrlHandler()) {
        SafeInvoke([&] { handler(url); });
        return;
    }
    // Without a question mark find returns npos, and substr then keeps the whole address.
    Debug::Log(std::string("OpenURL: ").append(url.substr(0, url.find('?'))));  // a query may hold a mail body
    SystemOpener::Open(url);
}

void Application::SetOpenURLHandler(std::function<void(std::string_view)> handler) {
    // An empty function removes the handler, so addresses go to the system opener again.
    UrlHandler() = std::move(handler);
}

}  // namespace eng
