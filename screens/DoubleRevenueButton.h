#pragma once
// The main screen's double-revenue button: one ad makes the treasuries bank double coins for
// 180 s, then the button rests for 120 s before it offers again. The timers live in the reward-prop
// scheduler, so nothing of it survives a restart.
#include <string_view>

#include "data/GameText.h"
#include "engine/Component.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace RKGame {

enum class DoubleRevenueButtonState : int { Start = 0, Using = 1, End = 2, None = 3 };

class DoubleRevenueButton : public eng::Component {
    ENG_TYPE(DoubleRevenueButton, eng::Component)

public:
    static constexpr const char* kPlacement = "tarnwick_double_revenue_R";
    static constexpr std::string_view kRewardToast = GameText::DoubleRevenueReward;  ///< dictionary key

    static void Reflect(eng::Reflector<DoubleRevenueButton>& r);

    eng::Ref<eng::GameObject> startItem;    ///< shown only in the offer
    eng::Ref<eng::GameObject> goldenFrame;  ///< shown only while doubling runs
    eng::Ref<eng::Image> bgImage;
    eng::Ref<eng::Image> coinImage;
    eng::Ref<eng::Image> adImage;
    eng::Ref<eng::Image> maskImage;  ///< its fill shows the elapsed share of the doubling
    eng::Ref<eng::Text> countText;   ///< seconds left while doubling runs
    eng::Ref<eng::RectTransform> goldRect;
    DoubleRevenueButtonState doubleRevenueButtonState = DoubleRevenueButtonState::None;

    void Start() override;
    bool ReceivesUpdates() const override { return true; }

    void OnClick();
    /// The button's own transition; a request for the current state does nothing.
    void ChangeState(DoubleRevenueButtonState state);
    /// The doubling's tick: remaining and total seconds.
    void OnDoubleRevenueTick(float remaining, float total);
    bool IsRequesting() const { return m_requesting; }

private:
    void SetSprite(eng::Image* image, std::string_view name);
    void SetGoldY(float y);

    bool m_requesting = false;
};

}  // namespace RKGame
