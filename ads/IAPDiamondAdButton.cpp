/*
 * Pays diamonds for a watched rewarded ad and then blocks the button until 28800 seconds have
 * passed since the payment. OnEnable reads the last payment time from a setting and picks the ad
 * state or the wait state. Update recounts the remaining time and leaves the wait state once it
 * runs out. A click asks ZNAdManager for an ad, and only its reward callback pays, stores the new
 * time and starts the wait.
 */
#include "ads/IAPDiamondAdButton.h"

#include <charconv>
#include <string>

#include "ads/ZNAdManager.h"
#include "data/TimeUtil.h"
#include "data/TimeUtils.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "framework/Text.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
void SetShown(eng::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}

// The whole text must be one number: "12a" fails because parsing stops before the end, and an
// empty text, a leading space or a value too big for 64 bits fails too.
bool ParseInt64(const std::string& text, int64_t& out) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [ptr, ec] = std::from_chars(first, last, out);
    return ec == std::errc() && ptr == last && !text.empty();
}
}  // namespace

void IAPDiamondAdButton::Reflect(eng::Reflector<IAPDiamondAdButton>& r) {
    r.Field("diamondCount", &IAPDiamondAdButton::diamondCount)
        .Field("timeText", &IAPDiamondAdButton::timeText)
        .Field("adText", &IAPDiamondAdButton::adText)
        .Field("diamondText", &IAPDiamondAdButton::diamondText)
        .Method("OnClick", &IAPDiamondAdButton::OnClick);
}

void IAPDiamondAdButton::Awake() {
    btn = GetComponent<eng::Button>();
    if (eng::Button* b = btn.get()) {
        eng::Ref<IAPDiamondAdButton> self(this);
        b->onClick.AddListener([self] {
            if (IAPDiamondAdButton* me = self.get()) me->OnClick();
        });
    }
    if (eng::Text* t = diamondText.get()) t->set_text(std::to_string(diamondCount));
}

void IAPDiamondAdButton::OnEnable() {
    gf::SettingComponent* setting = GameEntry::Setting();
    const std::string stored = setting ? setting->GetString(Constant::Setting::IAPDiamondAdButtonTimeStamp, "0") : "0";
    int64_t parsed = 0;
    // A damaged value is overwritten with "0" and the ad is offered, so bad stored text cannot
    // keep the button locked.
    if (!ParseInt64(stored, parsed) || !TimeUtil::IsStoredTimestampS(parsed)) {
        GameLog().Warning("IAPDiamondAdButton resets a damaged time stamp: {0}", stored);
        if (setting) setting->SetString(Constant::Setting::IAPDiamondAdButtonTimeStamp, "0");
        timestamp = 0;
        EnterAdState();
    } else {
        timestamp = parsed;
        // A time of 0 makes the difference the full Unix time, far above 28800, so the ad is
        // offered. A payment 10000 seconds ago gives the wait state.
        if (TimeUtils::GetTimeStamp(true) - timestamp < canReceiveInterval)
            EnterWaitState();
        else
            EnterAdState();
    }
    RefreshTime();
}

void IAPDiamondAdButton::Update() { RefreshTime(); }

void IAPDiamondAdButton::RefreshTime() {
    // Paid 10000 seconds ago leaves 18800: 5 hours, 13 minutes and 20 seconds, shown as 05:13:20.
    const int64_t remaining = timestamp + canReceiveInterval - TimeUtils::GetTimeStamp(true);
    const int64_t hours = remaining / 3600;
    const int64_t minutes = (remaining - hours * 3600) / 60;
    const int64_t seconds = remaining % 60;
    if (eng::Text* t = timeText.get()) t->set_text(gf::Text::Format("{0:00}:{1:00}:{2:00}", hours, minutes, seconds));
    // The m_adState test makes the switch happen once, although Update calls this again and again.
    if (remaining < 0 && !m_adState) EnterAdState();
}

void IAPDiamondAdButton::EnterAdState() {
    m_adState = true;
    if (eng::Button* b = btn.get()) b->set_interactable(true);
    SetShown(timeText.get(), false);
    SetShown(adText.get(), true);
}

void IAPDiamondAdButton::EnterWaitState() {
    m_adState = false;
    if (eng::Button* b = btn.get()) b->set_interactable(false);
    SetShown(timeText.get(), true);
    SetShown(adText.get(), false);
}

void IAPDiamondAdButton::OnClick() {
    if (!m_adState || m_requesting) return;
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    // Set only after the manager is found, so an early return does not block later clicks. Both
    // callbacks clear it.
    m_requesting = true;
    eng::Ref<IAPDiamondAdButton> self(this);
    auto reward = [self](const std::string&, const std::string&) {
        IAPDiamondAdButton* me = self.get();
        if (!me) return;
        me->m_requesting = false;
        if (UserProxy* user = ProxyManager::UserProxy()) user->AddDiamond(me->diamondCount);
        // The wait counts from the payment, not from the click, so the length of the ad does not
        // shorten it.
        me->timestamp = TimeUtils::GetTimeStamp(true);
        if (gf::SettingComponent* setting = GameEntry::Setting())
            setting->SetString(Constant::Setting::IAPDiamondAdButtonTimeStamp, std::to_string(me->timestamp));
        me->EnterWaitState();
        me->RefreshTime();
    };
    // A failed ad leaves timestamp and state alone, so the button can be clicked again at once.
    auto fail = [self](const std::string&, int) {
        if (IAPDiamondAdButton* me = self.get()) me->m_requesting = false;
    };
    ads->ShowRewardedAD(
        kPlacement, nullptr, nullptr, [](const std::string&) {}, reward, fail);
}

}  // namespace RKGame
