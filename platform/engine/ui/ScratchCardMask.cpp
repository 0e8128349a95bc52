/*
 * Turns presses, drags and scripted paths into holes in a cover texture. Input becomes points
 * local to the rectangle, a segment between two points becomes a row of overlapping dabs, and
 * Stamp records a dab in the erased flags, their running count and the CPU copy of the pixels.
 * Report then uploads that copy and announces the share. The bitmap has to exist before anything
 * is stamped, so a press or a scripted path calls EnsureBitmap first.
 */
#include "engine/ui/ScratchCardMask.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Texture2D.h"

namespace eng {

void ScratchCardMask::Reflect(Reflector<ScratchCardMask>& r) {
    r.Field("resolution", &ScratchCardMask::resolution)
        .Field("brushRadius", &ScratchCardMask::brushRadius)
        .Field("coverColor", &ScratchCardMask::coverColor)
        .Field("stripeColor", &ScratchCardMask::stripeColor)
        .Field("onProgress", &ScratchCardMask::onProgress);
}

void ScratchCardMask::Awake() { EnsureBitmap(); }

Camera* ScratchCardMask::camera() const { return camera_.get(); }
void ScratchCardMask::set_camera(Camera* c) { camera_ = c; }

void ScratchCardMask::set_rubbable(bool v) {
    rubbable_ = v;
    if (!v) stroking_ = false;
}

// Sizes the bitmap once, from the rectangle as it is at the first call; later changes to the
// rectangle or resolution leave it alone. A 300 by 150 rectangle at resolution 128 gives 128 by
// 64, and an empty rectangle gives a square. width_ is set before Reset runs, which keeps the two
// from calling each other forever.
void ScratchCardMask::EnsureBitmap() {
    if (width_ > 0) return;
    const Rect r = GetPixelAdjustedRect();
    width_ = std::clamp(resolution, 8, 1024);
    const float aspect = r.width > 0 && r.height > 0 ? r.height / r.width : 1.0f;
    height_ = std::clamp(int(std::lround(width_ * aspect)), 8, 1024);
    erased_.assign(size_t(width_) * height_, 0);
    set_texture(std::make_shared<Texture2D>(width_, height_));
    Reset();
}

void ScratchCardMask::Reset() {
    if (width_ == 0) {
        EnsureBitmap();
        return;
    }
    std::fill(erased_.begin(), erased_.end(), 0);
    erasedCount_ = 0;
    stroking_ = false;
    Paint();
}

// Rebuilds the whole pixel copy from the flags. The stripe bands are 6 wide on x + y and repeat
// every 18.
void ScratchCardMask::Paint() {
    pixels_.resize(erased_.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t i = size_t(y) * width_ + x;
            // Diagonal stripes, so rubbing shows on the cover.
            Color c = ((x + y) / 6) % 3 == 0 ? stripeColor : coverColor;
            if (erased_[i]) c.a = 0;
            pixels_[i] = Color32(c);
        }
    if (auto* t = texture().get()) {
        t->SetPixels32(pixels_);
        t->Apply();
    }
    SetVerticesDirty();
}

float ScratchCardMask::erasedShare() const {
    return erased_.empty() ? 0.0f : float(erasedCount_) / float(erased_.size());
}

bool ScratchCardMask::IsErased(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return erased_[size_t(y) * width_ + x] != 0;
}

// Changes CPU data only, so a caller must run Report to show it. In a 300-unit-wide rectangle with
// 128 columns, a radius of 40 becomes about 17 columns; the vertical radius is scaled separately,
// so the dab stays round on the card even if pixels are not square.
void ScratchCardMask::Stamp(Vector2 local) {
    const Rect r = GetPixelAdjustedRect();
    if (r.width <= 0 || r.height <= 0) return;
    const float sx = width_ / r.width, sy = height_ / r.height;
    const float cx = (local.x - r.xMin()) * sx, cy = (local.y - r.yMin()) * sy;
    const float rx = brushRadius * sx, ry = brushRadius * sy;
    if (rx <= 0 || ry <= 0) return;
    const int x0 = std::max(0, int(std::floor(cx - rx))), x1 = std::min(width_ - 1, int(std::ceil(cx + rx)));
    const int y0 = std::max(0, int(std::floor(cy - ry))), y1 = std::min(height_ - 1, int(std::ceil(cy + ry)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            if (dx * dx + dy * dy > 1) continue;
            const size_t i = size_t(y) * width_ + x;
            // Skipping pixels already erased keeps erasedCount_ equal to the number of set flags
            // when dabs overlap.
            if (erased_[i]) continue;
            erased_[i] = 1;
            ++erasedCount_;
            pixels_[i].a = 0;
        }
}

void ScratchCardMask::StampSegment(Vector2 from, Vector2 to) {
    const float len = (to - from).magnitude();
    // Dabs sit at most 0.4 of a radius apart, so their edges merge into a smooth track. With
    // radius 40 the step is 16, and a 100-unit segment gives n = 7, hence 8 dabs. A zero-length
    // segment gives one.
    const float step = std::max(1.0f, brushRadius * 0.4f);
    const int n = std::min(10000, int(std::ceil(len / step)));
    for (int k = 0; k <= n; ++k) Stamp(n == 0 ? to : from + (to - from) * (float(k) / float(n)));
}

void ScratchCardMask::Report() {
    if (auto* t = texture().get()) {
        t->SetPixels32(pixels_);
        t->Apply();
    }
    onProgress.Invoke(erasedShare());
}

void ScratchCardMask::RubLocal(const std::vector<Vector2>& path) {
    if (!rubbable_ || path.empty()) return;
    EnsureBitmap();
    // The first point is paired with itself, so a path of one point still leaves a dab.
    for (size_t i = 0; i < path.size(); ++i) StampSegment(i ? path[i - 1] : path[0], path[i]);
    Report();
}

bool ScratchCardMask::ToLocal(const PointerEventData& e, Vector2& local) const {
    Camera* cam = camera_.get() ? camera_.get() : e.pressEventCamera();
    return RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), e.position, cam, local);
}

void ScratchCardMask::OnPointerDown(PointerEventData& e) {
    if (!rubbable_) return;
    EnsureBitmap();
    Vector2 p;
    if (!ToLocal(e, p)) return;
    stroking_ = true;
    last_ = p;
    Stamp(p);
    Report();
}

void ScratchCardMask::OnDrag(PointerEventData& e) {
    // Switching rubbable off ends the stroke, and switching it on again does not resume it: a new
    // press is needed.
    if (!rubbable_ || !stroking_) return;
    Vector2 p;
    // A failed mapping leaves last_ as it was, so the next good point is joined across the gap.
    if (!ToLocal(e, p)) return;
    StampSegment(last_, p);
    last_ = p;
    Report();
}

void ScratchCardMask::OnPointerUp(PointerEventData&) { stroking_ = false; }

}  // namespace eng
