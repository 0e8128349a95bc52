/*
 * Draws shadows and outlines by rewriting a graphic's triangle list when its mesh is rebuilt. A
 * changed setting or enabled state only marks the graphic through Refresh; ModifyMesh later reads
 * the vertices out, adds the moved copies and puts the whole list back. Shadows precede the
 * originals in that list, so they are drawn beneath them.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/MeshEffects.h"

#include <algorithm>

#include "engine/GameObject.h"

namespace eng {

void RegisterMeshEffectTypes() {
    RegisterType<Shadow>();
    RegisterType<Outline>();
}

Graphic* BaseMeshEffect::graphic() const { return gameObject() ? GetComponent<Graphic>() : nullptr; }
void BaseMeshEffect::Refresh() const {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}
void BaseMeshEffect::OnEnable() { Refresh(); }
void BaseMeshEffect::OnDisable() { Refresh(); }
void BaseMeshEffect::OnDestroy() { Refresh(); }

void Shadow::Reflect(Reflector<Shadow>& r) {
    r.Field("effectColor", &Shadow::effectColor_)
        .Property<Vector2>("effectDistance", &Shadow::effectDistance, &Shadow::set_effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha_);
}

void Shadow::set_effectColor(Color c) {
    if (c == effectColor_) return;
    effectColor_ = c;
    Refresh();
}

void Shadow::set_effectDistance(Vector2 d) {
    constexpr float kLimit = 600;
    // Clamped before the comparison, so passing 700 on an axis already at 600 is no change and
    // marks nothing.
    d = {std::clamp(d.x, -kLimit, kLimit), std::clamp(d.y, -kLimit, kLimit)};
    if (d == effectDistance_) return;
    effectDistance_ = d;
    Refresh();
}

void Shadow::set_useGraphicAlpha(bool v) {
    if (v == useGraphicAlpha_) return;
    useGraphicAlpha_ = v;
    Refresh();
}

void Shadow::ApplyShadowZeroAlloc(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x,
                                  float y) const {
    start = std::max(start, 0);
    end = std::min(end, int(verts.size()));
    if (start >= end) return;
    verts.reserve(verts.size() + size_t(end - start));
    for (int i = start; i < end; ++i) {
        verts.push_back(verts[size_t(i)]);
        UIVertex& v = verts[size_t(i)];
        v.position.x += x;
        v.position.y += y;
        Color32 c = color;
        // Integer scaling within 0 to 255: alpha 128 on a vertex of alpha 128 gives 64.
        if (useGraphicAlpha_) c.a = uint8_t(int(c.a) * int(v.color.a) / 255);
        v.color = c;
    }
}

void Shadow::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<UIVertex> verts;
    vh.GetUIVertexStream(verts);
    ApplyShadow(verts, effectColor_, 0, int(verts.size()), effectDistance_.x, effectDistance_.y);
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

void Outline::ModifyMesh(VertexHelper& vh) {
    if (!IsActive()) return;
    std::vector<UIVertex> verts;
    vh.GetUIVertexStream(verts);
    const int n = int(verts.size());
    verts.reserve(size_t(n) * 5);
    const Vector2 d = effectDistance_;
    const Vector2 offsets[] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    int start = 0;
    // Each pass works on the untouched copies appended by the one before, so offsets and alpha do
    // not build up. With n = 6 the passes take vertices 0-5, 6-11, 12-17 and 18-23, and the
    // originals end at 24-29.
    for (Vector2 o : offsets) {
        ApplyShadowZeroAlloc(verts, effectColor_, start, start + n, o.x, o.y);
        start += n;
    }
    vh.Clear();
    vh.AddUIVertexTriangleStream(verts);
}

}  // namespace eng
