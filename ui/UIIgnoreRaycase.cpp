/*
 * Start registers the objects of the subtree's graphics with EasyInput's ignore list, and
 * OnDestroy takes back just those that this component added.
 */
#include "ui/UIIgnoreRaycase.h"

#include "ui/EasyInput.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace RKGame {

void UIIgnoreRaycase::Start() {
    maskableGraphics.clear();
    registered_.clear();
    auto add = [this](eng::GameObject* go) {
        // Objects already listed are not recorded, so OnDestroy leaves entries made elsewhere in
        // place.
        if (!go || EasyInput::IsIgnoredUI(go)) return;
        EasyInput::AddIgnoreUI(go);
        registered_.emplace_back(go);
    };
    for (auto* g : GetComponentsInChildren<eng::Graphic>(true)) {
        maskableGraphics.emplace_back(g);
        add(g->gameObject());
    }
    if (GetComponent<eng::Graphic>()) add(gameObject());
}

void UIIgnoreRaycase::OnDestroy() {
    for (auto& go : registered_) EasyInput::RemoveIgnoreUI(go.get());
    registered_.clear();
}

}  // namespace RKGame
