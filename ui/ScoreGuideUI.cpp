/*
 * Decides whether to ask for a rating, runs the star dialog and records the answer. Show checks
 * the remote value, the app version and the stored counts, then opens the form with the close
 * callback as its user data, which OnOpen takes out again. OnLightStar holds the current choice,
 * and the submit and later handlers add to the counts that the next Show reads. OnClose saves the
 * settings.
 */
#include "ui/ScoreGuideUI.h"

#include <algorithm>
#include <charconv>

#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Player.h"
#include "engine/WallClock.h"
#include "engine/input/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/LocalizationComponent.h"
#include "framework/SettingComponent.h"
#include "services/NativeSample.h"
#include "services/RemoteConfigManager.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/MessageManager.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormType.h"

namespace RKGame {
namespace {

constexpr GameLog kLog("ScoreGuideUI");
constexpr const char* kGameTitle = "Tarnwick";

// Succeeds only if the whole text is one number, so "12" passes while "" and "12a" fail. After
// "12a" out already holds 12, so callers must test the result first.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && !text.empty();
}

int SettingInt(const char* key) {
    gf::SettingComponent* setting = GameEntry::Setting();
    return setting ? setting->GetInt(key, 0) : 0;
}

// Does nothing without a settings component, in which case the counts keep reading as 0.
void AddToSetting(const char* key, int n) {
    if (gf::SettingComponent* setting = GameEntry::Setting()) setting->SetInt(key, setting->GetInt(key, 0) + n);
}

// Unix seconds of the last postponement. A missing or unreadable value gives 0, so the waiting
// time in Show counts as long past.
int64_t LastLaterTime() {
    gf::SettingComponent* setting = GameEntry::Setting();
    int64_t t = 0;
    if (!setting || !ParseWhole(setting->GetString(ScoreGuideUI::PREFSKEY_TIMESTAMP, "0"), t)) return 0;
    return t;
}

std::string DictionaryText(const char* key) {
    gf::LocalizationComponent* loc = GameEntry::Localization();
    return loc ? loc->GetString(key) : std::string();
}

}  // namespace

void ScoreGuideUI::Reflect(eng::Reflector<ScoreGuideUI>& r) {
    r.Field("usText", &ScoreGuideUI::usText)
        .Field("tipText", &ScoreGuideUI::tipText)
        .Field("stars", &ScoreGuideUI::stars)
        .Field("selectSprite", &ScoreGuideUI::selectSprite)
        .Field("unSelectSprite", &ScoreGuideUI::unSelectSprite)
        .Field("laterButton", &ScoreGuideUI::laterButton)
        .Field("submitButton", &ScoreGuideUI::submitButton)
        .Field("Panle", &ScoreGuideUI::Panle)
        .Field("submitImage", &ScoreGuideUI::submitImage)
        .Field("submitText", &ScoreGuideUI::submitText)
        .Method("OnLightStar", &ScoreGuideUI::OnLightStar)
        .Method("OnLaterButton", &ScoreGuideUI::OnLaterButton)
        .Method("OnSubmitButton", &ScoreGuideUI::OnSubmitButton)
        .Method("LaterClose", &ScoreGuideUI::LaterClose);
}

int ScoreGuideUI::LaterCnt() { return SettingInt(PREFSKEY_LATER_COUNT); }
int ScoreGuideUI::SubmitCnt() { return SettingInt(PREFSKEY_SUBMIT_COUNT); }
bool ScoreGuideUI::IsFirstOpenScoreGuide() { return SubmitCnt() <= 0 && LaterCnt() <= 0; }
// Counts answers rather than openings: a prompt closed without an answer adds nothing.
int ScoreGuideUI::ShowCount() { return SubmitCnt() + LaterCnt(); }

void ScoreGuideUI::Show(std::function<void()> closeAction) {
    const RemoteConfigManager* remoteConfig = RemoteConfigManager::Instance();
    const std::string remote = remoteConfig ? remoteConfig->evaluationShouldShow : std::string();
    if (remote.empty()) {
        kLog.Warning(" 远程配置为为空,请检测配置！！！");
        return;
    }
    // Captures closeAction by reference, so it must not run after the move into OpenUIForm; that
    // branch returns at once.
    auto finish = [&] {
        if (closeAction) closeAction();
    };
    const eng::Json config = eng::TryParseJson(remote);
    const eng::Json* android = config.is_object() && config.contains("android") ? &config["android"] : nullptr;
    // An absent key yields a null Json, which fails the type test, so missing and wrongly typed
    // values end in the same error.
    if (!android || !android->is_object() || !android->value("version", eng::Json()).is_number_integer() ||
        !android->value("should_show", eng::Json()).is_boolean()) {
        kLog.Error("the rating prompt's remote value is not {\"android\":{\"version\":N,\"should_show\":B}}: {0}",
                   remote);
        finish();
        return;
    }
    std::string digits = eng::AppInfo::version();
    // The version is compared as one number: "1.2.3" becomes 123, and the prompt needs a remote
    // version of at least 124. A version with letters does not parse and never prompts.
    std::erase(digits, '.');
    int64_t appVersion = 0;
    const bool versionOk = ParseWhole(digits, appVersion);
    const int64_t now = eng::WallClock::UnixSeconds();
    if (versionOk && appVersion < (*android)["version"].get<int64_t>() && (*android)["should_show"].get<bool>() &&
        SubmitCnt() < SUBMIT_SHOW_TIMES && LaterCnt() < LATER_SHOW_TIMES &&
        now - LastLaterTime() >= LATER_SHOW_INTERVAL) {
        UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::ScoreGuideUI, std::move(closeAction), true);
        return;
    }
    finish();
}

