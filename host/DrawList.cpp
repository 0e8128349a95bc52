/*
 * Flattens the current state of the scene into lists a drawing backend can play: a pass for each
 * camera with its meshes, particles, labels and canvases, and an overlay for interface without a
 * camera. Collect updates the canvases and calls CollectOnce, which fills the passes, lets
 * UiWalker list the graphics of all canvas trees, sorts them and has Emitter write vertices and
 * commands. Texts and 3D labels share one glyph atlas, whose reset in mid-frame forces a second
 * gathering. WriteUiRecords saves the optional records as JSON.
 */
#include "host/DrawList.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/MeshEffects.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Texture2D.h"
#include "engine/ui/UiSystem.h"
#include "host/GlyphAtlas.h"
#include "host/ParticlePass.h"

namespace host {

using eng::Color;
using eng::Matrix4x4;
using eng::Rect;
using eng::Vector2;
using eng::Vector3;

void UiLayer::Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
}

// Joins neighbouring graphics of equal state into one draw; it looks at the last command alone, so
// drawing order is kept. The reference points into the vector and holds until the next command is
// added.
UiCommand& UiLayer::Command(const std::shared_ptr<eng::Texture2D>& texture, bool glyphs, bool gray, bool clip,
                            const Rect& clipRect) {
    if (!commands.empty()) {
        UiCommand& last = commands.back();
        if (last.texture == texture && last.glyphs == glyphs && last.gray == gray && last.clip == clip &&
            (!clip || last.clipRect == clipRect))
            return last;
    }
    UiCommand c;
    c.texture = texture;
    c.glyphs = glyphs;
    c.gray = gray;
    c.clip = clip;
    c.clipRect = clipRect;
    // The caller appends its indices and then sets indexCount to the new end less firstIndex,
    // which also works for a command that was reused.
    c.firstIndex = uint32_t(indices.size());
    commands.push_back(std::move(c));
    return commands.back();
}

// Width and height stay as they were; CollectOnce sets them right afterwards. The light values
// here remain in force when the scene has no directional light.
void FrameDrawList::Clear() {
    passes.clear();
    targets.clear();
    overlay.Clear();
    records.clear();
    lightDirection = {0, -1, 0};
    lightColor = Color::white();
    lightIntensity = 1;
}

// Matches whole names at the end of a path: "Panel/Button" finds "Root/Panel/Button" but not
// "Root/SubPanel/Button". The first match in drawing order wins.
const UiRecord* FrameDrawList::FindRecord(std::string_view suffix) const {
    for (const UiRecord& r : records) {
        std::string_view p = r.path;
        if (p.size() < suffix.size() || p.substr(p.size() - suffix.size()) != suffix) continue;
        if (p.size() == suffix.size() || p[p.size() - suffix.size() - 1] == '/' || suffix.front() == '/') return &r;
    }
    return nullptr;
}

