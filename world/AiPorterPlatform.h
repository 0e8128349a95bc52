#pragma once
// Porter pads and the recruitment building: one pad per hireable porter of the level, offering the
// porter's next step for coins (a small price pad) or for a rewarded ad (a ring filled by standing on it).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/records/RecruitmentProxy.h"
#include "engine/Player.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/PriceFloor.h"

namespace eng {
class Collider;
class GameObject;
class Material;
class Renderer;
class SpriteRenderer;
class TextLabel3D;
class Transform;
}  // namespace eng

namespace RKGame {

class AIPorter;

/// The coin pad beside a porter pad; what is paid is kept as the porter's `PaidPrice`.
class AiPorterPlatformPriceFloor : public UnlockItemObject {
    ENG_TYPE(AiPorterPlatformPriceFloor, UnlockItemObject)

public:
    static void Reflect(eng::Reflector<AiPorterPlatformPriceFloor>& r);

    eng::Ref<eng::SpriteRenderer> ring;
    std::shared_ptr<eng::Material> ringMaterial;
    std::function<void()> ActionSuccess;
    int aiPorterId = 0;

    void InitPlatformPriceFloor(int id, std::function<void()> actionSuccess, int price, int paid);
    void CheckEnough() override;
    void SaveData() override;
    void OnInit(PrefabPoolManager& ppm) override;

private:
    void FreshRing();
};

class AiPorterPlatform : public TUnit {
    ENG_TYPE(AiPorterPlatform, TUnit)

public:
    static constexpr int AiPorterAssetId = 20021;
    static constexpr float FillSeconds = 1.0f;
    static constexpr float AdIdleScale = 0.8f;
    static constexpr const char* AngleProperty = "_Angle";
    static void Reflect(eng::Reflector<AiPorterPlatform>& r);

    int AiPorterPlatformId = 0;
    eng::Ref<eng::SpriteRenderer> adRing;
    std::shared_ptr<eng::Material> adRingMaterial;
    eng::Ref<AIPorter> AiPorter;
    eng::Ref<AiPorterPlatformPriceFloor> aiPorterPlatformPriceFloor;
    eng::Ref<eng::GameObject> AdConObj;
    eng::Ref<eng::GameObject> PriceConObj;
    eng::Ref<eng::Collider> trigger;
    eng::Ref<eng::GameObject> CapacityConObj;
    eng::Ref<eng::GameObject> ShoesConObj;
    bool isMakeDealSuccessRecord = false;
    eng::Ref<eng::Renderer> trolleyRenderer;
    eng::Ref<eng::Transform> AiPorterTransf;
    eng::Ref<eng::TextLabel3D> nameLabel1;
    eng::Ref<eng::TextLabel3D> nameLabel2;
    eng::Ref<eng::Transform> ShowTransf1;
    eng::Ref<eng::Transform> ShowTransf2;

    void AiPorterPlatformInit(int id);
    void FreshView();
    void FreshPriceCon(int price);
    void FreshPlatformCon();
    void ShowAiPorter();
    void StartADFill();
    void MakeDeal(bool isAd);
    void ShowUpgradeToast(RecruitmentProxy::RecruitmentUpgradeType eType);
    void SetFillZero();
    void SetAdProcessBarActive(bool isTrue);
    /// The ad placement of a step.
    static const char* AdPlacement(RecruitmentProxy::RecruitmentUpgradeType eType);
    float adAngle() const;
    bool IsAdOffered() const;
    bool IsPriceOffered() const;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void TriggerEnter(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;

private:
    void SetAngle(float degrees);
    tween::Sequence ringTween_;
    tween::Tween adScaleTween_;
    std::vector<tween::Tween> showTweens_;
};

class Recruitment : public Building {
    ENG_TYPE(Recruitment, Building)

public:
    static constexpr float CreateDelay = 0.6f;
    static void Reflect(eng::Reflector<Recruitment>& r);

    std::vector<SpawnRef<AiPorterPlatform>> aiPorterPlatforms;
    eng::Ref<eng::Transform> parent;
    RecruitmentProxy* recruitmentModel = nullptr;
    eng::TimerHandle timerCreat;

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override { (void)delta; }
    void InitAiPorterPlatform();
    void Hide() {}
    void PlayUnlockEffect();
    /// Sends the hired porters back before the boss leaves the floor.
    void RecruitmentRecycle();
};

}  // namespace RKGame
