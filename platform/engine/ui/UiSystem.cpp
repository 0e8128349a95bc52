/*
 * Sizes root canvases, rebuilds changed layouts and finds the graphics under a screen point. Each
 * pass sizes canvases first, because layouts depend on the rects this sets, and then rebuilds the
 * layout roots whose hashed state differs from the last one recorded. The raycast flattens the
 * hierarchy under the root canvases into a kept list, reads live settings on each cast, tests the
 * graphics one by one and sorts the hits front to back. The canvas list and the raycast list both
 * rely on the scene graph's shape stamp to know when they are out of date.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneGraph.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiRaycast.h"

namespace eng {

void RegisterUiTypes() {
    RegisterType<RectTransform>();
    RegisterType<Canvas>();
    RegisterType<CanvasScaler>();
    RegisterType<CanvasGroup>();
    RegisterType<GraphicRaycaster>();
    RegisterType<EventSystem>();
    RegisterType<StandaloneInputModule>();
    RegisterType<EventTrigger>();
    RegisterType<Selectable>();
    RegisterType<Button>();
    RegisterType<Toggle>();
    RegisterType<ToggleGroup>();
    RegisterType<Slider>();
    RegisterType<ScrollRect>();
    RegisterType<InputField>();
    RegisterType<LayoutElement>();
    RegisterType<HorizontalLayoutGroup>();
    RegisterType<VerticalLayoutGroup>();
    RegisterType<GridLayoutGroup>();
    RegisterType<ContentSizeFitter>();
    RegisterGraphicTypes();
    RegisterImageTypes();
    RegisterMaskTypes();
    RegisterMeshEffectTypes();
    RegisterTextTypes();
    RegisterTextureLoader();
    RegisterSpriteLoaders();
    RegisterFontLoader();
}

UiSystem::UiSystem() {
    RegisterUiTypes();
    Player& p = Player::Get();
    p.AddSystem(FramePhase::Input, [this] { Pass(); });
    p.AddSystem(FramePhase::Render, [this] { Pass(); });
}

UiSystem& UiSystem::Get() { return Player::Get().Service<UiSystem>(); }

UiSystem* UiSystem::Find() {
    Player* p = Player::Current();
    return p ? p->FindService<UiSystem>() : nullptr;
}

void UiSystem::Pass() {
    UpdateCanvases();
    RebuildLayouts();
}

namespace {
void UpdateRootCanvas(Canvas* c) {
    auto* scaler = c->GetComponent<CanvasScaler>();
    if (scaler && scaler->isActiveAndEnabled())
        scaler->Handle();
    else
        c->UpdateRootRect();
}
}  // namespace

void UiSystem::UpdateCanvases() {
    if (updating_) {  // asked again from inside: walk a copy, as the lists below are in use
        // Refs are used because updating one canvas may destroy a later one, which then reads as
        // null here.
        std::vector<Ref<Canvas>> list(canvases.begin(), canvases.end());
        for (auto& ref : list)
            if (Canvas* c = ref.get(); c && c->isActiveAndEnabled() && c->isRootCanvas()) UpdateRootCanvas(c);
        return;
    }
    const uint64_t stamp = SceneGraph::shapeStamp();
    // Either a new hierarchy shape or a change in the canvas list makes the kept flags stale. Both
    // vectors are refilled in the same order, so index i names the same canvas in seen_ and
    // roots_.
    if (rootsStamp_ != stamp || seen_ != canvases) {
        seen_ = canvases;
        roots_.clear();
        for (Canvas* c : canvases) roots_.emplace_back(c, c->isActiveAndEnabled() && c->isRootCanvas());
        rootsStamp_ = stamp;
    }
    updating_ = true;
    for (size_t i = 0; i < roots_.size(); ++i) {
        Canvas* c = seen_[i];
        // While the stamp is still the one read at the start, the raw pointer and kept flag are
        // used as they are. Once it has moved, the Ref is the only way to tell whether the canvas
        // still exists.
        if (SceneGraph::shapeStamp() == stamp) {
            if (!roots_[i].second) continue;
        } else {  // a canvas changed the hierarchy: check the rest as they stand now
            c = roots_[i].first.get();
            if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        }
        UpdateRootCanvas(c);
    }
    updating_ = false;
}

// ---- layout roots ----

namespace {
bool HasEnabledLayoutGroup(const GameObject* go) {
    for (auto& c : go->components())
        if (ComponentCast<ILayoutGroup>(c.get()) && c->isActiveAndEnabled()) return true;
    return false;
}

// Counts the object itself, so an object without a parent has depth 1 and null has 0.
int Depth(const GameObject* go) {
    int d = 0;
    for (; go; go = go->parentObject()) ++d;
    return d;
}

/// FNV-1a over what a layout reads: shapes, activity and the sizes its elements state.
class Signature {
public:
    void Add(const void* p, size_t n) {
        auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h_ = (h_ ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) {
        // Hashes the value's raw bytes, so T has to be a plain value without padding; otherwise
        // equal values could give different hashes and cause needless rebuilds.
        Add(&v, sizeof(T));
    }
    uint64_t value() const { return h_; }

    // Adds this rect and its layout components, then goes down only where an active controller
    // sits. For a layout group with three plain children, the group and the three children are
    // hashed, but nothing below those children, since this layout does not arrange it.
    void Visit(const RectTransform* rt) {
        const GameObject* go = rt->gameObject();
        Add(rt->instanceId());
        Add(rt->generation());
        Add(rt->rect().size());
        Add(rt->sizeDelta());
        Add(rt->anchorMin());
        Add(rt->anchorMax());
        Add(rt->pivot());
        bool relevant = false;
        for (auto& c : go->components()) {
            auto* element = ComponentCast<ILayoutElement>(c.get());
            bool controller = ComponentCast<ILayoutController>(c.get()) != nullptr;
            auto* ignorer = ComponentCast<ILayoutIgnorer>(c.get());
            if (!element && !controller && !ignorer) continue;
            bool on = c->isActiveAndEnabled();
            Add(c->instanceId());
            // The flag goes in before disabled components are skipped, so switching one on or off
            // changes the hash even though its sizes are left out.
            Add(on);
            if (!on) continue;
            relevant = relevant || controller;
            if (ignorer) Add(ignorer->ignoreLayout());
            // Sizes stated by a component that is also a controller are left out; the children it
            // arranges are hashed below instead.
            if (element && !controller) {
                float v[6] = {element->minWidth(),  element->preferredWidth(),  element->flexibleWidth(),
                              element->minHeight(), element->preferredHeight(), element->flexibleHeight()};
                Add(v);
                Add(element->layoutPriority());
            }
        }
        if (!relevant) return;
        for (size_t i = 0; i < go->childCount(); ++i) {
            const GameObject* child = go->child(i);
            Add(child->instanceId());
            // An inactive child still adds its id and flag, so hiding or showing it changes the
            // signature, but its own contents are not visited.
            Add(child->activeInHierarchy());
            if (auto* crt = ComponentCast<const RectTransform>(child->transform()); crt && child->activeInHierarchy())
                Visit(crt);
        }
    }

private:
    uint64_t h_ = 1469598103934665603ull;
};

uint64_t SignatureOf(const RectTransform* rt) {
    Signature s;
    s.Visit(rt);
    return s.value();
}
}  // namespace

// Climbs for as long as the parent has an enabled layout group. With group A holding group B
// holding an item, the item's root is A; with a plain object between A and B, the climb stops at
// B. The result is null only for a null argument.
RectTransform* FindLayoutRoot(RectTransform* rect) {
    RectTransform* cur = rect;
    while (cur) {
        RectTransform* p = cur->parentRect();
        if (!p || !HasEnabledLayoutGroup(p->gameObject())) return cur;
        cur = p;
    }
    return nullptr;
}

// Forces a rebuild in the next RebuildLayouts even if the signature is unchanged. That pass clears
// all marks, so one on a rect that is not among the roots it collects has no effect.
void UiSystem::MarkLayout(RectTransform* root) {
    if (root) marked_.insert(Ref<RectTransform>(root).key());
}

// Has to be called after the layout is done, since the rebuild moves and sizes the very rects that
// are hashed. Removing the mark keeps the next pass from repeating the work.
void UiSystem::Rebuilt(RectTransform* root) {
    uint64_t key = Ref<RectTransform>(root).key();
    signatures_[key] = SignatureOf(root);
    marked_.erase(key);
}

void UiSystem::RebuildLayouts() {
    std::vector<RectTransform*> roots;
    std::vector<Ref<Component>> list(layoutControllers.begin(), layoutControllers.end());
    for (auto& ref : list) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        // Several controllers in one chain lead to the same root, so duplicates are expected here
        // and removed below.
        if (auto* rt = ComponentCast<RectTransform>(c->transform())) roots.push_back(FindLayoutRoot(rt));
    }
    // Sorting by address brings equal pointers together, as std::unique needs. The stable sort by
    // depth then puts outer roots first, because rebuilding one can resize a rect that an inner
    // root depends on.
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    std::stable_sort(roots.begin(), roots.end(), [](RectTransform* a, RectTransform* b) {
        return Depth(a->gameObject()) < Depth(b->gameObject());
    });

    std::unordered_map<uint64_t, uint64_t> seen;
    for (RectTransform* rt : roots) {
        uint64_t key = Ref<RectTransform>(rt).key();
        // Taken inside the loop, not beforehand, so that it includes what the outer roots rebuilt
        // earlier in this pass have changed.
        uint64_t sig = SignatureOf(rt);
        auto it = signatures_.find(key);
        if (marked_.count(key) || it == signatures_.end() || it->second != sig) {
            LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
            // The rebuild changes the hashed rects; keeping the earlier hash would make the next
            // pass see a difference and rebuild again.
            sig = SignatureOf(rt);
        }
        seen[key] = sig;
    }
    // Replacing the whole map drops roots that were not met in this pass. If one comes back, it
    // has no entry and is rebuilt.
    signatures_ = std::move(seen);
    marked_.clear();
}

// ---- raycasting ----

namespace {
// The sort key shared by all graphics that draw together: those under one root canvas, apart from
// nested canvases that override sorting, which get a batch each.
struct Batch {
    int tier = 0;  ///< overlay canvases draw above camera and world canvases
    float cameraDepth = 0;
    int order = 0;
    int seq = 0;
    Camera* camera = nullptr;
};

struct Hit {
    Batch batch;
    int draw = 0;
    RaycastResult result;
};

// What a component is to the raycast, found once per component type: one lookup per component
// where the walk below would otherwise cast each component to each of these classes.
enum UiRole : uint8_t { kCanvasRole = 1, kRaycasterRole = 2, kGroupRole = 4, kGraphicRole = 8 };

// The result depends only on the component's dynamic type, so one answer per typeid serves all
// instances. When the memo is not available to the caller, the casts are simply done each time.
unsigned UiRolesOf(Component* c) {
    static detail::CastMemo memo;
    const bool mine = memo.Mine();
    std::ptrdiff_t roles;
    if (mine && memo.Find(&typeid(*c), roles)) return static_cast<unsigned>(roles);
    roles = (dynamic_cast<Canvas*>(c) ? kCanvasRole : 0) | (dynamic_cast<GraphicRaycaster*>(c) ? kRaycasterRole : 0) |
            (dynamic_cast<CanvasGroup*>(c) ? kGroupRole : 0) | (dynamic_cast<Graphic*>(c) ? kGraphicRole : 0);
    if (mine) memo.Add(&typeid(*c), roles);
    return static_cast<unsigned>(roles);
}

/// The roles of an object's components, kept for the few components an object has.
class Roles {
public:
    explicit Roles(const GameObject* go) : comps_(go->components()) {
        n_ = std::min(comps_.size(), kKept);
        // The union in any_ lets callers skip whole loops. A canvas and a raycaster on one object
        // give 1 | 2 = 3, and 3 & 8 is 0, so no graphic is looked for. Components past the first
        // 32 count in the union too, but their roles are looked up again in At.
        for (size_t i = 0; i < n_; ++i) any_ |= kept_[i] = static_cast<uint8_t>(UiRolesOf(comps_[i].get()));
        for (size_t i = n_; i < comps_.size(); ++i) any_ |= UiRolesOf(comps_[i].get());
    }
    bool Any(unsigned role) const { return any_ & role; }
    size_t size() const { return comps_.size(); }
    /// The component at `i` when it has `role`, else null.
    template <class T>
    T* At(size_t i, unsigned role) const {
        Component* c = comps_[i].get();
        // The static_cast is checked by nothing but the role bit, so callers have to pass the role
        // that belongs to T.
        return ((i < n_ ? kept_[i] : UiRolesOf(c)) & role) ? static_cast<T*>(c) : nullptr;
    }
    template <class T>
    T* FirstEnabled(unsigned role) const {
        for (size_t i = 0; i < size(); ++i)
            if (T* t = At<T>(i, role); t && t->enabled()) return t;
        return nullptr;
    }

private:
    static constexpr size_t kKept = 32;
    // Refers to the object's own component list, so a Roles must not outlive that object or be
    // used across changes to its components.
    const std::vector<std::unique_ptr<Component>>& comps_;
    uint8_t kept_[kKept];
    size_t n_ = 0;
    unsigned any_ = 0;
};

/// The raycast's view of the interface: every graphic under the root canvases in hierarchy order,
/// with its canvas batch, raycaster and canvas-group scope. It follows only the hierarchy's shape
/// and is rebuilt when that changes; placement, sizes, orders, flags and filters are read at each cast.
struct Shape {
    struct Source {
        Canvas* root;
        Canvas* sorter;  ///< the canvas whose sorting order the batch takes
    };
    struct Scope {
        CanvasGroup* group;
        int parent;  ///< -1: no group above
    };
    struct Entry {
        Graphic* graphic;
        GraphicRaycaster* raycaster;  ///< of the nearest canvas; may be null
        int batch;
        int scope;
    };
    std::vector<Source> batches;  ///< in the order they were met: a batch's seq is its index + 1
    std::vector<Scope> scopes;
    std::vector<Entry> entries;
    std::vector<std::pair<Canvas*, bool>> nested;  ///< nested canvases, and whether they sorted themselves
    std::vector<Canvas*> canvases;                 ///< the enabled canvases it was built from
    std::vector<std::pair<std::vector<int>, Canvas*>> roots;
    const UiSystem* ui = nullptr;
    uint64_t stamp = 0;

    bool Fresh(const UiSystem& u) const {
        // This has to come before the loop below: the nested canvases are raw pointers and are
        // only followed once the stamp shows that the hierarchy is unchanged.
        if (ui != &u || stamp != SceneGraph::shapeStamp() || canvases != u.canvases) return false;
        for (auto& [c, sorted] : nested)
            if (c->overrideSorting() != sorted) return false;
        return true;
    }

    void Build(const UiSystem& u);

private:
    // The batch, raycaster and scope are passed by value, so a canvas or group changes them for
    // its own subtree while its siblings keep the parent's.
    void Visit(GameObject* go, int batch, GraphicRaycaster* raycaster, int scope, bool root) {
        if (!go->activeInHierarchy()) return;
        const Roles roles(go);
        if (auto* canvas = roles.Any(kCanvasRole) ? roles.FirstEnabled<Canvas>(kCanvasRole) : nullptr) {
            if (!root) {
                nested.emplace_back(canvas, canvas->overrideSorting());
                if (canvas->overrideSorting()) {
                    // A nested canvas that sorts itself supplies only the sorting order; render
                    // mode and camera still come from the root canvas.
                    batches.push_back({batches[size_t(batch)].root, canvas});
                    batch = int(batches.size()) - 1;
                }
            }
            // A graphic is hit through the raycaster of its nearest canvas only.
            raycaster = roles.Any(kRaycasterRole) ? roles.FirstEnabled<GraphicRaycaster>(kRaycasterRole) : nullptr;
        }
        for (size_t i = 0; roles.Any(kGroupRole) && i < roles.size(); ++i)
            if (auto* g = roles.At<CanvasGroup>(i, kGroupRole)) {
                // Disabled groups are recorded too, as their flag is read at cast time. Two groups
                // on one object form a chain, and a parent's index is always lower than its
                // child's, which Cast depends on.
                scopes.push_back({g, scope});
                scope = int(scopes.size()) - 1;
            }
        for (size_t i = 0; roles.Any(kGraphicRole) && i < roles.size(); ++i)
            if (auto* g = roles.At<Graphic>(i, kGraphicRole)) entries.push_back({g, raycaster, batch, scope});
        for (size_t i = 0; i < go->childCount(); ++i) Visit(go->child(i), batch, raycaster, scope, false);
    }
};

/// Casts through a shape; the lists are kept between calls: a held finger asks every frame.
class Caster {
public:
    Caster(Vector2 screen, const GraphicRaycaster* only, std::vector<Hit>& into, std::vector<Batch>& live,
           std::vector<char>& blocks)
        : hits(into), screen_(screen), only_(only), live_(live), blocks_(blocks) {
        hits.clear();
    }

    void Cast(const Shape& shape) {
        // Resizing keeps old elements, so each field of each batch has to be assigned below.
        live_.resize(shape.batches.size());
        for (size_t i = 0; i < shape.batches.size(); ++i) {
            const Shape::Source& src = shape.batches[i];
            Batch& b = live_[i];
            RenderMode mode = src.root->renderMode();
            b.camera = src.root->eventCamera();
            // A camera canvas without a camera counts as an overlay and sorts in front with the
            // other overlays.
            b.tier = (mode == RenderMode::ScreenSpaceOverlay || (mode == RenderMode::ScreenSpaceCamera && !b.camera))
                         ? 1
                         : 0;
            b.cameraDepth = b.camera ? b.camera->depth : 0;
            b.order = src.sorter->sortingOrder();
            b.seq = int(i) + 1;
        }
        blocks_.resize(shape.scopes.size());
        for (size_t i = 0; i < shape.scopes.size(); ++i) {
            const Shape::Scope& s = shape.scopes[i];
            bool above = s.parent < 0 || blocks_[size_t(s.parent)];
            const CanvasGroup* g = s.group;
            // A disabled group passes on its parent's answer. With an outer group that does not
            // block and an inner one that does, the inner result is false; if the inner one
            // ignores its parents, it is true. One forward pass is enough because parents come
            // first.
            blocks_[i] = !g->enabled()             ? above
                         : g->ignoreParentGroups() ? g->blocksRaycasts()
                                                   : above && g->blocksRaycasts();
        }
        int draw = 0;
        for (const Shape::Entry& e : shape.entries) {
            Graphic* g = e.graphic;
            if (!g->isActiveAndEnabled()) continue;
            // Counted before the filters, so a graphic's depth does not depend on which raycaster
            // is asked. If the second of three active graphics is not a target, the others still
            // get 1 and 3.
            ++draw;
            bool blocks = e.scope < 0 || blocks_[size_t(e.scope)];
            if (!g->raycastTarget() || !blocks || !e.raycaster || (only_ && e.raycaster != only_)) continue;
            Test(g, live_[size_t(e.batch)], e.raycaster, draw);
        }
    }

    std::vector<Hit>& hits;

private:
    void Test(Graphic* g, const Batch& b, GraphicRaycaster* raycaster, int draw) {
        auto* rt = ComponentCast<RectTransform>(g->transform());
        if (!rt) return;
        Vector3 world;
        if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screen_, b.camera, world)) return;
        Vector3 local = rt->InverseTransformPoint(world);
        Rect r = rt->rect();
        // All four edges count as inside, so a point on an edge shared by two rects hits both.
        if (local.x < r.xMin() || local.x > r.xMax() || local.y < r.yMin() || local.y > r.yMax()) return;
        Vector3 view = b.camera ? b.camera->transform()->forward() : Vector3::forward();
        Vector3 facing = rt->rotation() * Vector3::forward();
        // A rect seen exactly edge-on gives 0 and is dropped along with those facing away.
        if (raycaster->ignoreReversedGraphics && Vector3::Dot(view, facing) <= 0) return;
        if (!g->Raycast(screen_, b.camera)) return;  // masks and alpha tests

        Hit h;
        h.batch = b;
        h.draw = draw;
        RaycastResult& res = h.result;
        res.gameObject = g->gameObject();
        res.module = raycaster;
        res.graphic = g;
        res.camera = b.camera;
        // Measured along the camera's forward axis, not straight to the point. For a camera at the
        // origin looking along z, a hit at (3, 0, 4) has distance 4, not 5.
        res.distance = b.camera ? Vector3::Dot(world - b.camera->transform()->position(), view) : 0;
        res.depth = draw;
        res.sortingOrder = b.order;
        res.worldPosition = world;
        res.worldNormal = rt->rotation() * Vector3::back();
        res.screenPosition = screen_;
        hits.push_back(std::move(h));
    }

    Vector2 screen_;
    const GraphicRaycaster* only_;
    std::vector<Batch>& live_;
    std::vector<char>& blocks_;
};

/// Where an object sits among all scenes' objects: depth-first order; into `path`, reusing its room.
void HierarchyPath(const GameObject* go, std::vector<int>& path) {
    path.clear();
    for (const GameObject* g = go; g; g = g->parentObject()) path.push_back(g->transform()->GetSiblingIndex());
    // Stays -1 when the scene is not in the player's list, which sorts such objects before all
    // others.
    int sceneIndex = -1;
    if (Player* p = Player::Current()) {
        auto& scenes = p->scenes();
        for (size_t i = 0; i < scenes.size(); ++i)
            if (scenes[i].get() == go->scene()) sceneIndex = int(i);
    }
    path.push_back(sceneIndex);
    // The path was gathered from the object upwards; reversed, it starts with the scene and
    // compares in depth-first order. Sibling index 1 under a parent with index 2 in scene 0 gives
    // {0, 2, 1}.
    std::reverse(path.begin(), path.end());
}

void Shape::Build(const UiSystem& u) {
    batches.clear();
    scopes.clear();
    entries.clear();
    nested.clear();
    canvases = u.canvases;
    size_t n = 0;
    for (auto* c : u.canvases) {
        if (!c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
        // Slots from earlier builds are reused so that their path vectors keep their memory; the
        // resize after the loop drops those left over from a larger build.
        if (n == roots.size()) roots.emplace_back();
        HierarchyPath(c->gameObject(), roots[n].first);
        roots[n++].second = c;
    }
    roots.resize(n);
    // The canvas list is in the order of enabling, so it is sorted by hierarchy path to let the
    // batch sequence break ties by place in the hierarchy.
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [path, canvas] : roots) {
        batches.push_back({canvas, canvas});
        Visit(canvas->gameObject(), int(batches.size()) - 1, nullptr, -1, true);
    }
    ui = &u;
    stamp = SceneGraph::shapeStamp();
}

/// The raycast's working lists, kept between calls.
struct RaycastRoom {
    Shape shape;
    std::vector<Hit> hits;
    std::vector<Batch> batches;
    std::vector<char> blocks;
    bool busy = false;
    int builds = 0;
};

RaycastRoom& KeptRoom() {
    static RaycastRoom kept;
    return kept;
}
}  // namespace

void RaycastGraphics(Vector2 screenPoint, const GraphicRaycaster* only, std::vector<RaycastResult>& results) {
    UiSystem* ui = UiSystem::Find();
    if (!ui) return;
    RaycastRoom& kept = KeptRoom();
    // Starts without a shape, so a nested raycast builds its own; that build is still counted in
    // the kept room.
    RaycastRoom fresh;
    RaycastRoom& room = kept.busy ? fresh : kept;  // a raycast from inside a raycast gets lists of its own
    room.busy = true;
    if (!room.shape.Fresh(*ui)) {
        room.shape.Build(*ui);
        ++kept.builds;
    }
    Caster caster(screenPoint, only, room.hits, room.batches, room.blocks);
    caster.Cast(room.shape);
    auto& hits = room.hits;
    // Each key decides only when those before it are equal. Of two overlay canvases with order 0,
    // the later in the hierarchy has the higher seq, so its hits come first whatever their draw
    // numbers; giving the earlier canvas order 5 reverses that.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.batch.tier != b.batch.tier) return a.batch.tier > b.batch.tier;
        if (a.batch.camera != b.batch.camera && a.batch.cameraDepth != b.batch.cameraDepth)
            return a.batch.cameraDepth > b.batch.cameraDepth;
        if (a.batch.order != b.batch.order) return a.batch.order > b.batch.order;
        if (a.batch.seq != b.batch.seq) return a.batch.seq > b.batch.seq;
        return a.draw > b.draw;
    });
    for (auto& h : hits) {
        // The results may already hold entries from the caller, so numbering continues from their
        // count.
        h.result.index = int(results.size());
        results.push_back(std::move(h.result));
    }
    hits.clear();
    room.busy = false;
}

// Clearing the owner is enough, since Fresh then fails on its first comparison and the next cast
// rebuilds the lists.
void ForgetRaycastShape() { KeptRoom().shape.ui = nullptr; }

int RaycastShapeBuilds() { return KeptRoom().builds; }

}  // namespace eng
