/*
 * Grows the icon, or this component's own transform when no icon is bound, from zero to full size
 * in half a second.
 */
#include "screens/TransportGuideUI.h"

#include "engine/Transform.h"
#include "tween/Tween.h"

namespace RKGame {

void TransportGuideUI::Reflect(eng::Reflector<TransportGuideUI>& r) {
    r.Field("iconImage", &TransportGuideUI::iconImage);
}

void TransportGuideUI::Show() {
    eng::Transform* t = iconImage ? iconImage.get() : transform();
    t->set_localScale({0, 0, 0});
    tween::Scale(t, 1.0f, 0.5f).SetTarget(t);
}

}  // namespace RKGame
