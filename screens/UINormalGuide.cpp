/*
 * Keeps a table of guide points and leads the player to one of them at a time. The static
 * functions find the open form and forward to its methods: AddNewGuidePoint starts a point when
 * none is showing, and RemoveGuidePoint moves on to the table's first remaining key or stops.
 * GuidePoint places the marker once, while OnUpdate keeps turning the arrow by the boss's
 * position. When the guide is stopped, isStop is true and currentKey is -1.
 */
#include "screens/UINormalGuide.h"

#include <cmath>

#include "world/actors/Boss.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "tween/Tween.h"
#include "ui/TransformUtility.h"
#include "ui/UIComponentExtend.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

UINormalGuide* OpenGuide() {
    return UIComponentExtend::GetUIForm<UINormalGuide>(GameEntry::UI(), UIFormType::UINormalGuide);
}

void SetShown(eng::Component* c, bool shown) {
    if (c) c->gameObject()->SetActive(shown);
}

}  // namespace

void UINormalGuide::Reflect(eng::Reflector<UINormalGuide>& r) {
    r.Field("ArrowRectT", &UINormalGuide::ArrowRectT)
        .Field("RightPoint", &UINormalGuide::RightPoint)
        .Field("LeftPoint", &UINormalGuide::LeftPoint)
        .Field("GuideSceneTransf", &UINormalGuide::GuideSceneTransf);
}

void UINormalGuide::SetGuidePointS(int key, eng::Vector3 point) {
    if (UINormalGuide* guide = OpenGuide()) guide->AddNewGuidePoint(key, point);
}

void UINormalGuide::RemoveGuidePointS(int key) {
    if (UINormalGuide* guide = OpenGuide()) guide->RemoveGuidePoint(key);
}

// The flag is set as soon as one worker takes the hint, so later sleepers return early. The name
// is kept so that StopWorkerSleepGuidePoint can tell this worker from the others.
void UINormalGuide::SetWorkerSleepGuidePoint(eng::Vector3 point, const std::string& workerName) {
    gf::SettingComponent* settings = GameEntry::Setting();
    if (!settings || settings->GetBool(FirstWokerSleepGuideKey, false)) return;
    firstWokerSleepGuideName = workerName;
    settings->SetBool(FirstWokerSleepGuideKey, true);
    SetGuidePointS(static_cast<int>(GuideType::HitSleepWorker), point);
}

void UINormalGuide::StopWorkerSleepGuidePoint(const std::string& workerName) {
    gf::SettingComponent* settings = GameEntry::Setting();
    if (!settings || workerName != firstWokerSleepGuideName || !settings->GetBool(FirstWokerSleepGuideKey, false))
        return;
    RemoveGuidePointS(static_cast<int>(GuideType::HitSleepWorker));
}

void UINormalGuide::OnInit(const std::any& userData) {
    UGuiForm::OnInit(userData);
    screenRect = eng::Rect(0, 0, static_cast<float>(eng::Screen::width()), static_cast<float>(eng::Screen::height()));
    // Without a parent the marker no longer moves or scales with the form, so it can stand over a
    // point in the world.
    if (eng::Transform* marker = GuideSceneTransf.get()) marker->SetParent(nullptr);
    StopGuidePoint();
    currentKey = -1;
}

void UINormalGuide::OnDestroy() {
    // The marker lives in the world, outside the form; it goes with the form.
    if (eng::Transform* marker = GuideSceneTransf.get()) {
        tween::KillAll(marker);
        if (marker->parent() == nullptr) eng::Destroy(marker->gameObject());
    }
    UGuiForm::OnDestroy();
}

void UINormalGuide::StopGuidePoint() {
    isStop = true;
    currentKey = -1;
    if (eng::Transform* marker = GuideSceneTransf.get()) {
        tween::KillAll(marker);
        SetShown(marker, false);
    }
    SetShown(ArrowRectT.get(), false);
}

void UINormalGuide::AddNewGuidePoint(int key, eng::Vector3 point) {
    if (!DicGuidePoints.Add(key, point)) return;
    // While a point is showing, a new one just waits in the table until RemoveGuidePoint picks it
    // as the first key.
    if (isStop) GuidePoint(*DicGuidePoints.FirstKey());
    if (key == static_cast<int>(GuideType::EnoughCoinToLift)) TLog::pass_guide_show();
}

void UINormalGuide::RemoveGuidePoint(int key) {
    DicGuidePoints.Remove(key);
    // If the first key is the one already showing, GuidePoint returns at once and its bob goes on
    // undisturbed.
    if (std::optional<int> first = DicGuidePoints.FirstKey())
        GuidePoint(*first);
    else
        StopGuidePoint();
}

void UINormalGuide::GuidePoint(int key) {
    if (key == currentKey) return;
    std::optional<eng::Vector3> point = DicGuidePoints.Get(key);
    if (!point) return;
    currentKey = key;
    guidePonit = *point;
    isStop = false;
    eng::Transform* marker = GuideSceneTransf.get();
    if (!marker) return;
    SetShown(marker, true);
    // The previous bob loops without end; left running, it would pull the marker back to the old
    // point's height.
    tween::KillAll(marker);
    const eng::Vector3 rest = guidePonit + eng::Vector3(0, MarkerHeight, 0);
    marker->set_position(rest);
    marker->set_localScale({1, 1, 1});
    // For a point at y = 0 the marker starts at 4, sinks to 3 and rises again, 0.5 s each way.
    // KillAll(marker) finds the tween by the target set here.
    tween::MoveY(marker, rest.y - BobDistance, BobTime).SetLoops(-1, tween::LoopType::Yoyo).SetTarget(marker);
}

// Works on x and z and ignores height. atan alone covers half a turn, so leftward directions get
// 180 added: an offset of x 3, z 3 gives 45, and x -3, z 3 gives -45 + 180 = 135.
float UINormalGuide::GetAngle(eng::Vector3 from, eng::Vector3 to) {
    const eng::Vector3 d = from - to;
    // Same place: no direction; point right rather than turn the arrow by NaN.
    if (d.x == 0 && d.z == 0) return 0.0f;
    const float angle = std::atan(d.z / d.x) * 57.29578f;
    return d.x > 0 ? angle : angle + 180.0f;
}

void UINormalGuide::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    UGuiForm::OnUpdate(elapseSeconds, realElapseSeconds);
    if (isStop) return;
    GameManager* level = GameManager::Instance();
    Boss* boss = level ? level->m_boss.get() : nullptr;
    eng::RectTransform* arrow = ArrowRectT.get();
    if (!boss || !arrow) return;
    const float angle = GetAngle(guidePonit, boss->transform()->position());
    // An angle of 45 puts the arrow at RightPoint, 135 at LeftPoint.
    eng::RectTransform* rest = (angle > -90 && angle < 90) ? RightPoint.get() : LeftPoint.get();
    if (rest) arrow->set_anchoredPosition(rest->anchoredPosition());
    arrow->set_localEulerAngles({0, 0, angle});
    const eng::Vector2 onScreen = TransformUtility::WorldToScreenPoint(guidePonit);
    SetShown(arrow, !screenRect.Contains(onScreen));
}

}  // namespace RKGame
