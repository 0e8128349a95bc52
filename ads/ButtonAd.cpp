/*
 * Runs a button that plays a rewarded ad and raises OnAdRewarded when it pays out. RefreshUI sets
 * the look from the ads manager's readiness, on enable, when an ad loads, and after a reward or
 * close. Each click takes a new number from m_request and its callbacks carry that number, so
 * callbacks of an older or forgotten request are ignored.
 */
#include "ads/ButtonAd.h"

#include "ads/ZNAdManager.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/Constant.h"

namespace RKGame {

namespace {
// Accepts null, so an icon or text left unassigned in the prefab is skipped.
void SetShown(eng::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}
}  // namespace

void ButtonAd::Reflect(eng::Reflector<ButtonAd>& r) {
    r.Field("loadingIcon", &ButtonAd::loadingIcon)
        .Field("freeText", &ButtonAd::freeText)
        .Field("placement", &ButtonAd::placement)
        .Field("OnAdRewarded", &ButtonAd::OnAdRewarded)
        .Field("OnAdClosed", &ButtonAd::OnAdClosed)
        .Method("OnClick", &ButtonAd::OnClick);
}

void ButtonAd::Awake() {
    button = GetComponent<eng::Button>();
    EventManager::Instance().AddEventListener(Constant::Event::OnAdLoadedEvent,
                                              EventDelegate(this, &ButtonAd::OnAdLoaded));
    m_listening = true;
    if (eng::Image* icon = loadingIcon.get())
        m_spin = tween::RotateAdd(icon->transform(), eng::Vector3(0, 0, 360), 5.0f)
                     .SetEase(tween::Ease::Linear)
                     .SetLoops(-1, tween::LoopType::Incremental)
                     .SetTarget(icon);
    if (eng::Button* b = button.get()) {
        eng::Ref<ButtonAd> self(this);
        b->onClick.AddListener([self] {
            if (ButtonAd* me = self.get()) me->OnClick();
        });
    }
}

// Readiness can change without a load event, for instance when the loaded ad is used elsewhere, so
// it is read again here.
void ButtonAd::OnEnable() { RefreshUI(); }

void ButtonAd::OnDestroy() {
    if (m_listening)
        EventManager::Instance().RemoveEventListener(Constant::Event::OnAdLoadedEvent,
                                                     EventDelegate(this, &ButtonAd::OnAdLoaded));
    m_listening = false;
    m_spin.Kill();
}

void ButtonAd::OnAdLoaded(const EventArgs&) { RefreshUI(); }

void ButtonAd::RefreshUI() {
    ZNAdManager* ads = ZNAdManager::Instance();
    // A missing manager counts as not ready: the icon shows and the button is disabled.
    const bool ready = ads && ads->IsRewardedAdReady();
    SetShown(loadingIcon.get(), !ready);
    SetShown(freeText.get(), ready);
    if (eng::Button* b = button.get()) b->set_interactable(ready);
}

void ButtonAd::Forget() {
    // If request 3 is pending, this makes the number 4, so callbacks carrying 3 no longer match
    // and the next click takes 5.
    ++m_request;
    m_requesting = false;
}

void ButtonAd::OnClick() {
    if (m_requesting) return;
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    // All request state is set before ShowRewardedAD, so a callback that fires during that call
    // already finds it valid.
    m_requesting = true;
    m_paid = false;
    const int request = ++m_request;
    eng::Ref<ButtonAd> self(this);
    // One payment per request: a repeated reward callback, or one for a dropped request, pays nothing.
    auto reward = [self, request](const std::string&, const std::string&) {
        ButtonAd* me = self.get();
        if (!me || me->m_request != request || me->m_paid) return;
        // Marked before the event so that a reward arriving while handlers run cannot pay twice.
        // Closing does not change m_request, so a reward that comes after the close still pays,
        // until another click or Forget.
        me->m_paid = true;
        me->OnAdRewarded.Invoke();
        me->RefreshUI();
    };
    auto close = [self, request](const std::string&) {
        ButtonAd* me = self.get();
        if (!me || me->m_request != request) return;
        // Cleared before the event, so a close handler may start the next request.
        me->m_requesting = false;
        me->OnAdClosed.Invoke();
        me->RefreshUI();
    };
    auto fail = [self, request](const std::string&, int) {
        // A failure only unlocks the button for another click; neither event is raised.
        if (ButtonAd* me = self.get(); me && me->m_request == request) me->m_requesting = false;
    };
    ads->ShowRewardedAD(placement, nullptr, nullptr, close, reward, fail);
}

}  // namespace RKGame
