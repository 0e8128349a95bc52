/*
 * Places a pooled interface element over a world object. SetTarget stores the unit, the canvas
 * rectangle and the offset and reparents the element, but does not put it over the unit;
 * RefreshPos does, turning the world position into a screen point and that into a point local to
 * the rectangle.
 */
#include "ui/BaseHud.h"

#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/TransformUtility.h"

namespace RKGame {

void BaseHud::OnInit(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnInit(ppm);
    // The cast gives null when the cached transform is not a RectTransform; RefreshPos then tries
    // transform() instead.
    m_RectTrans = dynamic_cast<eng::RectTransform*>(m_CachedTransform);
}

void BaseHud::SetTarget(eng::Transform* unit, eng::RectTransform* parent, eng::Vector3 offset) {
    m_ParentTrans = parent;
    m_target = unit;
    if (eng::Transform* own = m_CachedTransform ? m_CachedTransform : transform()) {
        own->SetParent(parent, false);
        own->set_localScale({1, 1, 1});
    }
    m_offset = offset;
}

void BaseHud::RefreshPos() {
    eng::Transform* target = m_target.get();
    eng::RectTransform* parent = m_ParentTrans.get();
    eng::RectTransform* own = m_RectTrans ? m_RectTrans.get() : dynamic_cast<eng::RectTransform*>(transform());
    if (!target || !parent || !own) return;
    const eng::Vector2 screen = TransformUtility::WorldToScreenPoint(target->position() + m_offset);
    eng::Vector2 local;
    // When the conversion fails, the element keeps its last position.
    if (TransformUtility::ScreenPointToLocalPointInRectangle(parent, screen, local)) own->set_anchoredPosition(local);
}

}  // namespace RKGame
