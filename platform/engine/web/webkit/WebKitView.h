#pragma once
// The WebKitGTK engine behind eng::WebView: each view is a borderless GTK window with the page,
// placed over the game window. Needs an X display; GTK's loop is run from WebView::Poll.
#include <filesystem>
#include <string>

namespace eng {

class WebKitViews {
public:
    /// Makes WebView::Create use WebKitGTK.
    static void Install();
    /// Trusts this certificate (a PEM file) for pages of `host` beside the system's authorities
    /// (tests serve their own).
    static void TrustCertificate(const std::filesystem::path& pemFile, const std::string& host);
};

}  // namespace eng