namespace {

// Looks at the component's own switch, not at whether its object is active. With several matches
// the first in component order is taken.
template <class T>
T* EnabledComponent(const eng::GameObject* go) {
    for (auto& c : go->components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled()) return t;
    return nullptr;
}

std::string PathOf(const eng::GameObject* go) {
    std::vector<const std::string*> names;
    // Names are gathered from the leaf up, then joined in reverse so the path starts at the root.
    for (; go; go = go->parentObject()) names.push_back(&go->name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return path;
}

// Gives a key that sorts objects as a top-down walk meets them: the scene index, then sibling
// indices from the root. {0, 2, 1} comes before {0, 3}, and a parent before its children because
// its key is a prefix of theirs. A scene not in the player's list counts as -1 and sorts first.
std::vector<int> HierarchyPath(eng::Player& player, const eng::GameObject* go) {
    std::vector<int> path;
    for (const eng::GameObject* g = go; g; g = g->parentObject()) path.push_back(g->transform()->GetSiblingIndex());
    int sceneIndex = -1;
    auto& scenes = player.scenes();
    for (size_t i = 0; i < scenes.size(); ++i)
        if (scenes[i].get() == go->scene()) sceneIndex = int(i);
    path.push_back(sceneIndex);
    std::reverse(path.begin(), path.end());
    return path;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Boxes that do not meet give an empty box instead of a negative size: 0..10 and 20..30 become
    // 20..20.
    return Rect::MinMax(x0, y0, std::max(x0, x1), std::max(y0, y1));
}

// Clamping comes first because the cast to a byte would wrap values above 1. 0.5 becomes 128.
uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// ---- the interface ----

struct Batch {
    int tier = 0;  ///< 1: overlay canvases, above everything
    float cameraDepth = 0;
    int order = 0;
    // Running number of the canvas that set this batch; it settles ties between equal sorting
    // orders.
    int seq = 0;
    // Null means that the canvas's world positions are used as screen pixels.
    eng::Camera* camera = nullptr;
};

struct Item {
    Batch batch;
    // Place in the walk, which keeps a parent's graphic below those of its children within one
    // batch.
    int draw = 0;
    // Borrowed from the scene, so items must not outlive the gathering.
    eng::Graphic* graphic = nullptr;
    bool clip = false;
    Rect clipRect;
    // Product of the canvas groups above; the graphic's own colour comes in later, in Emit.
    float alpha = 1;
};

// Walks canvas trees from the top and lists their visible graphics. Sorting, clip and alpha are
// passed down by value, so a change made by one object reaches its children but not its siblings.
// One walker has to visit all the roots, because the two counters order items across them.
class UiWalker {
public:
    std::vector<Item> items;

    void Root(eng::Canvas* canvas) {
        Batch b;
        const eng::RenderMode mode = canvas->renderMode();
        b.camera = mode == eng::RenderMode::ScreenSpaceOverlay ? nullptr : canvas->eventCamera();
        // A world-space canvas without a camera of its own uses the main one. A canvas that still
        // has none after this is treated as overlay.
        if (mode == eng::RenderMode::WorldSpace && !b.camera) b.camera = eng::Camera::main();
        b.tier = b.camera ? 0 : 1;
        b.cameraDepth = b.camera ? b.camera->depth : 0;
        b.order = canvas->sortingOrder();
        b.seq = ++seq_;
        Visit(canvas->gameObject(), b, false, Rect(), 1.0f, true);
    }

private:
    /// The screen box of a rectangle in this batch.
    static Rect ScreenBox(const eng::RectTransform* rt, const Rect& local, const Batch& b) {
        const Matrix4x4& m = rt->localToWorldMatrix();
        const Vector3 corners[4] = {{local.xMin(), local.yMin(), 0},
                                    {local.xMax(), local.yMin(), 0},
                                    {local.xMax(), local.yMax(), 0},
                                    {local.xMin(), local.yMax(), 0}};
        // Starts inside out so the first corner sets all four limits. All corners are needed,
        // since a rotated rectangle can have its extremes at any of them.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const Vector3& c : corners) {
            Vector3 p = m.MultiplyPoint3x4(c);
            if (b.camera) p = b.camera->WorldToScreenPoint(p);
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
        return Rect::MinMax(x0, y0, x1, y1);
    }

    // Adds the graphics of this object, then visits its children with the state they inherit. Root
    // canvases skip the nested-canvas step because Root has already filled in their batch.
    void Visit(eng::GameObject* go, Batch b, bool clip, Rect clipRect, float alpha, bool root) {
        if (!go->activeInHierarchy()) return;
        if (!root) {
            if (auto* canvas = go->GetComponent<eng::Canvas>()) {
                if (!canvas->enabled()) return;  // a switched-off nested canvas hides what it holds
                // Without its own sorting a nested canvas stays in the parent's batch. With it,
                // the fresh number puts its content above the parent's graphics at equal order,
                // even those that come later among the siblings.
                if (canvas->overrideSorting()) {
                    b.order = canvas->sortingOrder();
                    b.seq = ++seq_;
                }
            }
        }
        for (auto& c : go->components())
            if (auto* g = dynamic_cast<eng::CanvasGroup*>(c.get()); g && g->enabled())
                alpha = g->ignoreParentGroups() ? g->alpha() : alpha * g->alpha();
        // Ends the visit for the whole subtree, so neither items nor records come from it.
        if (alpha <= 0.0f) return;

        const eng::Mask* mask = EnabledComponent<eng::Mask>(go);
        // A mask can hide its own graphic and still clip what lies below it.
        bool drawSelf = !(mask && mask->MaskEnabled() && !mask->showMaskGraphic());
        auto* rt = dynamic_cast<eng::RectTransform*>(go->transform());
        // Rectangles follow their parents lazily, on read; the walk goes top-down, so reading here
        // brings each one into place before its matrix is used.
        if (rt) (void)rt->anchoredPosition();
        for (auto& c : go->components()) {
            auto* g = dynamic_cast<eng::Graphic*>(c.get());
            if (!g || !g->isActiveAndEnabled()) continue;
            // Counted before the hidden ones are dropped; gaps do no harm, as just the order of
            // the numbers matters.
            const int draw = ++draw_;
            if (!drawSelf || !rt) continue;
            // The object's own mask is not applied yet, so its graphic is clipped by outer masks
            // alone.
            items.push_back(Item{b, draw, g, clip, clipRect, alpha});
        }
        // What lies below is clipped to masks on this object.
        if (rt) {
            Rect own;
            bool masks = false;
            // RectMask2D goes first when both kinds are present. A Mask clips to the box of its
            // rectangle here, not to the shape of its picture.
            if (auto* m2 = EnabledComponent<eng::RectMask2D>(go)) {
                own = ScreenBox(rt, m2->canvasRect(), b);
                masks = true;
            } else if (mask && mask->MaskEnabled()) {
                own = ScreenBox(rt, rt->rect(), b);
                masks = true;
            }
            if (masks) {
                // Nested masks can narrow the visible area but not widen it.
                clipRect = clip ? Intersect(clipRect, own) : own;
                clip = true;
            }
        }
        for (size_t i = 0; i < go->childCount(); ++i) Visit(go->child(i), b, clip, clipRect, alpha, false);
    }

    int seq_ = 0, draw_ = 0;
};

}  // namespace

namespace {

// Writes sorted items into layers as screen-space triangles. Items must come in final drawing
// order, since vertices and commands are simply appended. The atlas and the output list are
// borrowed and must outlive the emitter.
class Emitter {
public:
    Emitter(GlyphAtlas& atlas, bool records, FrameDrawList& out) : atlas_(atlas), records_(records), out_(out) {}

