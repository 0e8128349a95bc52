#pragma once
// A shop button of the main screen: opens its shop while the game is in play and carries a pointing
// hand until the shop has been opened once.
#include "engine/Component.h"
#include "ui/UIFormType.h"

namespace eng {
class RectTransform;
}

namespace RKGame {

class ShopButton : public eng::Component {
    ENG_TYPE(ShopButton, eng::Component)

public:
    static void Reflect(eng::Reflector<ShopButton>& r);
    bool ReceivesUpdates() const override { return false; }

    void Start() override { RefreshState(); }
    /// Re-reads whether the pointing hand shows.
    virtual void RefreshState();
    /// Starts the pointing hand.
    void ShowGuide();
    bool IsGuideShowing() const;
    void OnClick();

    eng::Ref<eng::RectTransform> guideHand;

protected:
    ShopButton(UIFormType shop, const char* openedFlag, const char* clickEvent)
        : shop_(shop), openedFlag_(openedFlag), clickEvent_(clickEvent) {}

private:
    UIFormType shop_;
    const char* openedFlag_;
    const char* clickEvent_;
};

}  // namespace RKGame
