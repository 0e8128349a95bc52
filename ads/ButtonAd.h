#pragma once
// A rewarded-ad button that a form asset puts on any button, with the placement set in the asset.
// It raises OnAdRewarded when the ad has paid and OnAdClosed after; the asset binds both to the form.
#include <string>

#include "engine/Component.h"
#include "engine/ui/UiEvent.h"
#include "shell/EventManager.h"
#include "tween/Tween.h"

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

namespace RKGame {

using AdOnRewardedEvent = eng::UiEvent<>;
using AdOnClosedEvent = eng::UiEvent<>;

class ButtonAd : public eng::Component {
    ENG_TYPE(ButtonAd, eng::Component)

public:
    static void Reflect(eng::Reflector<ButtonAd>& r);

    eng::Ref<eng::Image> loadingIcon;  ///< spinner while no ad is ready
    eng::Ref<eng::Text> freeText;      ///< label while an ad is ready
    std::string placement;
    AdOnRewardedEvent OnAdRewarded;
    AdOnClosedEvent OnAdClosed;
    eng::Ref<eng::Button> button;

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool ReceivesUpdates() const override { return false; }

    void OnClick();
    void RefreshUI();
    /// A request of this button is under way; further clicks are ignored until it ends.
    bool IsRequesting() const { return m_requesting; }
    /// Drops the request under way: its reward and close raise nothing.
    void Forget();

private:
    void OnAdLoaded(const EventArgs& args);

    tween::Tween m_spin;
    bool m_listening = false;
    bool m_requesting = false;
    int m_request = 0;  ///< the current request; a callback of an older one is stale
    bool m_paid = false;
};

}  // namespace RKGame
