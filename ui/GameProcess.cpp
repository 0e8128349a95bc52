/*
 * Shows a share, 1 being full, as a fill amount and a percent label, at once or through a short
 * tween. currentProgress holds the goal, while the tween works on its own copy of the value on
 * screen.
 */
#include "ui/GameProcess.h"

#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace RKGame {

void GameProcess::Reflect(eng::Reflector<GameProcess>& r) {
    r.Field("playerCursor", &GameProcess::playerCursor)
        .Field("progressText", &GameProcess::progressText)
        .Field("currentProgress", &GameProcess::currentProgress);
}

std::string GameProcess::PercentText(float share) {
    // 0.256 becomes 25.6 and then "26%". Nothing is clamped: 1.2 gives "120%".
    return std::to_string(static_cast<long long>(std::lround(double(share) * 100.0))) + "%";
}

void GameProcess::Show(float share) {
    if (eng::Image* bar = playerCursor.get()) bar->set_fillAmount(share);
    if (eng::Text* label = progressText.get()) label->set_text(PercentText(share));
}

void GameProcess::SetUpPlayerProcess(float percentage, bool ani) {
    // An earlier run would otherwise go on writing to the bar beside the new one.
    running_.Kill();
    // Read before the goal is overwritten, or the tween would start where it ends.
    const float from = currentProgress;
    currentProgress = percentage;
    if (!ani) {
        Show(percentage);
        return;
    }
    // On the heap because the tween's lambdas run after this method has returned.
    auto shown = std::make_shared<float>(from);
    eng::Ref<GameProcess> self(this);
    running_ = tween::To<float>([shown] { return *shown; },
                                [shown, self](float v) {
                                    *shown = v;
                                    if (GameProcess* bar = self.get()) bar->Show(v);
                                },
                                percentage, AnimationTime)
                   .SetTarget(gameObject());
}

}  // namespace RKGame
