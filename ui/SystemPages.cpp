/*
 * Builds web and mail addresses from the configured settings and hands them to
 * AndroidUtil::OpenUrl. When that call returns false, a toast names the page or mail address, so
 * the player can go there by hand. The settings are read again at each call, and nothing is cached
 * between calls.
 */
#include "ui/SystemPages.h"

#include "data/GameUtil.h"
#include "data/LocalizationText.h"
#include "framework/ConfigComponent.h"
#include "services/AndroidUtil.h"
#include "shell/GameEntry.h"

namespace RKGame {
namespace {

std::string Setting(const char* name, const char* fallback) {
    std::string value = fallback;
    // Without a config component the fallback stands; with one, the fallback is passed on as
    // GetString's default.
    if (gf::ConfigComponent* config = GameEntry::Config()) value = config->GetString(name, value);
    return value;
}

void ToastWhereToGo(const char* key, const std::string& where) {
    gf::FormatArg arg = where;
    // When the lookup yields no text, the toast shows the bare address instead.
    GameUtil::ShowToast(LocalizationText::Lookup(key, {&arg, 1}).value_or(where));
}

}  // namespace

std::string SystemPages::PublisherSite() {
    // Paths bring their own leading "/", so a slash kept here would be doubled in the joined
    // address.
    std::string site = Setting(SiteSetting, DefaultSite);
    while (!site.empty() && site.back() == '/') site.pop_back();
    return site;
}

std::string SystemPages::CustomerServiceMail() { return Setting(MailSetting, DefaultMail); }

void SystemPages::OpenPublisherPage(std::string_view path) { OpenPage(PublisherSite().append(path)); }

void SystemPages::OpenPage(const std::string& address) {
    if (!AndroidUtil::OpenUrl(address)) ToastWhereToGo(OpenPageByHandKey, address);
}

std::string SystemPages::MailTo(std::string_view address, std::string_view subject, std::string_view body) {
    return "mailto:" + GameUtil::MyEscapeURL(address) + "?subject=" + GameUtil::MyEscapeURL(subject) +
           "&body=" + GameUtil::MyEscapeURL(body);
}

void SystemPages::SendMail(std::string_view address, std::string_view subject, std::string_view body) {
    // The toast gets the plain address, not the escaped "mailto:" form, because the player has to
    // read it.
    if (!AndroidUtil::OpenUrl(MailTo(address, subject, body))) ToastWhereToGo(WriteByHandKey, std::string(address));
}

}  // namespace RKGame
