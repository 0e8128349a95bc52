#include "engine/ui/CanvasGroup.h"

namespace eng {

// Registered up front so scene and prefab files can name it.
[[maybe_unused]] static const bool kRegistered = (RegisterType<CanvasGroup>(), true);

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
    r.Property<float>("alpha", &CanvasGroup::alpha, &CanvasGroup::set_alpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

}  // namespace eng
