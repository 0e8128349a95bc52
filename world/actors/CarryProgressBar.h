#pragma once
// The HUD bar that shows the boss's load against his capacity, and the countdown of the endless stack.
#include <cstdint>

#include "data/GameText.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace RKGame {

class CarryProgressBar : public eng::Component {
    ENG_TYPE(CarryProgressBar, eng::Component)

public:
    static constexpr int64_t CDms = 100;
    static constexpr std::string_view FullTextKey = GameText::Full;
    static void Reflect(eng::Reflector<CarryProgressBar>& r);
    bool ReceivesUpdates() const override { return true; }

    eng::Ref<eng::Image> progress;
    eng::Ref<eng::Text> countText;
    eng::Ref<eng::GameObject> infiniteLabel;
    eng::Ref<eng::Text> countDownTime;
    eng::Ref<eng::Animator> animator;
    eng::Color normalColor{0.30588236f, 0.827451f, 0, 1};
    eng::Color fullColor{1, 0.3137255f, 0.3137255f, 1};
    int64_t startTimeStamp = 0;

    void SetCount(int count, int total);
    void FullAnimation();
    void EnterInfiniteStackMode(bool enter);
    void SetInfiniteCount(float count, float total);

protected:
    void Start() override;
    /// Registers again with a level driver that came after the HUD.
    void Update() override;
    void OnDestroy() override;
};

}  // namespace RKGame
