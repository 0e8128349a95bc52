/*
 * Keeps a canvas element's mesh current and answers whether a pointer hits it. A change marks
 * vertices, material or layout dirty, which runs the callbacks registered for that part; dirty
 * vertices also put the graphic on a queue that is flushed in the render phase. A rebuild fills
 * the mesh through OnPopulateMesh, then hands it to the mesh modifiers on the same object.
 * GetModifiedMesh rebuilds on demand, so a reader need not wait for the queue. Cross-fades change
 * a separate tint and leave the mesh alone.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace eng {
namespace detail {
void MarkGraphicLayoutDirty(RectTransform* rt);  // GraphicLayout.cpp
}

// Registered up front so scene and prefab files can name it.
void RegisterGraphicTypes() { RegisterType<Graphic>(); }

namespace {

enum CallbackKind { kVertices, kMaterial, kLayout };

/// A graphic's material in a prefab: a ".mat" resource, an inline material object, or the name of a
/// shared UI material ("UI/Gray") when no such resource exists.
struct GraphicMaterial {
    std::shared_ptr<Material> material;
};

}  // namespace

template <>
struct FieldCodec<GraphicMaterial> {
    static void Load(GraphicMaterial& m, const Json& j, LoadContext& ctx) {
        // A string that names no resource is taken as a shared material name, so a resource wins
        // when both exist. Other values go to the ordinary material codec.
        if (j.is_string() && !j.get_ref<const std::string&>().empty() &&
            !Resources::Exists(j.get_ref<const std::string&>())) {
            m.material = Material::GetNamed(j.get_ref<const std::string&>());
            return;
        }
        FieldCodec<std::shared_ptr<Material>>::Load(m.material, j, ctx);
    }
    static void Copy(const GraphicMaterial& s, GraphicMaterial& d, const CloneContext&) { d = s; }
};

/// Rebuilds the meshes of graphics marked dirty, once per frame before the host draws.
struct GraphicRebuildQueue : PlayerService {
    GraphicRebuildQueue() {
        Player::Get().AddSystem(FramePhase::Render, [this] { Flush(); });
    }
    void Flush() {
        // The list is moved out first, so a graphic queued during a rebuild lands in the fresh
        // list for the next flush and does not disturb this loop.
        auto due = std::move(dirty);
        dirty.clear();
        for (auto& ref : due) {
            Graphic* g = ref.get();
            if (!g) continue;
            // Cleared before the rebuild so that the graphic can be queued again. An inactive
            // graphic is skipped but stays dirty, and OnEnable queues it anew.
            g->queued_ = false;
            if (g->verticesDirty_ && g->isActiveAndEnabled()) g->Rebuild();
        }
    }
    std::vector<Ref<Graphic>> dirty;
};

void Graphic::Reflect(Reflector<Graphic>& r) {
    r.Field("color", &Graphic::color_)
        .Field("raycastTarget", &Graphic::raycastTarget_)
        .Property<GraphicMaterial>(
            "material", [](const Graphic& g) { return GraphicMaterial{g.material_}; },
            [](Graphic& g, const GraphicMaterial& m) { g.set_material(m.material); });
}

Graphic::~Graphic() = default;

void Graphic::set_color(Color c) {
    if (c == color_) return;
    color_ = c;
    SetVerticesDirty();
}

void Graphic::set_material(std::shared_ptr<Material> m) {
    // Compares pointers, so assigning the same material object again marks nothing dirty, even if
    // its properties were edited in between.
    if (m == material_) return;
    material_ = std::move(m);
    SetMaterialDirty();
}

RectTransform* Graphic::rectTransform() const {
    return gameObject() ? ComponentCast<RectTransform>(transform()) : nullptr;
}

Canvas* Graphic::canvas() const {
    // Disabled canvases are passed over and the search continues upwards.
    for (GameObject* go = gameObject(); go; go = go->parentObject())
        for (auto* c : go->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

Rect Graphic::GetPixelAdjustedRect() const {
    const RectTransform* rt = rectTransform();
    return rt ? rt->rect() : Rect{};
}

void Graphic::SetAllDirty() {
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    verticesDirty_ = true;
    QueueRebuild();
    RunCallbacks(kVertices);
}

void Graphic::SetMaterialDirty() { RunCallbacks(kMaterial); }
void Graphic::SetLayoutDirty() {
    // Prefab assets lie in no scene and have no layout to redo.
    if (RectTransform* rt = rectTransform(); rt && gameObject()->scene()) detail::MarkGraphicLayoutDirty(rt);
    RunCallbacks(kLayout);
}

int Graphic::AddCallback(int kind, std::function<void()> fn) {
    // One counter serves all kinds, so an id alone is enough to unregister.
    const int id = nextCallbackId_++;
    callbacks_.push_back({id, kind, std::move(fn)});
    return id;
}
int Graphic::RegisterDirtyVerticesCallback(std::function<void()> fn) { return AddCallback(kVertices, std::move(fn)); }
int Graphic::RegisterDirtyMaterialCallback(std::function<void()> fn) { return AddCallback(kMaterial, std::move(fn)); }
int Graphic::RegisterDirtyLayoutCallback(std::function<void()> fn) { return AddCallback(kLayout, std::move(fn)); }
void Graphic::UnregisterDirtyCallback(int id) {
    std::erase_if(callbacks_, [id](const Callback& c) { return c.id == id; });
}

void Graphic::RunCallbacks(int kind) {
    // A callback may unregister itself (or others) while running.
    std::vector<int> ids;
    for (auto& c : callbacks_)
        if (c.kind == kind) ids.push_back(c.id);
    // Each id is looked up again because an earlier callback may have removed it. Callbacks added
    // during the run are not in the list and wait for the next change.
    for (int id : ids) {
        auto it = std::find_if(callbacks_.begin(), callbacks_.end(), [id](const Callback& c) { return c.id == id; });
        if (it == callbacks_.end()) continue;
        // Runs a copy, since a callback that unregisters itself would otherwise destroy the
        // function being executed.
        auto fn = it->fn;
        SafeInvoke(fn);
    }
}

void Graphic::QueueRebuild() {
    if (queued_) return;
    Player* player = Player::Current();
    // Without a player there is no queue, but verticesDirty_ stays set and GetModifiedMesh still
    // rebuilds when asked.
    if (!player) return;
    queued_ = true;
    player->Service<GraphicRebuildQueue>().dirty.emplace_back(this);
}

const VertexHelper& Graphic::GetModifiedMesh() {
    if (verticesDirty_ || !builtOnce_ || GetPixelAdjustedRect() != builtRect_) Rebuild();
    return mesh_;
}

void Graphic::Rebuild() {
    builtRect_ = GetPixelAdjustedRect();
    mesh_.Clear();
    SafeInvoke([&] { OnPopulateMesh(mesh_); });
    if (gameObject()) {
        // Modifiers run in component order, each on the output of the one before, so reordering
        // components can change the final mesh.
        for (auto& c : gameObject()->components()) {
            auto* modifier = ComponentCast<IMeshModifier>(c.get());
            if (modifier && c->isActiveAndEnabled()) SafeInvoke([&] { modifier->ModifyMesh(mesh_); });
        }
    }
    verticesDirty_ = false;
    builtOnce_ = true;
    ++rebuildCount_;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    const Color32 c = color_;
    // Corners go lower-left, upper-left, upper-right, lower-right, and the two triangles share the
    // diagonal from 0 to 2. The fixed indices rely on Rebuild having cleared the mesh.
    vh.AddVert({r.xMin(), r.yMin(), 0}, c, {0, 0});
    vh.AddVert({r.xMin(), r.yMax(), 0}, c, {0, 1});
    vh.AddVert({r.xMax(), r.yMax(), 0}, c, {1, 1});
    vh.AddVert({r.xMax(), r.yMin(), 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera) const {
    // The walk goes up to the root without stopping at a canvas, and a single active filter that
    // refuses the point is enough to block it.
    for (GameObject* go = gameObject(); go; go = go->parentObject()) {
        for (auto& c : go->components()) {
            auto* filter = ComponentCast<const ICanvasRaycastFilter>(c.get());
            if (filter && c->isActiveAndEnabled() && !filter->IsRaycastLocationValid(screenPoint, eventCamera))
                return false;
        }
    }
    return true;
}

bool Graphic::IsRaycastHit(Vector2 screenPoint, Camera* eventCamera) const {
    if (!raycastTarget_ || !isActiveAndEnabled() || !rectTransform()) return false;
    return RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), screenPoint, eventCamera) &&
           Raycast(screenPoint, eventCamera);
}

namespace {
Routine CrossFade(Color* tint, Color from, Color to, float duration, bool realTime) {
    for (float t = 0; t < duration;) {
        // Waits before the first step, so the tint starts to move on the frame after the call.
        // With a duration of 1 and frames of 0.4, t runs 0.4, 0.8, 1.2, and the assignment after
        // the loop lands exactly on the target.
        co_await WaitForFrame();
        t += realTime ? Time::unscaledDeltaTime() : Time::deltaTime();
        *tint = Color::Lerp(from, to, duration > 0 ? t / duration : 1.0f);
    }
    *tint = to;
}
}  // namespace

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB) {
    if (!useRGB && !useAlpha) return;
    // Starts from the current tint, so channels that are not selected hold the value they have
    // now, even in the middle of another fade.
    Color to = crossFade_;
    if (useRGB) {
        to.r = target.r;
        to.g = target.g;
        to.b = target.b;
    }
    if (useAlpha) to.a = target.a;
    // Two routines must not write the same tint, so the running fade ends before the new value is
    // set or the new routine starts.
    StopCoroutine(crossFadeRoutine_);
    if (duration <= 0 || !isActiveAndEnabled()) {
        crossFade_ = to;
        return;
    }
    // The routine dies with this component, so the pointer into it never dangles.
    crossFadeRoutine_ = StartCoroutine(CrossFade(&crossFade_, crossFade_, to, duration, ignoreTimeScale));
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor({1, 1, 1, alpha}, duration, ignoreTimeScale, true, false);
}

void Graphic::OnEnable() { SetAllDirty(); }
// Only the layout is marked, since a disabled graphic is not rebuilt; OnEnable marks everything
// dirty when it returns.
void Graphic::OnDisable() { SetLayoutDirty(); }

}  // namespace eng