    // Takes the record first, then finds the command, and for text adds rims before the glyphs
    // themselves. Everything one call appends belongs to the single command it obtained.
    void Emit(const Item& item, UiLayer& layer) {
        eng::Graphic* g = item.graphic;
        const eng::VertexHelper& vh = g->GetModifiedMesh();
        auto* rt = g->rectTransform();
        const Matrix4x4& m = g->transform()->localToWorldMatrix();
        const Color tint = g->crossFadeColor();
        const float alpha = item.alpha;
        auto material = g->material();
        // Greying out is recognised by the material's name containing "Gray".
        const bool gray = material && material->name().find("Gray") != std::string::npos;
        auto* text = dynamic_cast<eng::Text*>(g);

        if (records_ && rt) {
            UiRecord r;
            r.path = PathOf(g->gameObject());
            r.kind = g->GetTypeInfo() ? g->GetTypeInfo()->name : "Graphic";
            if (text) r.text = text->text();
            const Rect local = rt->rect();
            Rect box;
            {
                float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
                const Vector3 corners[4] = {{local.xMin(), local.yMin(), 0},
                                            {local.xMax(), local.yMin(), 0},
                                            {local.xMax(), local.yMax(), 0},
                                            {local.xMin(), local.yMax(), 0}};
                for (const Vector3& c : corners) {
                    Vector3 p = ToScreen(m.MultiplyPoint3x4(c), item.batch);
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
                box = Rect::MinMax(x0, y0, x1, y1);
            }
            // Screen y runs upwards and records count from the top: on a 1920 high screen a box
            // from y 100 to 300 gets y 1620.
            r.rect = Rect(box.x, float(out_.height) - box.yMax(), box.width, box.height);
            r.alpha = alpha * g->color().a * tint.a;
            out_.records.push_back(std::move(r));
        }
        // Comes after the record, so a graphic with nothing to draw is still listed.
        if (vh.currentIndexCount() == 0) return;

        const auto& verts = vh.vertices();
        const auto& idx = vh.indices();
        std::shared_ptr<eng::Texture2D> texture = text ? nullptr : g->mainTexture();
        // Must precede the new indices, because the command's start is read from the index count.
        // Nothing below opens another command, so the reference stays good to the end.
        UiCommand& cmd = layer.Command(texture, text != nullptr, gray, item.clip, item.clipRect);

        // Glyph pictures at the pixel size the text appears at on screen.
        float pixelScale = 1;
        if (text) {
            Vector3 x0 = ToScreen(m.MultiplyPoint3x4({0, 0, 0}), item.batch);
            Vector3 x1 = ToScreen(m.MultiplyPoint3x4({0, 1, 0}), item.batch);
            // Length on screen of one local unit, so scale and camera are both included. The lower
            // limit keeps the division in FitGlyphs finite for text scaled to nothing.
            pixelScale = std::max(0.01f, (x1 - x0).magnitude());
        }
        const auto* glyphs = text ? &text->glyphs() : nullptr;
        std::vector<GlyphFit> fits;
        if (text) fits = FitGlyphs(*text, pixelScale);
        // Must run before base is read below, since the rims add vertices of their own.
        if (text && !HasMeshEffect(*g->gameObject()))
            EmitOutlines(verts, *glyphs, fits, m, tint, alpha, item.batch, layer);
        const uint32_t base = uint32_t(layer.vertices.size());
        for (const eng::UIVertex& v : verts) {
            UiVertex o;
            Vector3 p = ToScreen(m.MultiplyPoint3x4(v.position), item.batch);
            if (text) {
                // uv1.x carries the glyph's index plus one; 0 marks a vertex that belongs to no
                // glyph. Rounding guards against float error.
                const int k = int(std::lround(v.uv1.x)) - 1;
                if (k >= 0 && size_t(k) < fits.size() && fits[size_t(k)].fill.width > 0)
                    p = PlacePicture(v, v.uv0.x, v.uv0.y, fits[size_t(k)], fits[size_t(k)].fill, m, item.batch);
            }
            o.x = p.x;
            o.y = p.y;
            const Color c = Color(v.color);
            o.r = Byte(c.r * tint.r);
            o.g = Byte(c.g * tint.g);
            o.b = Byte(c.b * tint.b);
            o.a = Byte(c.a * tint.a * alpha);
            if (text) {
                const int k = int(std::lround(v.uv1.x)) - 1;
                if (k >= 0 && size_t(k) < glyphs->size() && (*glyphs)[k].face) {
                    const AtlasGlyph& ag = fits[size_t(k)].fill;
                    if (ag.width > 0) {
                        // For glyphs uv0 runs from 0 to 1 across the picture: 0.5 between u0 = 0.2
                        // and u1 = 0.3 lands on 0.25.
                        o.u = ag.u0 + (ag.u1 - ag.u0) * v.uv0.x;
                        o.v = ag.v0 + (ag.v1 - ag.v0) * v.uv0.y;
                    } else {
                        // A glyph without a picture stays as a transparent quad, so the mesh's
                        // indices still fit its vertices.
                        o.a = 0;
                    }
                } else {
                    o.u = atlas_.solidU();  // shapes an effect added: lines under links
                    o.v = atlas_.solidV();
                }
            } else {
                o.u = v.uv0.x;
                o.v = v.uv0.y;
            }
            layer.vertices.push_back(o);
        }
        // The mesh counts from its own first vertex; base moves that to its place in the shared
        // layer.
        for (int i : idx) layer.indices.push_back(base + uint32_t(i));
        // Counted from the command's start, so graphics merged earlier stay included.
        cmd.indexCount = uint32_t(layer.indices.size()) - cmd.firstIndex;
    }

private:
    static Vector3 ToScreen(Vector3 world, const Batch& b) {
        return b.camera ? b.camera->WorldToScreenPoint(world) : world;
    }

    static bool HasMeshEffect(const eng::GameObject& go) {
        for (auto& c : go.components())
            if (auto* e = dynamic_cast<eng::BaseMeshEffect*>(c.get()); e && e->enabled()) return true;
        return false;
    }

    /// A glyph's hinted picture at the size the text appears, and the layout's unhinted ink box it
    /// replaces (text-local units).
    struct GlyphFit {
        AtlasGlyph fill;
        eng::GlyphMetrics ink;
        float unit = 1;  ///< local units per screen pixel
        int px = 0;
        bool snap = true;  ///< slanted glyphs keep their shear whole
    };

    // Fits each glyph to its size on screen. The result runs parallel to the text's glyph list;
    // entries skipped here keep their defaults, so a glyph index works for both.
    std::vector<GlyphFit> FitGlyphs(const eng::Text& text, float pixelScale) {
        const auto& glyphs = text.glyphs();
        std::vector<GlyphFit> fits(glyphs.size());
        auto* fonts = eng::FontLibrary::Current();
        const auto font = text.font() ? text.font() : eng::Font::Default();
        for (size_t k = 0; k < glyphs.size(); ++k) {
            const eng::TextGlyph& tg = glyphs[k];
            if (!tg.face || !tg.visible || !fonts) continue;
            GlyphFit& f = fits[k];
            // Size 24 at a scale of 1.5 asks the atlas for a 36 pixel picture, and one such pixel
            // is 1 / 1.5 local units.
            f.px = int(std::lround(float(tg.size) * pixelScale));
            f.unit = 1.0f / pixelScale;
            f.snap = !tg.slanted;
            // Measured at the layout size, not at px, because the vertices were placed from these
            // metrics.
            f.ink = fonts->Glyph(*font, tg.character, tg.size, tg.style);
            f.fill = atlas_.Get(*tg.face, tg.character, f.px, eng::IsBold(tg.style));
        }
        return fits;
    }

    /// Where the point (a, b) of `picture` (0..1 across, 0..1 up) lands on screen for the glyph copy
    /// holding `v`. Stretching a hinted picture over the layout's fractional ink box loses thin stems
    /// between pixel centres at small sizes, so the picture keeps its own pixel size, hangs from the
    /// copy's pen and starts on a whole pixel.
    static Vector3 PlacePicture(const eng::UIVertex& v, float a, float b, const GlyphFit& fit,
                                const AtlasGlyph& picture, const Matrix4x4& m, const Batch& batch) {
        const eng::GlyphMetrics& ink = fit.ink;
        // Undoes the vertex's offset within the ink box. With ink from 1 to 9, the vertex at uv0.x
        // = 1 sits 9 right of the pen and the one at 0 sits 1 right, so both give the same pen. A
        // copy shifted by an effect gives a pen shifted alike.
        const Vector3 pen = v.position - Vector3(ink.minX + v.uv0.x * (ink.maxX - ink.minX),
                                                 ink.minY + v.uv0.y * (ink.maxY - ink.minY), 0);
        // The shift is taken from the fill even when a rim is being placed, so both move by the
        // same fraction and stay centred on each other.
        const AtlasGlyph& grid = fit.fill;
        const Vector3 corner = ToScreen(
            m.MultiplyPoint3x4(pen + Vector3(float(grid.left), float(grid.top - grid.height), 0) * fit.unit), batch);
        // A corner at x 10.3 moves everything by -0.3. Slanted glyphs get no shift: their vertices
        // give different pens, and rounding each one apart would distort the slant.
        const Vector3 snap =
            fit.snap ? Vector3(std::round(corner.x) - corner.x, std::round(corner.y) - corner.y, 0) : Vector3();
        const Vector3 local = pen + Vector3(float(picture.left) + a * float(picture.width),
                                            float(picture.top - picture.height) + b * float(picture.height), 0) *
                                        fit.unit;
        return ToScreen(m.MultiplyPoint3x4(local), batch) + snap;
    }

    /// Light text gets a dark rim grown from each glyph, drawn before the glyphs so it never covers
    /// a neighbour; text that brings its own shadow or outline keeps just that.
    void EmitOutlines(const std::vector<eng::UIVertex>& verts, const std::vector<eng::TextGlyph>& glyphs,
                      const std::vector<GlyphFit>& fits, const Matrix4x4& m, const Color& tint, float alpha,
                      const Batch& batch, UiLayer& layer) {
        // Relies on four vertices in a row per glyph, which holds because Emit skips this function
        // for texts with mesh effects.
        for (size_t q = 0; q + 3 < verts.size(); q += 4) {
            const eng::UIVertex& first = verts[q];
            const int k = int(std::lround(first.uv1.x)) - 1;
            if (k < 0 || size_t(k) >= glyphs.size() || !glyphs[k].face) continue;
            const Color c = Color(first.color);
            // Weighted brightness, with green counting most. White gives 1.0 and gets a rim, mid
            // grey 0.5 does not, and orange (1, 0.5, 0) just passes with 0.59.
            if (0.299f * c.r + 0.587f * c.g + 0.114f * c.b < 0.55f || c.a <= 0) continue;
            const eng::TextGlyph& tg = glyphs[k];
            const GlyphFit& fit = fits[size_t(k)];
            // Below 9 pixels no rim is drawn, nor for glyphs without a picture.
            if (fit.px < 9 || fit.fill.width <= 0 || fit.fill.height <= 0) continue;
            // The rim grows with the text within limits: 9 pixels give 1, 28 give 2, and 60 or
            // more give 4.
            const int radius = std::clamp(int(std::lround(float(fit.px) / 14.0f)), 1, 4);
            const AtlasGlyph rim = atlas_.GetOutline(*tg.face, tg.character, fit.px, eng::IsBold(tg.style), radius);
            if (rim.width <= 0) continue;
            const float as[4] = {0, 1, 1, 0}, bs[4] = {1, 1, 0, 0};  // top-left, top-right, bottom-right, bottom-left
            const float us[4] = {rim.u0, rim.u1, rim.u1, rim.u0}, vs[4] = {rim.v1, rim.v1, rim.v0, rim.v0};
            const uint32_t base = uint32_t(layer.vertices.size());
            for (int i = 0; i < 4; ++i) {
                // All four corners start from the quad's first vertex, so they share one pen and
                // one shift.
                const Vector3 p = PlacePicture(first, as[i], bs[i], fit, rim, m, batch);
                // The rim's opacity is tied to the text's, so both fade together.
                layer.vertices.push_back({p.x, p.y, 0, us[i], vs[i], 28, 22, 34, Byte(c.a * tint.a * alpha * 0.9f)});
            }
            for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) layer.indices.push_back(base + i);
        }
    }