void ScoreGuideUI::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    // Clearing the stars does not touch the submit button, so it is disabled and dimmed separately
    // below.
    OnLightStar(0);
    // A low rating hides the panel, so a reopened form has to show it again.
    if (eng::GameObject* panel = Panle.get()) panel->SetActive(true);
    if (eng::Button* submit = submitButton.get()) submit->set_interactable(false);
    SetButtonStyle(0.7f);
    // Reset first, so a callback from an earlier opening cannot run for this one. The cast matches
    // just a std::function<void()>; a bare lambda as user data would be ignored.
    actionOnClose = nullptr;
    if (const auto* action = std::any_cast<std::function<void()>>(&userData)) actionOnClose = *action;
    const bool first = IsFirstOpenScoreGuide();
    if (eng::Text* tip = tipText.get()) {
        gf::LocalizationComponent* loc = GameEntry::Localization();
        tip->set_text(first ? DictionaryText("9") : (loc ? loc->GetString("13", kGameTitle) : std::string()));
    }
    if (eng::Text* us = usText.get()) us->gameObject()->SetActive(first);
    // Logs 1 for a player who has not answered before and 2 for one who has.
    TLog::rate_show(first ? 1 : 2);
}

void ScoreGuideUI::OnClose(bool isShutdown, const std::any& userData) {
    BaseDialog::OnClose(isShutdown, userData);
    if (gf::SettingComponent* setting = GameEntry::Setting()) setting->Save();
}

void ScoreGuideUI::SetButtonStyle(float alpha) {
    if (eng::Image* image = submitImage.get()) image->set_color(eng::Color(1, 1, 1, alpha));
    // Colour channels run from 0 to 1, hence the division by 255.
    if (eng::Text* text = submitText.get()) text->set_color(eng::Color(140 / 255.0f, 58 / 255.0f, 4 / 255.0f, alpha));
}

void ScoreGuideUI::OnLightStar(int count) {
    starCount = std::clamp(count, 0, 5);
    // The button turns on with the first star; a count of 0 leaves it as it is.
    if (starCount > 0) {
        if (eng::Button* submit = submitButton.get()) submit->set_interactable(true);
        SetButtonStyle(1.0f);
    }
    // A count of 3 lights the images at indices 0, 1 and 2. The list may hold more or fewer than
    // five.
    for (size_t i = 0; i < stars.size(); ++i)
        if (eng::Image* star = stars[i].get()) star->set_sprite(int(i) < starCount ? selectSprite : unSelectSprite);
}

void ScoreGuideUI::OnSubmitButton() {
    if (starCount == 0) return;
    // Added before logging, so ShowCount includes this answer: a submission after one postponement
    // logs 2.
    AddToSetting(PREFSKEY_SUBMIT_COUNT, 1);
    TLog::rate_show(ShowCount(), "submit", std::to_string(starCount));
    if (starCount < 5) {
        if (eng::GameObject* panel = Panle.get()) panel->SetActive(false);
        if (MessageManager::HasInstance()) MessageManager::Instance().Toast(DictionaryText("12"));
        // The form may be gone when the timer fires, so the callback holds a Ref and checks it
        // instead of using this.
        eng::Ref<ScoreGuideUI> self(this);
        eng::Timers::Once(this, LowRatingCloseDelay, [self] {
            if (ScoreGuideUI* me = self.get()) me->LaterClose();
        });
        return;
    }
    Close();
    // The store page leaves the app through the host activity, on its UI thread.
    NativeSample::PostToUiThread("JumpToGPStore", [](const eng::AndroidJavaObject& a) { a.Call("JumpToGPStore"); });
}

void ScoreGuideUI::OnLaterButton() {
    // Written as decimal text, which LastLaterTime parses back.
    if (gf::SettingComponent* setting = GameEntry::Setting())
        setting->SetString(PREFSKEY_TIMESTAMP, std::to_string(eng::WallClock::UnixSeconds()));
    AddToSetting(PREFSKEY_LATER_COUNT, 1);
    TLog::rate_show(ShowCount(), "later", std::to_string(starCount));
    Close();
}

void ScoreGuideUI::LaterClose() {
    // The callback runs while the form is still open, and may be empty.
    if (actionOnClose) actionOnClose();
    Close();
}

}  // namespace RKGame
