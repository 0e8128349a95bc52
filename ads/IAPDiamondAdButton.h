#pragma once
// The diamond store's watch-for-diamonds button: a fixed number of diamonds for an ad, then locked
// for 8 hours with a countdown; the lock survives restarts through a setting.
#include <cstdint>

#include "engine/Component.h"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace RKGame {

class IAPDiamondAdButton : public eng::Component {
    ENG_TYPE(IAPDiamondAdButton, eng::Component)

public:
    static constexpr int64_t canReceiveInterval = 28800;
    static constexpr const char* kPlacement = "tarnwick_jewels_shop_R";

    static void Reflect(eng::Reflector<IAPDiamondAdButton>& r);

    int diamondCount = 0;
    eng::Ref<eng::Text> timeText;
    eng::Ref<eng::Text> adText;
    eng::Ref<eng::Text> diamondText;
    eng::Ref<eng::Button> btn;
    int64_t timestamp = 0;  ///< Unix seconds of the last paid ad; 0 for none

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    void OnClick();
    /// The ad can be watched (the button takes clicks).
    bool IsInAdState() const { return m_adState; }
    bool IsRequesting() const { return m_requesting; }

private:
    void EnterAdState();
    void EnterWaitState();
    void RefreshTime();

    bool m_adState = true;
    bool m_requesting = false;
};

}  // namespace RKGame