    GlyphAtlas& atlas_;
    bool records_;
    FrameDrawList& out_;
};

// Lays out a 3D label in layout pixels and adds one quad per glyph. Its vertices stay in world
// space with a depth, unlike the canvas ones, which are already screen pixels. Lines are measured
// in a first loop, because centring and right alignment need the full width of each.
void AddLabel(GlyphAtlas& atlas, eng::TextLabel3D& label, UiLayer& layer) {
    auto* fonts = eng::FontLibrary::Current();
    if (!fonts || label.text.empty()) return;
    const auto font = eng::Font::Default();
    constexpr int kPixels = eng::TextLabel3D::kLayoutPixels;
    // Turns layout pixels into the label's own units.
    const float unit = label.em() / float(kPixels);
    const std::u32string chars = eng::DecodeUtf8(label.text);

    struct Placed {
        eng::GlyphMetrics metrics;
        AtlasGlyph glyph;
        float pen;
        int line;
    };
    std::vector<Placed> placed;
    // One width per line; the first entry is there from the start, so back() is valid for the
    // first character.
    std::vector<float> widths{0};
    int line = 0;
    for (char32_t ch : chars) {
        if (ch == U'\n') {
            widths.push_back(0);
            ++line;
            continue;
        }
        eng::GlyphMetrics gm = fonts->Glyph(*font, ch, kPixels, eng::FontStyle::Normal);
        AtlasGlyph ag = gm.face ? atlas.Get(*gm.face, ch, kPixels, false) : AtlasGlyph{};
        // The width so far is the pen position. Characters without a picture, such as spaces,
        // still advance it.
        placed.push_back({gm, ag, widths.back(), line});
        widths.back() += gm.advance;
    }
    const float lineHeight = fonts->LineHeight(*font, kPixels);
    const float ascent = fonts->Ascent(*font, kPixels);
    // The anchor counts row by row from the upper left: 4 is row 1, column 1, the centre.
    const int anchor = int(label.anchor);
    const int row = anchor / 3, col = anchor % 3;
    const float total = lineHeight * float(widths.size());
    // Height of the first line's top over the anchor. Three lines of 20 make 60, so the top is at
    // 0, 30 or 60 for upper, middle and lower anchors.
    const float top = row == 0 ? 0 : row == 1 ? total * 0.5f : total;

    const Matrix4x4& m = label.transform()->localToWorldMatrix();
    // Labels share the same state, so those of one pass join into a single command.
    UiCommand& cmd = layer.Command(nullptr, true, false, false, Rect());
    const Color c = label.color * (label.sharedMaterial() ? label.sharedMaterial()->color() : Color::white());
    for (const Placed& p : placed) {
        if (p.glyph.width <= 0) continue;
        const float w = widths[size_t(p.line)];
        const float left = col == 0 ? 0 : col == 1 ? -w * 0.5f : -w;
        const float baseline = top - ascent - lineHeight * float(p.line);
        const float x0 = (left + p.pen + float(p.glyph.left)) * unit, x1 = x0 + float(p.glyph.width) * unit;
        const float y1 = (baseline + float(p.glyph.top)) * unit, y0 = y1 - float(p.glyph.height) * unit;
        const uint32_t base = uint32_t(layer.vertices.size());
        const Vector3 corners[4] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        const float us[4] = {p.glyph.u0, p.glyph.u1, p.glyph.u1, p.glyph.u0};
        const float vs[4] = {p.glyph.v0, p.glyph.v0, p.glyph.v1, p.glyph.v1};
        for (int i = 0; i < 4; ++i) {
            const Vector3 wp = m.MultiplyPoint3x4(corners[i]);
            layer.vertices.push_back({wp.x, wp.y, wp.z, us[i], vs[i], Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)});
        }
        for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) layer.indices.push_back(base + i);
    }
    cmd.indexCount = uint32_t(layer.indices.size()) - cmd.firstIndex;
    // A command with no indices was opened for this label, as a reused one already holds some;
    // removing it leaves no empty draw behind.
    if (cmd.indexCount == 0) layer.commands.pop_back();
}

}  // namespace

