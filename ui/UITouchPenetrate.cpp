/*
 * Supplies the reflected field and the single function-local list that overlays share to stop
 * passing events in circles.
 */
#include "ui/UITouchPenetrate.h"

namespace RKGame {

void UITouchPenetrate::Reflect(eng::Reflector<UITouchPenetrate>& r) {
    r.Field("PenetrateOneLayer", &UITouchPenetrate::PenetrateOneLayer);
}

std::vector<eng::GameObject*>& UITouchPenetrate::Passing() {
    static std::vector<eng::GameObject*> passing;
    return passing;
}

}  // namespace RKGame
