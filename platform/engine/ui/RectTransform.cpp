#include "engine/ui/RectTransform.h"

namespace eng {

// Registered up front so scene and prefab files can name it.
[[maybe_unused]] static const bool kRegistered = (RegisterType<RectTransform>(), true);

void RectTransform::Reflect(Reflector<RectTransform>& r) {
    r.Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_);
}

}  // namespace eng