void FrameCollector::Collect(eng::Player& player, FrameDrawList& out, bool withRecords) {
    // What this frame changed (a panel shown, a text set) is laid out before it is drawn, whichever
    // system happens to run first in the render step.
    eng::Canvas::ForceUpdateCanvases();
    // A reset makes the texture coordinates already written in this frame stale, so comparing the
    // count before and after tells whether they can be kept. CollectOnce clears the output first,
    // which makes repeating it harmless.
    const int resets = atlas_.resets();
    CollectOnce(player, out, withRecords);
    // A full atlas started afresh while this frame's text was gathered: gather it once more.
    if (atlas_.resets() != resets) CollectOnce(player, out, withRecords);
}

// Fills the list from scratch: camera passes first, then the interface, which needs the finished
// passes to place canvases that belong to a camera.
void FrameCollector::CollectOnce(eng::Player& player, FrameDrawList& out, bool withRecords) {
    out.Clear();
    out.width = eng::Screen::width();
    out.height = eng::Screen::height();
    // Collected before the passes, so a sprite can name the target of a camera that is handled
    // later.
    std::vector<std::string> targetNames;
    for (eng::Camera* cam : eng::Camera::allCameras())
        if (!cam->targetTexture.empty()) targetNames.push_back(cam->targetTexture);

    for (eng::Light* l : eng::Light::allLights())
        if (l->type == eng::LightType::Directional) {
            out.lightDirection = l->transform()->forward();
            out.lightColor = l->color;
            out.lightIntensity = l->intensity;
            // The first directional light in the list is used and the others are ignored.
            break;
        }

    // Camera passes: those drawing into render targets first, then the window's in depth order.
    std::vector<eng::Camera*> cameras = eng::Camera::allCameras();
    // Target pictures must exist before a window pass shows them. The partition is stable, so each
    // group keeps the order of allCameras.
    std::stable_partition(cameras.begin(), cameras.end(), [](eng::Camera* c) { return !c->targetTexture.empty(); });
    const std::vector<eng::Renderer*>& renderers = eng::Renderer::allVisible();
    for (eng::Camera* cam : cameras) {
        CameraPass pass;
        pass.clear = cam->clearFlags;
        pass.background = cam->backgroundColor;
        pass.view = cam->worldToCameraMatrix();
        if (!cam->targetTexture.empty()) {
            auto it = std::find(out.targets.begin(), out.targets.end(), cam->targetTexture);
            // Worked out before the name is added: with two targets known, a new one gets index 2,
            // which is where push_back puts it. Cameras with the same target name share an index.
            pass.target = int(it - out.targets.begin());
            if (it == out.targets.end()) out.targets.push_back(cam->targetTexture);
            // Targets are square, hence the aspect of 1 and the equal orthographic extents below.
            pass.viewport = Rect(0, 0, float(kTargetSize), float(kTargetSize));
            pass.projection =
                cam->orthographic
                    ? Matrix4x4::Ortho(-cam->orthographicSize, cam->orthographicSize, -cam->orthographicSize,
                                       cam->orthographicSize, cam->nearClipPlane, cam->farClipPlane)
                    : Matrix4x4::Perspective(cam->fieldOfView, 1.0f, cam->nearClipPlane, cam->farClipPlane);
        } else {
            pass.viewport = cam->pixelRect();
            pass.projection = cam->projectionMatrix();
        }
        const Vector3 eye = cam->transform()->position(), forward = cam->transform()->forward();
        const uint32_t mask = uint32_t(cam->cullingMask);
        for (eng::Renderer* r : renderers) {
            const int layer = r->gameObject()->layer();
            // Layer n needs bit n of the mask. Layers outside 0 to 31 are refused first, since a
            // shift by such an amount is undefined.
            if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) continue;
            auto mat = r->sharedMaterial();
            Color color = mat ? mat->color() : Color::white();
            MeshDraw d;
            d.model = r->transform()->localToWorldMatrix();
            if (auto* mr = dynamic_cast<eng::MeshRenderer*>(r)) {
                auto* filter = mr->GetComponent<eng::MeshFilter>();
                d.mesh = filter ? filter->sharedMesh() : nullptr;
            } else if (auto* label = dynamic_cast<eng::TextLabel3D*>(r)) {
                // Labels become glyph quads in their own layer and skip the mesh path.
                AddLabel(atlas_, *label, pass.labels);
                continue;
            } else if (auto* sp = dynamic_cast<eng::SpriteRenderer*>(r)) {
                d.mesh = eng::Mesh::Primitive(eng::PrimitiveType::Quad);
                // The unit quad is scaled to the sprite's size first and then placed by the
                // object's matrix.
                d.model = d.model * Matrix4x4::TRS({}, eng::Quaternion::identity(), {sp->size.x, sp->size.y, 1});
                color = color * sp->color;
                d.unlit = true;
                d.casts = false;
                if (mat && mat->HasProperty("_Angle"))
                    d.ring = std::clamp(mat->GetFloat("_Angle") / 360.0f, 0.0f, 1.0f);
                // A sprite named after a camera's render target shows that camera's picture.
                if (auto it = std::find(targetNames.begin(), targetNames.end(), sp->sprite); it != targetNames.end()) {
                    // The sprite's camera may not have had its pass yet, so the name is registered
                    // here when needed and that pass finds it later.
                    auto t = std::find(out.targets.begin(), out.targets.end(), *it);
                    d.picture = int(t - out.targets.begin());
                    if (t == out.targets.end()) out.targets.push_back(*it);
                }
            } else if (auto* ps = dynamic_cast<eng::ParticleSystemRenderer*>(r)) {
                // The camera is handed over as well, and the results go straight to the
                // transparent list to be sorted with the rest.
                AddParticles(*ps, color, *cam, pass.transparent);
                continue;
            } else if (auto* sk = dynamic_cast<eng::SkinnedMeshRenderer*>(r)) {
                d.mesh = sk->sharedMesh;
            }
            // Also drops renderers of a type not handled above, as they have no mesh.
            if (!d.mesh || d.mesh->triangles.empty()) continue;
            d.color = color;
            // Depth along the view direction, measured to the object's origin. Transparent draws
            // are sorted by it below.
            d.distance = Vector3::Dot(d.model.GetPosition() - eye, forward);
            (color.a < 0.999f || d.picture >= 0 || d.ring >= 0 ? pass.transparent : pass.opaque)
                .push_back(std::move(d));
        }
        // Added to window passes that look down by more than about 11.5 degrees and have something
        // opaque to show. The limit also keeps the division by forward.y well away from zero.
        if (pass.target < 0 && forward.y < -0.2f && !pass.opaque.empty()) {
            // The ground the factory stands on, out to the horizon, a shade darker than the sky.
            MeshDraw ground;
            ground.mesh = eng::Mesh::Primitive(eng::PrimitiveType::Plane);
            // Point where the view's centre line meets height 0: from 10 up with forward.y at -0.5
            // it lies 20 units ahead. Centring the plane there makes it follow the camera.
            const Vector3 focus = eye + forward * (eye.y / -forward.y);
            // Slightly below 0, so surfaces at floor height are not fought over in depth.
            ground.model = Matrix4x4::TRS({focus.x, -0.12f, focus.z}, eng::Quaternion::identity(), {60, 1, 60});
            ground.color = Color(pass.background.r * 0.72f, pass.background.g * 0.72f, pass.background.b * 0.74f, 1);
            ground.casts = false;
            pass.opaque.push_back(std::move(ground));
        }
        // Far to near, so nearer surfaces blend over those behind them. Equal distances keep the
        // renderers' order.
        std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                         [](const MeshDraw& a, const MeshDraw& b) { return a.distance > b.distance; });
        // Exactly one pass per camera in this order; the canvas placement below uses a camera's
        // index as its pass index.
        out.passes.push_back(std::move(pass));
    }

    // The interface.
    eng::UiSystem* ui = eng::UiSystem::Find();
    if (!ui) return;
    std::vector<std::pair<std::vector<int>, eng::Canvas*>> roots;
    for (eng::Canvas* c : ui->canvases)
        if (c->isActiveAndEnabled() && c->isRootCanvas()) roots.emplace_back(HierarchyPath(player, c->gameObject()), c);
    // Makes the result independent of the order in which canvases registered themselves.
    std::sort(roots.begin(), roots.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    UiWalker walker;
    for (auto& [path, canvas] : roots) walker.Root(canvas);
    auto& items = walker.items;
    // Lowest first, so later items cover earlier ones: overlay after camera canvases, then camera
    // depth, sorting order, canvas number and place in the walk.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.batch.tier != b.batch.tier) return a.batch.tier < b.batch.tier;
        if (a.batch.camera != b.batch.camera && a.batch.cameraDepth != b.batch.cameraDepth)
            return a.batch.cameraDepth < b.batch.cameraDepth;
        if (a.batch.order != b.batch.order) return a.batch.order < b.batch.order;
        if (a.batch.seq != b.batch.seq) return a.batch.seq < b.batch.seq;
        return a.draw < b.draw;
    });
    Emitter emitter(atlas_, withRecords, out);
    for (const Item& item : items) {
        UiLayer* layer = &out.overlay;
        if (item.batch.camera) {
            auto it = std::find(cameras.begin(), cameras.end(), item.batch.camera);
            const size_t index = size_t(it - cameras.begin());
            // A canvas goes with its camera's pass when that camera draws to the window. Canvases
            // of target cameras, or of cameras not in the list, go to the overlay.
            if (it != cameras.end() && item.batch.camera->targetTexture.empty() && index < out.passes.size())
                layer = &out.passes[index].canvases;
        }
        emitter.Emit(item, *layer);
    }
}

// Writes the frame's records and a summary of its window passes, replacing an existing file. The
// graphics list is empty unless the frame was collected with records. Returns false when the file
// cannot be opened or the stream reports an error after writing.
bool WriteUiRecords(const FrameDrawList& list, const std::string& file) {
    eng::Json items = eng::Json::array();
    for (const UiRecord& r : list.records)
        items.push_back({{"path", r.path},
                         {"kind", r.kind},
                         {"text", r.text},
                         {"rect", {r.rect.x, r.rect.y, r.rect.width, r.rect.height}},
                         {"alpha", r.alpha}});
    eng::Json passes = eng::Json::array();
    for (const CameraPass& p : list.passes)
        if (p.target < 0)
            passes.push_back(
                {{"meshes", p.opaque.size() + p.transparent.size()},
                 {"background", {p.background.r, p.background.g, p.background.b}},
                 {"clears", p.clear == eng::CameraClearFlags::SolidColor || p.clear == eng::CameraClearFlags::Skybox}});
    eng::Json doc = {
        {"width", list.width}, {"height", list.height}, {"passes", std::move(passes)}, {"graphics", std::move(items)}};
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << doc.dump(1);
    return bool(f);
}

}  // namespace host
