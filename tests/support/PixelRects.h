#pragma once
// Interface rectangles placed in screen pixels, for tests that hit or draw at known places.
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/ui/RectTransform.h"

namespace test {

/// A new object under `parent` whose rectangle covers `px` (pixels from the bottom-left; the canvas has scale 1).
inline eng::RectTransform* PlaceInPixels(const char* name, eng::Transform* parent, eng::Rect px) {
    eng::GameObject* go = eng::GameObject::Create(name, parent, *eng::TypeOf<eng::RectTransform>());
    auto* rt = static_cast<eng::RectTransform*>(go->transform());
    rt->set_anchorMin({0, 0});
    rt->set_anchorMax({0, 0});
    rt->set_pivot({0, 0});
    rt->set_sizeDelta(px.size());
    eng::Vector3 c[4]{};
    if (auto* p = rt->parentRect()) p->GetWorldCorners(c);
    rt->set_anchoredPosition(px.min() - eng::Vector2(c[0].x, c[0].y));
    return rt;
}

}  // namespace test
