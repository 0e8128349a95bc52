#pragma once
// Puts an effect (by asset id) inside a form, on the effects layer, sorted around the form's canvas.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace eng {
class Transform;
}

namespace RKGame {

class UIEffectDepth;

class UIEffectLoader : public eng::Component {
    ENG_TYPE(UIEffectLoader, eng::Component)

public:
    static void Reflect(eng::Reflector<UIEffectLoader>& r);
    bool ReceivesUpdates() const override { return false; }

    void Awake() override { LoadEffect(); }
    /// Once per instance; a missing asset is logged and nothing retries.
    void LoadEffect();
    bool Loaded() const { return loaded_; }
    eng::Transform* EffectTrans() const { return effectTrans_.get(); }
    UIEffectDepth* EffectDepth() const { return effectDepth_.get(); }

    int EffectAssetId = 0;
    int m_ManualDepth = 0;

private:
    eng::Ref<eng::Transform> effectTrans_;
    eng::Ref<UIEffectDepth> effectDepth_;
    bool loaded_ = false;
};

}  // namespace RKGame
