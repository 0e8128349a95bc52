/*
 * Carries one video ad from opening to close around a VideoPlayerData taken from the reference
 * pool. OnOpen asks ImageLoader for the video, starts playback and arms a one-second timer. Tick
 * then reaches EnterFinish when the countdown runs out, or OnUpdate gets there first when playback
 * ends and an end picture is at hand. elapsesTime links these paths to the close button, which
 * does nothing while it is above zero. OnClose returns the data to the pool and resets the flags
 * for the next opening.
 */
#include "ads/VideoPlayerUI.h"

#include "data/DRVideoConfig.h"
#include "data/ImageLoader.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "services/TLog.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "ui/WebViewController.h"

namespace RKGame {
namespace {

void Track(void (*event)(TArg, TArg, TArg, TArg, TArg), const DRVideoConfig& row) {
    event(row.Ad_Id(), "reward", row.Ad_Name(), row.Ad_Target_App(), row.ClickLink());
}

}  // namespace

VideoPlayerData* VideoPlayerData::Create(const DRVideoConfig* config) {
    auto* data = gf::ReferencePool::Acquire<VideoPlayerData>();
    data->VideoConfig = config;
    return data;
}

// Drops the callbacks along with the row, so a pooled object carries neither into its next use,
// nor keeps alive what the callbacks captured.
void VideoPlayerData::Clear() {
    VideoConfig = nullptr;
    ShownCallBack = nullptr;
    ClickCallBack = nullptr;
    CloseCallBack = nullptr;
    FailCallBack = nullptr;
}

void VideoPlayerUI::Reflect(eng::Reflector<VideoPlayerUI>& r) {
    r.Field("videoPlayer", &VideoPlayerUI::videoPlayer)
        .Field("countDownGo", &VideoPlayerUI::countDownGo)
        .Field("txtCountDown", &VideoPlayerUI::txtCountDown)
        .Field("finshGo", &VideoPlayerUI::finshGo)
        .Field("InstallNow", &VideoPlayerUI::InstallNow)
        .Field("endPic", &VideoPlayerUI::endPic)
        .Method("OnClickClose", &VideoPlayerUI::OnClickClose);
}

void VideoPlayerUI::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    if (eng::VideoPlayer* v = videoPlayer.get()) renderTexture = v->targetTexture();
}

std::string VideoPlayerUI::Uid() const {
    return videoData && videoData->VideoConfig ? std::to_string(videoData->VideoConfig->UID()) : std::string();
}

void VideoPlayerUI::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrong
    // parameter ends in the error branch below.
    const auto* data = std::any_cast<VideoPlayerData*>(&userData);
    videoData = data ? *data : nullptr;
    if (eng::VideoPlayer* v = videoPlayer.get(); v && v->targetTexture()) v->targetTexture()->Release();
    if (!videoData || !videoData->VideoConfig) {
        GameLog().Error("VideoPlayerUI is opened without its VideoPlayerData; closed");
        Close();
        return;
    }
    const DRVideoConfig& row = *videoData->VideoConfig;
    ImageLoader* loader = ImageLoader::HasInstance() ? ImageLoader::Instance() : nullptr;
    ResourcePtr resource = loader ? loader->GetImageOrLoad(row.Url()) : nullptr;
    auto* video = dynamic_cast<VideoResource*>(resource.get());
    if (!video) {
        // Uid() reads videoData, so the callback has to run before the data is released.
        if (videoData->FailCallBack) videoData->FailCallBack(Uid(), 0);
        // Back to the pool now: a close asked for inside the opening may come after it.
        gf::ReferencePool::Release(videoData);
        // With the pointer cleared, OnClose does not release the same object a second time.
        videoData = nullptr;
        Close();
        return;
    }
    elapsesTime = RewardMAXSecond;
    if (eng::VideoPlayer* v = videoPlayer.get()) {
        // OnUpdate deactivates this object when it shows an end picture, so a reused form has to
        // switch it on again.
        v->gameObject()->SetActive(true);
        v->set_url(video->VideoUrl());
        v->set_isLooping(false);
        v->set_playbackSpeed(1);
        v->Play();
    }
    if (eng::GameObject* g = countDownGo.get()) g->SetActive(true);
    if (eng::GameObject* g = finshGo.get()) g->SetActive(false);
    if (eng::Text* t = txtCountDown.get()) t->set_text(std::to_string(elapsesTime));
    ArmTimer();
    timerStarted = true;
    // The timer and timerStarted are set before this outside code runs: if it closes the form,
    // OnClose can still cancel and reset them.
    if (videoData->ShownCallBack) videoData->ShownCallBack(Uid());
    Track(&TLog::self_ad_impression, row);
}

