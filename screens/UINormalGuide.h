#pragma once
// The tutorial guide form (10007). Gameplay registers world points under keys; the form shows the
// first one with a bobbing marker 4 units above it and, while the point is off screen, an arrow at
// the left or right screen edge turned toward it. It also carries the one-time hint at the first
// worker who falls asleep.
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "ui/GuidePointTable.h"
#include "ui/GuideType.h"
#include "ui/UGuiForm.h"

namespace eng {
class RectTransform;
class Transform;
}  // namespace eng

namespace RKGame {

class UINormalGuide : public UGuiForm {
    ENG_TYPE(UINormalGuide, UGuiForm)

public:
    static constexpr const char* FirstWokerSleepGuideKey = "GMData_FirstWokerSleepGuide";
    static constexpr float MarkerHeight = 4.0f;
    static constexpr float BobDistance = 1.0f;
    static constexpr float BobTime = 0.5f;

    static void Reflect(eng::Reflector<UINormalGuide>& r);

    // Work only while the form is open; otherwise the point is dropped.
    static void SetGuidePointS(int key, eng::Vector3 point);
    static void RemoveGuidePointS(int key);
    static void SetWorkerSleepGuidePoint(eng::Vector3 point, const std::string& workerName);
    static void StopWorkerSleepGuidePoint(const std::string& workerName);

    void AddNewGuidePoint(int key, eng::Vector3 point);
    void RemoveGuidePoint(int key);
    void GuidePoint(int key);
    void StopGuidePoint();
    /// Degrees, in (-90, 270]: toward world +x between -90 and 90, toward -x between 90 and 270.
    static float GetAngle(eng::Vector3 from, eng::Vector3 to);

    void OnInit(const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;

    eng::Ref<eng::RectTransform> ArrowRectT;
    eng::Ref<eng::RectTransform> RightPoint;
    eng::Ref<eng::RectTransform> LeftPoint;
    eng::Ref<eng::Transform> GuideSceneTransf;

    eng::Rect screenRect;
    eng::Vector3 guidePonit;
    bool isStop = true;
    int currentKey = -1;
    GuidePointTable DicGuidePoints;

    /// The worker the sleep hint points at; lives in memory only.
    static inline std::string firstWokerSleepGuideName;

protected:
    void OnDestroy() override;
};

}  // namespace RKGame
