#include "engine/ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace eng {

// Registered up front so scene and prefab files can name it.
void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
    r.Property<float>("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

namespace {
/// Folds `fn` over the enabled groups from `go` upwards, stopping after one that ignores its parents.
template <class Fn>
void ForEachGroup(const GameObject* go, Fn&& fn) {
    for (; go; go = go->parentObject()) {
        bool stop = false;
        for (auto& c : go->components()) {
            auto* g = ComponentCast<CanvasGroup>(c.get());
            if (!g || !g->enabled()) continue;
            fn(*g);
            stop = stop || g->ignoreParentGroups();
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) { a *= g.alpha(); });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { ok = ok && g.interactable(); });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
    bool ok = true;
    ForEachGroup(go, [&](const CanvasGroup& g) { ok = ok && g.blocksRaycasts(); });
    return ok;
}

}  // namespace eng