void VideoPlayerUI::ArmTimer() {
    // Real time: the countdown runs on while the game's time scale is 0.
    _timer = eng::Timers::OnceRealtime(this, 1.0f, [this] { Tick(); });
}

// Each tick arms the next one. The opening shows 20, the first tick writes 19, and the twentieth
// writes 0 and enters the finish state without arming again.
void VideoPlayerUI::Tick() {
    --elapsesTime;
    if (eng::Text* t = txtCountDown.get()) t->set_text(std::to_string(elapsesTime));
    if (elapsesTime <= 0) {
        _timer.Cancel();
        EnterFinish();
        return;
    }
    ArmTimer();
}

void VideoPlayerUI::EnterFinish() {
    if (eng::GameObject* g = finshGo.get()) g->SetActive(true);
    if (eng::GameObject* g = countDownGo.get()) g->SetActive(false);
    if (eng::Transform* t = InstallNow.get()) {
        // EnterFinish can run twice in one opening, once from the countdown and again when the
        // video ends later. Killing the old tween and restoring scale 1 keeps the pulse between 1
        // and 1.2 instead of starting from a half-grown size.
        tween::KillAll(t);
        t->set_localScale({1, 1, 1});
        tween::Scale(t, 1.2f, 1.0f).SetLoops(-1, tween::LoopType::Yoyo).SetUpdate(true).SetTarget(t);
    }
}

bool VideoPlayerUI::IsFinished() const {
    const eng::GameObject* g = finshGo.get();
    // The active state of finshGo is itself the record of finishing; without that object the
    // answer is false.
    return g && g->activeSelf();
}

void VideoPlayerUI::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    eng::VideoPlayer* v = videoPlayer.get();
    // A player that is still preparing is not playing either, so isPrepared() is what tells a
    // finished video from one that has yet to start.
    if (!timerStarted || realFinishTag || !v || !v->isPrepared() || v->isPlaying() || !videoData ||
        !videoData->VideoConfig)
        return;
    // Set before the picture is looked up, so there is one attempt per opening. If no picture
    // comes of it, the countdown simply runs on to its own finish.
    realFinishTag = true;
    const std::string& endPicUrl = videoData->VideoConfig->EndPic();
    if (endPicUrl.empty() || !endPicUrl.ends_with(".png") || !ImageLoader::HasInstance()) return;
    ResourcePtr resource = ImageLoader::Instance()->GetImageOrLoad(endPicUrl);
    auto* picture = dynamic_cast<TextureResource*>(resource.get());
    if (!picture) return;
    // Zero lets OnClickClose through at once, and cancelling the timer stops a pending Tick from
    // taking the count to -1.
    elapsesTime = 0;
    _timer.Cancel();
    EnterFinish();
    if (eng::Image* image = endPic.get()) {
        image->set_sprite(picture->CreateSprite());
        image->gameObject()->SetActive(true);
    }
    v->gameObject()->SetActive(false);
}

void VideoPlayerUI::OnClickClose() {
    if (elapsesTime > 0) return;
    // CloseCallBack is called from here alone, so a form closed by other means does not report it.
    // It precedes Close() because OnClose clears the data that Uid() needs.
    if (videoData && videoData->CloseCallBack) videoData->CloseCallBack(Uid());
    Close();
}

void VideoPlayerUI::OnPointerClick(eng::PointerEventData&) {
    if (!videoData || !videoData->VideoConfig) return;
    const DRVideoConfig& row = *videoData->VideoConfig;
    if (WebViewController::HasInstance()) WebViewController::Instance()->openWebView(row.ClickLink(), "");
    Track(&TLog::self_ad_click, row);
    // videoData is tested again because OnClose would have cleared it if the calls above led to
    // the form closing.
    if (videoData && videoData->ClickCallBack) videoData->ClickCallBack(Uid());
}

std::string VideoPlayerUI::Url() const {
    const eng::VideoPlayer* v = videoPlayer.get();
    return v ? v->url() : std::string();
}

eng::VideoPlayer* VideoPlayerUI::Player() const { return videoPlayer.get(); }

void VideoPlayerUI::OnClose(bool isShutdown, const std::any& userData) {
    if (renderTexture) renderTexture->Release();
    // OnOpen does not hide the end picture, so it has to be hidden here or it would still be
    // showing at the next opening.
    if (eng::Image* image = endPic.get()) image->gameObject()->SetActive(false);
    if (eng::VideoPlayer* v = videoPlayer.get()) v->Stop();
    if (eng::Transform* t = InstallNow.get()) tween::KillAll(t);
    realFinishTag = false;
    timerStarted = false;
    _timer.Cancel();
    _timer = {};
    if (videoData) gf::ReferencePool::Release(videoData);
    videoData = nullptr;
    UGuiForm::OnClose(isShutdown, userData);
}

}  // namespace RKGame
