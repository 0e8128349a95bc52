#pragma once
// A progress bar: a filled image and an optional percent label.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "tween/Tween.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

namespace RKGame {

class GameProcess : public eng::Component {
    ENG_TYPE(GameProcess, eng::Component)

public:
    static constexpr float AnimationTime = 0.2f;

    static void Reflect(eng::Reflector<GameProcess>& r);
    bool ReceivesUpdates() const override { return false; }

    /// With `ani` the bar runs there in 0.2 s; the stored progress changes at once either way.
    void SetUpPlayerProcess(float percentage, bool ani);
    float CurrentProgress() const { return currentProgress; }
    /// "0%" form: the share as a whole percent, rounded.
    static std::string PercentText(float share);

    eng::Ref<eng::Image> playerCursor;
    eng::Ref<eng::Text> progressText;
    float currentProgress = 0;

private:
    void Show(float share);
    tween::Tween running_;
};

}  // namespace RKGame
