#pragma once
// Base of pooled interface elements that follow a world object: each refresh puts the element over
// the object's screen point, inside the canvas rectangle it lives in.
#include "engine/Math.h"
#include "engine/Object.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class RectTransform;
class Transform;
}  // namespace eng

namespace RKGame {

class BaseHud : public ActivatablePoolPrefabBase {
    ENG_TYPE(BaseHud, ActivatablePoolPrefabBase)

public:
    void OnInit(PrefabPoolManager& ppm) override;
    /// Follows `unit` (at `offset` from it) under `parent`, at scale 1.
    void SetTarget(eng::Transform* unit, eng::RectTransform* parent, eng::Vector3 offset);
    /// Moves over the target's screen point now; nothing without a target and a parent.
    void RefreshPos();

protected:
    eng::Ref<eng::Transform> m_target;
    eng::Vector3 m_offset{};
    eng::Ref<eng::RectTransform> m_RectTrans;
    eng::Ref<eng::RectTransform> m_ParentTrans;
};

}  // namespace RKGame
