#pragma once
#include "engine/Component.h"

namespace eng {

/// Fades and gates input for a whole UI subtree. Groups combine down the hierarchy: alphas multiply,
/// interactable and blocksRaycasts must hold in every group; a group with ignoreParentGroups starts
/// afresh.
class CanvasGroup : public Component {
    ENG_TYPE(CanvasGroup, Component)
public:
    static void Reflect(Reflector<CanvasGroup>& r);
    bool ReceivesUpdates() const override { return false; }

    float alpha() const { return alpha_; }
    void set_alpha(float a) { alpha_ = Mathf::Clamp01(a); }
    bool interactable() const { return interactable_; }
    void set_interactable(bool v) { interactable_ = v; }
    bool blocksRaycasts() const { return blocksRaycasts_; }
    void set_blocksRaycasts(bool v) { blocksRaycasts_ = v; }
    bool ignoreParentGroups() const { return ignoreParentGroups_; }
    void set_ignoreParentGroups(bool v) { ignoreParentGroups_ = v; }

    /// The combined values of the enabled groups on `go` and its ancestors.
    static float EffectiveAlpha(const GameObject* go);
    static bool AllowsInteraction(const GameObject* go);
    static bool AllowsRaycasts(const GameObject* go);

private:
    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
};

}  // namespace eng
