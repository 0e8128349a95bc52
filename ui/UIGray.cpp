/*
 * Swaps one lazily fetched grey material, shared through a static, onto the images of a subtree,
 * or clears it with a null material; SetIsGray keeps repeated values from reaching SetGray.
 */
#include "ui/UIGray.h"

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/ui/Image.h"

namespace RKGame {

std::shared_ptr<eng::Material> UIGray::_defaultGrayMaterial;

void UIGray::Reflect(eng::Reflector<UIGray>& r) { r.Field("isGray", &UIGray::isGray); }

std::shared_ptr<eng::Material> UIGray::GrayMaterial() {
    if (!_defaultGrayMaterial) _defaultGrayMaterial = eng::Material::GetNamed("UI/Gray");
    return _defaultGrayMaterial;
}

void UIGray::SetIsGray(bool gray) {
    if (gray == isGray) return;
    isGray = gray;
    SetGray(gray);
}

void UIGray::SetGray(bool gray) {
    std::shared_ptr<eng::Material> m = gray ? GrayMaterial() : nullptr;
    // An image that is inactive at this moment is skipped, so it keeps its material when enabled
    // later.
    for (auto* image : GetComponentsInChildren<eng::Image>())
        if (image->isActiveAndEnabled()) image->set_material(m);
}

}  // namespace RKGame
