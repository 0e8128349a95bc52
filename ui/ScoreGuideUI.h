#pragma once
// The rating prompt (form 10002): one to five stars. Five send the player to the store page through
// the host activity; fewer thank them and close 2 s later; "later" puts it off for a day. Whether it
// may show comes from the remote configuration, and the answers counted in the settings store limit
// it to one submission and two postponements.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "ui/BaseDialog.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Sprite;
class Text;
}  // namespace eng

namespace RKGame {

class ScoreGuideUI : public BaseDialog {
    ENG_TYPE(ScoreGuideUI, BaseDialog)

public:
    static constexpr int SUBMIT_SHOW_TIMES = 1;
    static constexpr int LATER_SHOW_TIMES = 2;
    static constexpr int64_t LATER_SHOW_INTERVAL = 86400;
    static constexpr const char* PREFSKEY_SUBMIT_COUNT = "PrefsKey-Submit-Count";
    static constexpr const char* PREFSKEY_LATER_COUNT = "PrefsKey-Later-Count";
    static constexpr const char* PREFSKEY_TIMESTAMP = "PrefsKey-Timestamp";
    static constexpr float LowRatingCloseDelay = 2.0f;

    static void Reflect(eng::Reflector<ScoreGuideUI>& r);

    /// Opens the prompt when the remote configuration and the earlier answers allow it; otherwise
    /// runs `closeAction` (not when the remote value is missing).
    static void Show(std::function<void()> closeAction);

    static int LaterCnt();
    static int SubmitCnt();
    static bool IsFirstOpenScoreGuide();
    static int ShowCount();

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    void OnLightStar(int count);
    void OnLaterButton();
    void OnSubmitButton();
    void LaterClose();

    int StarCount() const { return starCount; }

    eng::Ref<eng::Text> usText;
    eng::Ref<eng::Text> tipText;
    std::vector<eng::Ref<eng::Image>> stars;
    std::shared_ptr<eng::Sprite> selectSprite;
    std::shared_ptr<eng::Sprite> unSelectSprite;
    eng::Ref<eng::Button> laterButton;
    eng::Ref<eng::Button> submitButton;
    eng::Ref<eng::GameObject> Panle;
    eng::Ref<eng::Image> submitImage;
    eng::Ref<eng::Text> submitText;

private:
    void SetButtonStyle(float alpha);

    int starCount = 0;
    std::function<void()> actionOnClose;
};

}  // namespace RKGame
