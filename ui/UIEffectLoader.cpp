/*
 * Loads an effect prefab synchronously when the component awakes, instantiates it under its own
 * transform and gives it a UIEffectDepth to sort its renderers. The references to the effect are
 * set only after instantiation succeeds, so they stay empty on failure.
 */
#include "ui/UIEffectLoader.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ResourceExtension.h"
#include "ui/UIDepth.h"

namespace RKGame {

namespace {

void SetLayerRecursively(eng::GameObject* go, int layer) {
    go->set_layer(layer);
    for (size_t i = 0; i < go->childCount(); ++i) SetLayerRecursively(go->child(i), layer);
}

}  // namespace

void UIEffectLoader::Reflect(eng::Reflector<UIEffectLoader>& r) {
    r.Field("EffectAssetId", &UIEffectLoader::EffectAssetId).Field("m_ManualDepth", &UIEffectLoader::m_ManualDepth);
}

void UIEffectLoader::LoadEffect() {
    // Only success sets loaded_, so an explicit call after a failure tries again.
    if (loaded_) return;
    eng::GameObject* prefab = ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), EffectAssetId);
    if (!prefab) {
        loaded_ = false;
        GameLog().Error("Load Effect Fail,EffectAssetId={0}", EffectAssetId);
        return;
    }
    eng::GameObject* effect = eng::Instantiate(*prefab, transform());
    if (!effect) {
        GameLog().Error("Load Effect Fail,EffectAssetId={0}", EffectAssetId);
        return;
    }
    // The prefab root's own offset and rotation are discarded; its scale is left as instantiated.
    effect->transform()->set_localPosition(eng::Vector3());
    effect->transform()->set_localRotation(eng::Quaternion::identity());
    effectTrans_ = effect->transform();
    loaded_ = true;
    int fx = Constant::Layer::FXLayerId();
    // With a negative layer id the effect keeps the layers of its prefab.
    if (fx >= 0) SetLayerRecursively(effect, fx);
    auto* depth = effect->AddComponent<UIEffectDepth>();
    effectDepth_ = depth;
    // Until a Refresh has collected renderers this only stores the depth, and the sort made by
    // that Refresh then uses it.
    depth->ManualDepth(m_ManualDepth);
}

}  // namespace RKGame
