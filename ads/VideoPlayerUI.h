#pragma once
// The self-operated video ad (form 10201): plays a cached video of a "VideoConfig" row with a
// 20-second countdown in real time, then the finish state with the pulsing install call and the close
// button; at the video's end a cached end picture ends the countdown early. A tap on the ad opens its
// link in the in-app web view.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "engine/Player.h"
#include "engine/ui/EventSystem.h"
#include "framework/ReferencePool.h"
#include "ui/UGuiForm.h"

namespace eng {
class GameObject;
class Image;
class RenderTexture;
class Text;
class Transform;
class VideoPlayer;
}  // namespace eng

namespace RKGame {

class DRVideoConfig;

/// The opening's parameter, from the reference pool.
class VideoPlayerData : public gf::IReference {
public:
    using Callback = std::function<void(const std::string& uid)>;
    static VideoPlayerData* Create(const DRVideoConfig* config);
    void Clear() override;

    const DRVideoConfig* VideoConfig = nullptr;
    Callback ShownCallBack;
    Callback ClickCallBack;
    Callback CloseCallBack;
    std::function<void(const std::string& uid, int code)> FailCallBack;
};

class VideoPlayerUI : public UGuiForm, public eng::IPointerClickHandler {
    ENG_TYPE(VideoPlayerUI, UGuiForm)

public:
    static constexpr int RewardMAXSecond = 20;
    static constexpr int InterstitialMaxSecond = 6;

    static void Reflect(eng::Reflector<VideoPlayerUI>& r);

    void OnInit(const std::any& userData) override;
    /// The user data is a VideoPlayerData* from the pool; the form hands it back when it closes.
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    void OnClickClose();
    void OnPointerClick(eng::PointerEventData& eventData) override;

    /// What the player plays now.
    std::string Url() const;
    int SecondsLeft() const { return elapsesTime; }
    bool IsFinished() const;
    eng::VideoPlayer* Player() const;

private:
    void Tick();
    void ArmTimer();
    void EnterFinish();
    std::string Uid() const;

    eng::Ref<eng::VideoPlayer> videoPlayer;
    eng::Ref<eng::GameObject> countDownGo;
    eng::Ref<eng::Text> txtCountDown;
    eng::Ref<eng::GameObject> finshGo;
    eng::Ref<eng::Transform> InstallNow;
    eng::Ref<eng::Image> endPic;

    int elapsesTime = 0;
    bool realFinishTag = false;
    bool timerStarted = false;
    eng::TimerHandle _timer;
    VideoPlayerData* videoData = nullptr;
    std::shared_ptr<eng::RenderTexture> renderTexture;
};

}  // namespace RKGame
