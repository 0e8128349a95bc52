#pragma once
// The publisher's pages and customer-service mail, handed to the system through the host activity.
// The site and the mail address are settings of the global configuration. When nothing can open an
// address, a toast tells the player where to go instead.
#include <string>
#include <string_view>

namespace RKGame {

class SystemPages {
public:
    static constexpr const char* SiteSetting = "Publisher.Site";
    static constexpr const char* MailSetting = "Publisher.CustomerServiceMail";
    static constexpr const char* DefaultSite = "https://www.merrowlin.com";
    static constexpr const char* DefaultMail = "service@merrowlin.com";
    static constexpr const char* OpenPageByHandKey = "7101";  ///< "Open {0} in your browser."
    static constexpr const char* WriteByHandKey = "7102";     ///< "Write to us at {0}."

    /// The configured site without a trailing "/".
    static std::string PublisherSite();
    static std::string CustomerServiceMail();
    /// The page at `path` ("/merrowlin/...") of the publisher's site.
    static void OpenPublisherPage(std::string_view path);
    static void OpenPage(const std::string& address);
    /// "mailto:" + address + "?subject=" + subject + "&body=" + body, each escaped.
    static std::string MailTo(std::string_view address, std::string_view subject, std::string_view body);
    static void SendMail(std::string_view address, std::string_view subject, std::string_view body);
};

}  // namespace RKGame
