#pragma once
// Base of everything drawn on a canvas. A graphic fills a vertex list for its rectangle; mesh
// modifiers on the same object then rework it (outlines, gradients, underlines). Nothing is drawn
// here: the host reads GetModifiedMesh(), mainTexture(), material() and crossFadeColor().
#include <functional>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/VertexHelper.h"

namespace eng {

class Camera;
class Canvas;
class RectTransform;
class Texture2D;

/// A component that reworks the mesh of the graphic on its object after the graphic filled it.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

class Graphic : public Component {
    ENG_TYPE(Graphic, Component)
public:
    static void Reflect(Reflector<Graphic>& r);
    bool ReceivesUpdates() const override { return false; }
    ~Graphic() override;

    Color color() const { return color_; }
    virtual void set_color(Color c);
    bool raycastTarget() const { return raycastTarget_; }
    virtual void set_raycastTarget(bool v) { raycastTarget_ = v; }

    /// The material as assigned; null means the default UI material.
    std::shared_ptr<Material> material() const { return material_; }
    virtual void set_material(std::shared_ptr<Material> m);
    /// The texture the mesh's uv0 refers to; null means plain white.
    virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

    /// The object's RectTransform; null when it has a plain transform.
    RectTransform* rectTransform() const;
    /// The nearest enabled canvas at or above the object; null outside any canvas.
    Canvas* canvas() const;
    /// The rectangle in local units (origin at the pivot); zero-sized without a RectTransform.
    Rect GetPixelAdjustedRect() const;

    void SetAllDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    virtual void SetLayoutDirty();
    bool verticesDirty() const { return verticesDirty_; }

    /// Callbacks run whenever that part is marked dirty; the id unregisters.
    int RegisterDirtyVerticesCallback(std::function<void()> fn);
    int RegisterDirtyMaterialCallback(std::function<void()> fn);
    int RegisterDirtyLayoutCallback(std::function<void()> fn);
    void UnregisterDirtyCallback(int id);

    /// The final mesh: filled by the graphic, then reworked by every active mesh modifier on the object.
    /// Rebuilt first when dirty or when the rectangle changed size.
    const VertexHelper& GetModifiedMesh();
    /// Rebuilds the mesh now (the frame loop does this for dirty graphics before rendering).
    void Rebuild();
    int rebuildCount() const { return rebuildCount_; }

    /// Whether the raycast filters (masks, alpha tests) on this object and its ancestors let a pointer
    /// at `screenPoint` through; `eventCamera` is null for overlay canvases.
    virtual bool Raycast(Vector2 screenPoint, Camera* eventCamera) const;
    /// A pointer there hits this graphic: a raycast target, active, inside its rectangle, not filtered out.
    bool IsRaycastHit(Vector2 screenPoint, Camera* eventCamera = nullptr) const;

    /// Tints the drawn graphic towards `target` over `duration` seconds without touching color().
    void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB = true);
    void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    /// The cross-fade tint the host multiplies in (white when none ran).
    Color crossFadeColor() const { return crossFade_; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Fills the vertex list for the rectangle; the default is one quad in color().
    virtual void OnPopulateMesh(VertexHelper& vh);

    Color color_ = Color::white();
    bool raycastTarget_ = true;
    std::shared_ptr<Material> material_;

private:
    friend struct GraphicRebuildQueue;
    struct Callback {
        int id;
        int kind;
        std::function<void()> fn;
    };
    int AddCallback(int kind, std::function<void()> fn);
    void RunCallbacks(int kind);
    void QueueRebuild();

    VertexHelper mesh_;
    Rect builtRect_;
    bool verticesDirty_ = true;
    bool builtOnce_ = false;
    bool queued_ = false;
    int rebuildCount_ = 0;
    Color crossFade_ = Color::white();
    RoutineHandle crossFadeRoutine_;
    std::vector<Callback> callbacks_;
    int nextCallbackId_ = 1;
};

}  // namespace eng
