#pragma once
// The overseer's pad: standing on it fills a ring, a rewarded ad then pays for one patrol.
#include <memory>

#include "engine/Object.h"
#include "tween/Tween.h"
#include "world/TUnit.h"

namespace eng {
class Collider;
class Material;
class SpriteRenderer;
}  // namespace eng

namespace RKGame {

class Overseer;

class OverseerPlatform : public TUnit {
    ENG_TYPE(OverseerPlatform, TUnit)

public:
    static constexpr float ShowDelay = 0.6f;
    static constexpr float FillSeconds = 1.0f;
    static constexpr float PatrolSeconds = 180.0f;
    static constexpr const char* AngleProperty = "_Angle";
    static constexpr const char* AdPlacement = "tarnwick_overseer_activate_R";
    static void Reflect(eng::Reflector<OverseerPlatform>& r);

    eng::Ref<eng::SpriteRenderer> ring;
    std::shared_ptr<eng::Material> ringMaterial;
    eng::Ref<eng::Collider> trigger;
    SpawnRef<Overseer> overseer;

    void ShowOverSeer();
    void StartFill();
    void EndFill();
    /// The paid patrol; does nothing unless the overseer waits on this pad.
    void OverseerStart();
    void SetAdProcessBarActive(bool isTrue);
    float angle() const;
    bool IsFilling() const { return fillTween_.IsActive(); }

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void TriggerEnter(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;

private:
    bool OverseerWaits() const;
    void SetAngle(float degrees);
    tween::Sequence fillTween_;
};

}  // namespace RKGame
