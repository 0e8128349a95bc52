/*
 * Turns a sprite or a raw texture into the vertices that cover a rectangle. Setters store a value
 * and mark dirty what depends on it, and the base class later calls OnPopulateMesh. Simple and
 * filled images are built as convex polygons in a unit square, then mapped to positions and
 * texture coordinates together; sliced and tiled images use a three by three grid cut at the
 * sprite's borders. The override sprite, when set, replaces the assigned one in drawing, sizing
 * and the alpha hit test. That test maps a pointer back through the drawing rectangle to a sprite
 * pixel.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScratchCardMask.h"

namespace eng {

void RegisterImageTypes() {
    RegisterType<Image>();
    RegisterType<RawImage>();
    RegisterType<ScratchCardMask>();
}

namespace {

// A sprite with this many pixels per unit draws one pixel per canvas unit.
constexpr float kReferencePixelsPerUnit = 100;
constexpr int kMaxTiles = 10000;

/// Polygons in the unit square of the drawing rectangle; positions and texture coordinates follow.
using Poly = std::vector<Vector2>;

// Positive when b points counter-clockwise from a, which makes the kept side of ClipHalfPlane the
// left of its direction.
float Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

/// Keeps the part of a convex polygon where cross(dir, p - origin) >= 0.
Poly ClipHalfPlane(const Poly& in, Vector2 origin, Vector2 dir) {
    Poly out;
    const size_t n = in.size();
    // Walks the edges, including the closing one, keeping inside corners and adding a point where
    // an edge crosses the line. The signs differ at a crossing, so da - db cannot be zero. With da
    // = 0.25 and db = -0.75, t is 0.25 and the new point lies a quarter of the way from a to b.
    for (size_t i = 0; i < n; ++i) {
        const Vector2 a = in[i], b = in[(i + 1) % n];
        const float da = Cross(dir, a - origin), db = Cross(dir, b - origin);
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const float t = da / (da - db);
            out.push_back(a + (b - a) * t);
        }
    }
    return out;
}

Vector2 Dir(float degrees) {
    const float r = degrees * Mathf::Deg2Rad;
    return {std::cos(r), std::sin(r)};
}

// Maps one unit-square point to both position and texture coordinate, so a cut made by a fill
// falls at the same place in both. With x = -50 and width 100, u.x = 0.25 gives position -25;
// texture coordinates from 0.5 to 1 give 0.625.
struct Mapping {
    Rect rect;
    Vector4 uv;  ///< xMin, yMin, xMax, yMax
    Vector3 Pos(Vector2 u) const { return {rect.x + u.x * rect.width, rect.y + u.y * rect.height, 0}; }
    Vector2 Uv(Vector2 u) const { return {uv.x + u.x * (uv.z - uv.x), uv.y + u.y * (uv.w - uv.y)}; }
};

void AddPolygon(VertexHelper& vh, const Poly& poly, const Mapping& m, Color32 color) {
    // The triangles fan out from the first corner, which is correct only for convex polygons.
    // Indices are offset by the current vertex count so that several parts can share one mesh.
    if (poly.size() < 3) return;
    const int start = vh.currentVertCount();
    for (Vector2 p : poly) vh.AddVert(m.Pos(p), color, m.Uv(p));
    for (int i = 1; i + 1 < int(poly.size()); ++i) vh.AddTriangle(start, start + i, start + i + 1);
}

/// A quad from corner positions and texture coordinates: lower-left, upper-left, upper-right, lower-right.
void AddQuad(VertexHelper& vh, Vector2 pMin, Vector2 pMax, Vector2 uvMin, Vector2 uvMax, Color32 c) {
    // Empty or inverted quads are dropped, so callers can pass grid cells of zero size without
    // checking them.
    if (pMax.x - pMin.x <= 0 || pMax.y - pMin.y <= 0) return;
    const int start = vh.currentVertCount();
    vh.AddVert({pMin.x, pMin.y, 0}, c, {uvMin.x, uvMin.y});
    vh.AddVert({pMin.x, pMax.y, 0}, c, {uvMin.x, uvMax.y});
    vh.AddVert({pMax.x, pMax.y, 0}, c, {uvMax.x, uvMax.y});
    vh.AddVert({pMax.x, pMin.y, 0}, c, {uvMax.x, uvMin.y});
    vh.AddTriangle(start, start + 1, start + 2);
    vh.AddTriangle(start + 2, start + 3, start);
}

// The corner order matches AddQuad, and OnPopulateMesh compares against this exact order to
// recognise an uncut square.
const Poly kUnitSquare{{0, 0}, {0, 1}, {1, 1}, {1, 0}};

/// The filled part of the unit square as convex parts.
std::vector<Poly> FilledParts(FillMethod method, int origin, float amount, bool clockwise) {
    // The ends are handled first: nothing at 0, and at 1 the uncut square, which needs no radial
    // parts.
    if (amount <= 0) return {};
    if (amount >= 1) return {kUnitSquare};
    switch (method) {
        case FillMethod::Horizontal:
            // Origin 1 fills from the right, any other value from the left. An amount of 0.25
            // keeps x >= 0.75 or x <= 0.25 respectively.
            return {origin == 1 ? ClipHalfPlane(kUnitSquare, {1 - amount, 0}, {0, -1})
                                : ClipHalfPlane(kUnitSquare, {amount, 0}, {0, 1})};
        case FillMethod::Vertical:
            return {origin == 1 ? ClipHalfPlane(kUnitSquare, {0, 1 - amount}, {1, 0})
                                : ClipHalfPlane(kUnitSquare, {0, amount}, {-1, 0})};
        default: break;
    }
    // Radial fills sweep from a start direction around a centre, in parts of at most 90 degrees so
    // that each part (square within a narrow wedge) stays convex.
    Vector2 centre;
    float start = 0, range = 360;
    // Wraps any integer into 0..3, negative ones included: -1 becomes 3. This keeps the table
    // lookups below in range.
    const int o = ((origin % 4) + 4) % 4;
    if (method == FillMethod::Radial360) {
        centre = {0.5f, 0.5f};
        // Angles are in degrees, counter-clockwise from the positive x axis, in the order bottom,
        // right, top, left.
        const float angles[] = {-90, 0, 90, 180};
        start = angles[o];
    } else if (method == FillMethod::Radial180) {
        range = 180;
        const Vector2 centres[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        const float inward[] = {90, 0, -90, 180};
        centre = centres[o];
        // The sweep begins along the edge that holds the centre. From the bottom, inward is 90, so
        // a clockwise fill starts at 180 (left) and passes over the top to 0 (right).
        start = inward[o] + (clockwise ? 90.0f : -90.0f);
    } else {
        range = 90;
        const Vector2 corners[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        const float bisector[] = {45, -45, -135, 135};
        centre = corners[o];
        // Half the range away from the bisector is one of the two edges at the corner. For the
        // lower-left corner, a clockwise fill starts at 90, along the left edge.
        start = bisector[o] + (clockwise ? 45.0f : -45.0f);
    }
    std::vector<Poly> parts;
    const float sweep = range * amount;
    // An amount of 0.6 over 360 degrees sweeps 216, giving parts of 90, 90 and 36. The small
    // tolerance keeps rounding from adding a sliver at the end.
    for (float done = 0; done < sweep - 1e-4f;) {
        const float step = std::min(90.0f, sweep - done);
        // The wedge always runs counter-clockwise from a0 to a1, so a clockwise fill subtracts the
        // step as well. From 90 with a step of 90 it covers 0 to 90. The first clip keeps what
        // lies counter-clockwise of a0, the second what lies clockwise of a1.
        float a0 = clockwise ? start - done - step : start + done;
        float a1 = a0 + step;
        Poly p = ClipHalfPlane(kUnitSquare, centre, Dir(a0));
        p = ClipHalfPlane(p, centre, Dir(a1) * -1.0f);
        if (p.size() >= 3) parts.push_back(std::move(p));
        done += step;
    }
    return parts;
}

}  // namespace

// ---- Image ----

void Image::Reflect(Reflector<Image>& r) {
    r.Field("sprite", &Image::sprite_)
        .Field("imageType", &Image::type_)  // "type" names the component in a prefab
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Property<float>("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Field("fillCenter", &Image::fillCenter_)
        .Field("preserveAspect", &Image::preserveAspect_)
        .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier_)
        .Field("alphaHitTestMinimumThreshold", &Image::alphaThreshold_);
}

void Image::set_sprite(std::shared_ptr<Sprite> s) {
    if (s == sprite_) return;
    sprite_ = std::move(s);
    // The sprite decides the texture, the preferred size and the mesh, so all three parts are
    // marked.
    SetAllDirty();
}
void Image::set_overrideSprite(std::shared_ptr<Sprite> s) {
    if (s == overrideSprite_) return;
    overrideSprite_ = std::move(s);
    SetAllDirty();
}
void Image::set_type(ImageType t) {
    if (t == type_) return;
    type_ = t;
    SetAllDirty();
}
void Image::set_fillMethod(FillMethod m) {
    if (m == fillMethod_) return;
    fillMethod_ = m;
    // An origin number means a different edge or corner under each method, so it goes back to 0.
    // Set the method before the origin, or the origin is lost.
    fillOrigin_ = 0;
    SetVerticesDirty();
}
void Image::set_fillOrigin(int origin) {
    if (origin == fillOrigin_) return;
    fillOrigin_ = origin;
    SetVerticesDirty();
}
void Image::set_fillAmount(float amount) {
    // NaN becomes 0; it never compares equal, so it would defeat the unchanged check below.
    amount = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
    if (amount == fillAmount_) return;
    fillAmount_ = amount;
    SetVerticesDirty();
}
void Image::set_fillClockwise(bool v) {
    if (v == fillClockwise_) return;
    fillClockwise_ = v;
    SetVerticesDirty();
}
void Image::set_fillCenter(bool v) {
    if (v == fillCenter_) return;
    fillCenter_ = v;
    SetVerticesDirty();
}
void Image::set_preserveAspect(bool v) {
    if (v == preserveAspect_) return;
    preserveAspect_ = v;
    SetVerticesDirty();
}
void Image::set_pixelsPerUnitMultiplier(float v) {
    // The value ends up in divisors through pixelsPerUnit(), so zero and negative values are
    // raised to a small positive one. Preferred sizes depend on it too, hence SetAllDirty rather
    // than vertices alone.
    v = std::max(v, 0.01f);
    if (v == pixelsPerUnitMultiplier_) return;
    pixelsPerUnitMultiplier_ = v;
    SetAllDirty();
}

bool Image::hasBorder() const {
    const auto& s = overrideSprite();
    if (!s) return false;
    const Vector4 b = s->border();
    return b.x > 0 || b.y > 0 || b.z > 0 || b.w > 0;
}

float Image::pixelsPerUnit() const {
    const auto& s = overrideSprite();
    const float spritePpu = s ? s->pixelsPerUnit() : kReferencePixelsPerUnit;
    // A sprite with 200 pixels per unit and a multiplier of 1 gives 2, so 64 sprite pixels cover
    // 32 canvas units.
    return spritePpu / kReferencePixelsPerUnit * pixelsPerUnitMultiplier_;
}

std::shared_ptr<Texture2D> Image::mainTexture() const {
    const auto& s = overrideSprite();
    return s ? s->texture() : nullptr;
}

void Image::SetNativeSize() {
    const auto& s = overrideSprite();
    RectTransform* rt = rectTransform();
    if (!s || !rt) return;
    const float ppu = pixelsPerUnit();
    // Brings the anchors together so that sizeDelta is the size itself and not an addition to a
    // stretched span.
    rt->set_anchorMax(rt->anchorMin());
    rt->set_sizeDelta({s->rect().width / ppu, s->rect().height / ppu});
    SetAllDirty();
}

float Image::preferredWidth() const {
    const auto& s = overrideSprite();
    if (!s) return 0;
    // The middle of a sliced or tiled image can take any size, so only its borders ask for room:
    // borders of 10 and 12 pixels at a ratio of 1 prefer 22.
    if (type_ == ImageType::Sliced || type_ == ImageType::Tiled)
        return (s->border().x + s->border().z) / pixelsPerUnit();
    return s->rect().width / pixelsPerUnit();
}

float Image::preferredHeight() const {
    const auto& s = overrideSprite();
    if (!s) return 0;
    if (type_ == ImageType::Sliced || type_ == ImageType::Tiled)
        return (s->border().y + s->border().w) / pixelsPerUnit();
    return s->rect().height / pixelsPerUnit();
}

Rect Image::DrawingRect() const {
    Rect r = GetPixelAdjustedRect();
    const auto& s = overrideSprite();
    if (!preserveAspect_ || !s || s->rect().width <= 0 || s->rect().height <= 0 || r.width <= 0 || r.height <= 0)
        return r;
    // The sprite is fitted inside the rectangle and the spare room is split by the pivot. A square
    // sprite in a 200 by 100 rectangle becomes 100 wide, and a pivot of 0.5 moves it right by 50.
    const float spriteRatio = s->rect().width / s->rect().height, rectRatio = r.width / r.height;
    const Vector2 pivot = rectTransform() ? rectTransform()->pivot() : Vector2{0.5f, 0.5f};
    if (spriteRatio > rectRatio) {
        const float h = r.width / spriteRatio;
        r.y += (r.height - h) * pivot.y;
        r.height = h;
    } else {
        const float w = r.height * spriteRatio;
        r.x += (r.width - w) * pivot.x;
        r.width = w;
    }
    return r;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
    const auto& s = overrideSprite();
    const Color32 c = color_;
    const Vector4 outer = s ? s->outerUV() : Vector4{0, 0, 1, 1};
    ImageType type = type_;
    // Without a sprite there are no borders or tiles to read, so a plain quad is drawn. Past the
    // block below, the sprite is therefore known to exist.
    if ((type == ImageType::Sliced || type == ImageType::Tiled) && !s) type = ImageType::Simple;
    // A tiled image without borders stays tiled: its border cells have no size and AddQuad drops
    // them, which leaves the centre.
    if (type == ImageType::Sliced && !hasBorder()) type = ImageType::Simple;

    if (type == ImageType::Simple || type == ImageType::Filled) {
        const Mapping m{DrawingRect(), outer};
        const auto parts = type == ImageType::Simple
                               ? std::vector<Poly>{kUnitSquare}
                               : FilledParts(fillMethod_, fillOrigin_, fillAmount_, fillClockwise_);
        for (const Poly& p : parts) {
            if (p.size() == 4 && p == kUnitSquare) {  // keep the plain quad's usual corner order
                AddQuad(vh, {m.rect.xMin(), m.rect.yMin()}, {m.rect.xMax(), m.rect.yMax()}, {outer.x, outer.y},
                        {outer.z, outer.w}, c);
            } else {
                AddPolygon(vh, p, m, c);
            }
        }
        return;
    }

    // Sliced and tiled: the border stays at its pixel size (shrunk when the rectangle is smaller).
    const Rect r = GetPixelAdjustedRect();
    const Vector4 inner = s->innerUV();
    const float ppu = pixelsPerUnit();
    Vector4 b{s->border().x / ppu, s->border().y / ppu, s->border().z / ppu, s->border().w / ppu};
    // Both sides shrink by one factor so that they meet instead of overlapping: borders of 30 and
    // 10 in a width of 20 become 15 and 5. The second test keeps the division away from zero.
    if (b.x + b.z > r.width && b.x + b.z > 0) {
        const float k = r.width / (b.x + b.z);
        b.x *= k;
        b.z *= k;
    }
    if (b.y + b.w > r.height && b.y + b.w > 0) {
        const float k = r.height / (b.y + b.w);
        b.y *= k;
        b.w *= k;
    }
    // Four grid lines on each axis bound three columns and three rows; us and vs hold the texture
    // coordinate at the same lines.
    const float xs[4] = {r.xMin(), r.xMin() + b.x, r.xMax() - b.z, r.xMax()};
    const float ys[4] = {r.yMin(), r.yMin() + b.y, r.yMax() - b.w, r.yMax()};
    const float us[4] = {outer.x, inner.x, inner.z, outer.z};
    const float vs[4] = {outer.y, inner.y, inner.w, outer.w};

    for (int yi = 0; yi < 3; ++yi) {
        for (int xi = 0; xi < 3; ++xi) {
            const bool centre = xi == 1 && yi == 1;
            if (centre && !fillCenter_ && type == ImageType::Sliced) continue;
            // Border cells are stretched to fit in both modes; only the centre of a tiled image
            // repeats.
            if (!centre || type == ImageType::Sliced) {
                AddQuad(vh, {xs[xi], ys[yi]}, {xs[xi + 1], ys[yi + 1]}, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
                continue;
            }
            // Tiled centre: whole tiles from the lower-left, the last ones cut short.
            float tileW = (s->rect().width - s->border().x - s->border().z) / ppu;
            float tileH = (s->rect().height - s->border().y - s->border().w) / ppu;
            const float areaW = xs[2] - xs[1], areaH = ys[2] - ys[1];
            // Borders that take up the whole sprite leave no tile, and a step of zero would keep
            // the loops below from ending.
            if (tileW <= 0 || tileH <= 0 || areaW <= 0 || areaH <= 0) continue;
            // Doubling both sides quarters the count. A 1 by 1 tile over 400 by 400 goes from
            // 160000 to 40000 to 10000 and stops at a tile size of 4, each tile then drawn four
            // times as large per side.
            while ((areaW / tileW) * (areaH / tileH) > float(kMaxTiles)) {  // a tiny tile over a huge rectangle
                tileW *= 2;
                tileH *= 2;
            }
            for (float y = ys[1]; y < ys[2] - 1e-4f; y += tileH) {
                const float y2 = std::min(y + tileH, ys[2]);
                // A tile cut short shows only the matching share of the texture. With tiles of 10
                // over a length of 25, the last is 5 long and ends halfway through the inner
                // range.
                const float v2 = inner.y + (inner.w - inner.y) * (y2 - y) / tileH;
                for (float x = xs[1]; x < xs[2] - 1e-4f; x += tileW) {
                    const float x2 = std::min(x + tileW, xs[2]);
                    const float u2 = inner.x + (inner.z - inner.x) * (x2 - x) / tileW;
                    AddQuad(vh, {x, y}, {x2, y2}, {inner.x, inner.y}, {u2, v2}, c);
                }
            }
        }
    }
}

bool Image::IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const {
    const auto& s = overrideSprite();
    // Graphic::Raycast also asks the filters of ancestors, so a threshold set here can block hits
    // on child graphics as well.
    if (alphaThreshold_ <= 0 || !s || !rectTransform()) return true;
    // Alpha cannot exceed 1, so no pixel could pass.
    if (alphaThreshold_ > 1) return false;
    if (!s->texture()->isReadable()) {
        Debug::LogError("Image '" + (gameObject() ? gameObject()->name() : std::string()) +
                        "': the alpha hit test needs a readable texture");
        // The pixels cannot be read, so the image reports the problem and accepts the hit on its
        // rectangle alone.
        return true;
    }
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), screenPoint, eventCamera, local))
        return false;
    const Rect r = DrawingRect();
    if (r.width <= 0 || r.height <= 0) return false;
    // Measured in the drawing rectangle, so with preserveAspect the fractions follow the fitted
    // sprite and not the whole rectangle.
    const float u = (local.x - r.x) / r.width, v = (local.y - r.y) / r.height;
    const Rect sr = s->rect();
    // The sprite's rectangle supplies its offset within the texture: with x = 64, width 32 and u =
    // 0.5, the pixel column is 80.
    const int px = int(std::floor(sr.x + u * sr.width)), py = int(std::floor(sr.y + v * sr.height));
    return float(s->texture()->GetPixel32(px, py).a) / 255.0f >= alphaThreshold_;
}

// ---- RawImage ----

void RawImage::Reflect(Reflector<RawImage>& r) {
    r.Field("texture", &RawImage::texture_).Field("uvRect", &RawImage::uvRect_);
}

void RawImage::set_texture(std::shared_ptr<Texture2D> t) {
    if (t == texture_) return;
    texture_ = std::move(t);
    SetAllDirty();
}

void RawImage::set_uvRect(Rect r) {
    const Vector4 v{r.x, r.y, r.width, r.height};
    if (v.x == uvRect_.x && v.y == uvRect_.y && v.z == uvRect_.z && v.w == uvRect_.w) return;
    uvRect_ = v;
    // Only the texture coordinates move, so layout and material stay as they are.
    SetVerticesDirty();
}

void RawImage::SetNativeSize() {
    RectTransform* rt = rectTransform();
    if (!texture_ || !rt) return;
    rt->set_anchorMax(rt->anchorMin());
    // A texture 256 pixels wide with a uvRect width of 0.5 gives a rectangle 128 wide.
    rt->set_sizeDelta({float(texture_->width()) * uvRect_.z, float(texture_->height()) * uvRect_.w});
    SetAllDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
    const Rect r = GetPixelAdjustedRect();
    // uvRect_ stores width and height, so the far corner is a sum. Nothing is clamped, so
    // coordinates outside 0..1 reach the mesh as given.
    AddQuad(vh, {r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}, {uvRect_.x, uvRect_.y},
            {uvRect_.x + uvRect_.z, uvRect_.y + uvRect_.w}, color_);
}

}  // namespace eng
