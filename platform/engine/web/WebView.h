#pragma once
// An in-app web page over the game: loads https pages only, passes the page's messages to the game
// and runs the game's script answers in the page. Pages send with
//     window.GameBridge.send("path", {name: "text", ...});
// A browser engine is plugged in by the program (the desktop host and the tests use WebKitGTK);
// without one, or without a display, Create says why and gives none.
// Everything runs on the main thread: the owner calls Poll() every frame, and callbacks come from it.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace eng {

struct WebViewMessage {
    std::string path;
    std::map<std::string, std::string> args;  ///< non-text values arrive as their JSON
};

/// Splits a page message ({"path": "...", "args": {...}}); false with the reason for anything else.
bool ParseWebViewMessage(const std::string& json, WebViewMessage& out, std::string& error);

class WebView {
public:
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;  ///< in screen pixels, origin top-left
    };
    /// The game window on the display, where the host has one; views cover the part their frame names.
    using Placement = std::function<Frame()>;
    using Backend = std::function<std::unique_ptr<WebView>(std::string& whyNot)>;

    virtual ~WebView() = default;

    /// Non-https addresses are refused: the page-error callback gets them.
    virtual void LoadUrl(const std::string& url) = 0;
    virtual void SetFrame(Frame frame) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsShown() const = 0;
    /// The address of the page loaded now (empty before the first).
    virtual std::string Url() const = 0;
    virtual bool IsLoading() const = 0;
    /// Runs the script in the page; `done` gets "0" and the result's text, or an error code and the
    /// error's text.
    virtual void EvaluateJavaScript(const std::string& script,
                                    std::function<void(const std::string& code, const std::string& data)> done) = 0;
    /// Hands over what happened since the last call.
    virtual void Poll() = 0;

    std::function<void(const WebViewMessage&)> onMessage;
    std::function<void(int errorCode, const std::string& errorMessage)> onPageError;
    std::function<void(const std::string& url)> onPageFinished;
    /// The page asked to close itself; true lets it.
    std::function<bool()> onShouldClose;

    /// A new view; null with the reason when no engine or display is there.
    static std::unique_ptr<WebView> Create(std::string& whyNot);
    static void SetBackend(Backend backend);
    static bool HasBackend();
    static void SetPlacement(Placement placement);
    static Placement GetPlacement();
};

}  // namespace eng
