#pragma once
// Mesh effects: components that rework the vertices of the graphic on their object each time its
// mesh is rebuilt, while they are enabled on an active object.
#include <vector>

#include "engine/Component.h"
#include "engine/ui/Graphic.h"

namespace eng {

class BaseMeshEffect : public Component, public IMeshModifier {
    ENG_TYPE(BaseMeshEffect, Component)
public:
    bool ReceivesUpdates() const override { return false; }

    /// The graphic on the same object; null when there is none.
    Graphic* graphic() const;
    bool IsActive() const { return isActiveAndEnabled(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    /// Marks the graphic's mesh for rebuilding (after a setting changed).
    void Refresh() const;
};

/// A copy of the mesh behind it, moved by effectDistance and coloured effectColor.
class Shadow : public BaseMeshEffect {
    ENG_TYPE(Shadow, BaseMeshEffect)
public:
    static void Reflect(Reflector<Shadow>& r);

    Color effectColor() const { return effectColor_; }
    void set_effectColor(Color c);
    Vector2 effectDistance() const { return effectDistance_; }
    void set_effectDistance(Vector2 d);  ///< each axis kept within +-600
    /// The copies' alpha is multiplied by each vertex's own alpha.
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void set_useGraphicAlpha(bool v);

    void ModifyMesh(VertexHelper& vh) override;

protected:
    /// For the vertices in [start, end): appends a copy of each at the end of the list, then turns the
    /// original into a copy moved by (x, y) in `color` (alpha scaled by the vertex's when useGraphicAlpha).
    void ApplyShadowZeroAlloc(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const;
    void ApplyShadow(std::vector<UIVertex>& verts, Color32 color, int start, int end, float x, float y) const {
        ApplyShadowZeroAlloc(verts, color, start, end, x, y);
    }

    Color effectColor_{0, 0, 0, 0.5f};
    Vector2 effectDistance_{1, -1};
    bool useGraphicAlpha_ = true;
};

/// Four shadows, one towards each corner.
class Outline : public Shadow {
    ENG_TYPE(Outline, Shadow)
public:
    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace eng
