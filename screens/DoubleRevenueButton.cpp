/*
 * Runs a rewarded-ad button as a small cycle: offer, running countdown, rest, and back to the
 * offer. A tap asks for an ad, the ad's reward callback starts the countdown, and the expiry
 * callbacks of two timed props in RewardedPropsManager drive the other steps. ChangeState is where
 * these steps meet: it sets the look of a state and registers the timer that leads out of it. The
 * callbacks may come late, so they look the button up again through a Ref and do nothing when it
 * is null.
 */
#include "screens/DoubleRevenueButton.h"

#include <string>

#include "ads/ZNAdManager.h"
#include "data/GameUtil.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "services/TLog.h"
#include "shell/AtlasID.h"
#include "shell/SpriteAtlasManager.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {

namespace {
void SetShown(eng::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}
// Switches the whole GameObject that holds the component, so its other components and children go
// with it.
void SetShown(eng::Component* c, bool shown) {
    if (c) SetShown(c->gameObject(), shown);
}
}  // namespace

void DoubleRevenueButton::Reflect(eng::Reflector<DoubleRevenueButton>& r) {
    r.Field("startItem", &DoubleRevenueButton::startItem)
        .Field("goldenFrame", &DoubleRevenueButton::goldenFrame)
        .Field("bgImage", &DoubleRevenueButton::bgImage)
        .Field("coinImage", &DoubleRevenueButton::coinImage)
        .Field("adImage", &DoubleRevenueButton::adImage)
        .Field("maskImage", &DoubleRevenueButton::maskImage)
        .Field("countText", &DoubleRevenueButton::countText)
        .Field("goldRect", &DoubleRevenueButton::goldRect)
        .Method("OnClick", &DoubleRevenueButton::OnClick);
}

// The state field begins as None, so this first request differs from it and gets past the equality
// check in ChangeState.
void DoubleRevenueButton::Start() { ChangeState(DoubleRevenueButtonState::Start); }

void DoubleRevenueButton::SetSprite(eng::Image* image, std::string_view name) {
    if (!image) return;
    // A missing sprite keeps the placeholder look rather than blanking the image.
    if (auto sprite = SpriteAtlasManager::Instance().GetSprite(AtlasID::Main, name))
        image->set_sprite(std::move(sprite));
}

void DoubleRevenueButton::SetGoldY(float y) {
    if (eng::RectTransform* rect = goldRect.get()) {
        // Works on a copy of the position so that the x from the layout survives; only y changes.
        eng::Vector2 p = rect->anchoredPosition();
        p.y = y;
        rect->set_anchoredPosition(p);
    }
}

void DoubleRevenueButton::ChangeState(DoubleRevenueButtonState state) {
    // Without this check a repeated request would register the timer again and log the offer
    // twice.
    if (state == doubleRevenueButtonState) return;
    doubleRevenueButtonState = state;
    eng::Ref<DoubleRevenueButton> self(this);
    switch (state) {
        case DoubleRevenueButtonState::Start:
            SetShown(startItem.get(), true);
            SetShown(countText.get(), false);
            SetSprite(bgImage.get(), "doubleR_start");
            SetSprite(coinImage.get(), "gold");
            SetShown(adImage.get(), true);
            SetSprite(adImage.get(), "ad");
            SetGoldY(9);
            SetShown(maskImage.get(), false);
            SetShown(goldenFrame.get(), false);
            TLog::multiplicity_earning_show();
            break;
        case DoubleRevenueButtonState::Using:
            SetShown(startItem.get(), false);
            SetShown(countText.get(), true);
            SetSprite(bgImage.get(), "doubleR_using");
            SetSprite(coinImage.get(), "gold");
            SetShown(adImage.get(), false);
            SetGoldY(0);
            SetShown(maskImage.get(), true);
            SetShown(goldenFrame.get(), true);
            // Logged on entering Using, which happens once the ad has paid out; OnClick logs its
            // own event at the tap.
            TLog::multiplicity_earning_click();
            // The first callback feeds the countdown, the second fires at expiry and moves on to
            // End. Nothing in this class counts time itself.
            if (RewardedPropsManager* props = RewardedPropsManager::Instance())
                props->RegistRewardedPropsEvent(
                    RewardedPropsEventType::DoubleRevenue,
                    [self](float remaining, float total) {
                        if (DoubleRevenueButton* me = self.get()) me->OnDoubleRevenueTick(remaining, total);
                    },
                    [self] {
                        if (DoubleRevenueButton* me = self.get()) me->ChangeState(DoubleRevenueButtonState::End);
                    });
            break;
        case DoubleRevenueButtonState::End:
            SetShown(startItem.get(), false);
            SetShown(countText.get(), false);
            SetSprite(bgImage.get(), "doubleR_grey");
            SetSprite(coinImage.get(), "gold_grey");
            SetShown(adImage.get(), true);
            SetSprite(adImage.get(), "ad_grey");
            SetGoldY(0);
            SetShown(maskImage.get(), false);
            SetShown(goldenFrame.get(), false);
            // The rest has a prop event of its own. Its tick is empty because countText and
            // maskImage are hidden in End; just the expiry matters, and it brings the offer back.
            if (RewardedPropsManager* props = RewardedPropsManager::Instance())
                props->RegistRewardedPropsEvent(
                    RewardedPropsEventType::DoubleRevenueInterval, [](float, float) {},
                    [self] {
                        if (DoubleRevenueButton* me = self.get()) me->ChangeState(DoubleRevenueButtonState::Start);
                    });
            break;
        case DoubleRevenueButtonState::None: break;
    }
}

void DoubleRevenueButton::OnDoubleRevenueTick(float remaining, float total) {
    // With 45 of 180 seconds left the fill is (180 - 45) / 180 = 0.75. A total of zero would
    // divide by zero, so it counts as fully elapsed.
    if (eng::Image* mask = maskImage.get()) mask->set_fillAmount(total > 0 ? (total - remaining) / total : 1.0f);
    // The cast drops the fraction: 45.9 reads "45s", and the last second reads "0s".
    if (eng::Text* t = countText.get()) t->set_text(std::to_string(static_cast<int>(remaining)).append("s"));
}

void DoubleRevenueButton::OnClick() {
    // Taps count in the offer alone, and one request at a time: m_requesting blocks a second ad
    // while the first is pending.
    if (doubleRevenueButtonState != DoubleRevenueButtonState::Start || m_requesting) return;
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    // Set after the null check on the ad manager, since the two callbacks below are what clear it,
    // and before the request, so that a callback arriving at once is not overwritten.
    m_requesting = true;
    eng::Ref<DoubleRevenueButton> self(this);
    auto reward = [self](const std::string&, const std::string&) {
        DoubleRevenueButton* me = self.get();
        if (!me) return;
        me->m_requesting = false;
        me->ChangeState(DoubleRevenueButtonState::Using);
        GameUtil::ShowToast(GameText::Get(kRewardToast));
    };
    // A failed ad leaves the state at Start, so clearing the flag is enough to let the player tap
    // again.
    auto fail = [self](const std::string&, int) {
        if (DoubleRevenueButton* me = self.get()) me->m_requesting = false;
    };
    ads->ShowRewardedAD(kPlacement, nullptr, nullptr, nullptr, reward, fail);
    UserProxy* user = ProxyManager::UserProxy();
    TLog::Add(TrackingPointPath::Main, "main_multiplicity_earning_click",
              {BoxedValue("level"), BoxedValue(user ? user->Level() : 0)});
}

}  // namespace RKGame
