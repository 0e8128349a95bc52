/*
 * Gives world labels a fixed tilt and slides them sideways so that their text stays inside the
 * main camera's view. Each LateUpdate passes the camera to Place, which measures the text only
 * when it changed, projects both ends of the label into the viewport and writes a local position.
 * That position is worked out from the home stored in Awake, not from the current one, so shifts
 * do not add up from frame to frame.
 */
#include "world/CameraSetting.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Font.h"

namespace RKGame {

void LookAtCamera::Refresh() { transform()->set_eulerAngles(Angles); }

float LabelInView::TextWidth(const eng::TextLabel3D& label) {
    auto* fonts = eng::FontLibrary::Current();
    const auto font = eng::Font::Default();
    if (!fonts || !font || label.text.empty()) return 0;
    constexpr int kPixels = eng::TextLabel3D::kLayoutPixels;
    float pen = 0, widest = 0;
    for (char32_t ch : eng::DecodeUtf8(label.text)) {
        if (ch == U'\n') {
            widest = std::max(widest, pen);
            pen = 0;
            continue;
        }
        pen += fonts->Glyph(*font, ch, kPixels, eng::FontStyle::Normal).advance;
    }
    // Advances are pixels at the layout size, so dividing by that size gives a width in ems, which
    // the em size and world scale turn into world units. A mirrored label has a negative scale,
    // hence abs.
    return std::max(widest, pen) * label.em() / float(kPixels) * std::abs(label.transform()->lossyScale().x);
}

void LabelInView::Awake() { home_ = transform()->localPosition(); }

void LabelInView::LateUpdate() {
    if (const eng::Camera* camera = eng::Camera::main()) Place(*camera);
}

void LabelInView::Place(const eng::Camera& camera) {
    eng::Transform* t = transform();
    // Runs every frame for every label: the transform is written only when the place changes.
    auto settle = [t](const eng::Vector3& local) {
        if (t->localPosition() != local) t->set_localPosition(local);
    };
    auto* label = GetComponent<eng::TextLabel3D>();
    if (!label) return settle(home_);
    if (label->text != measured_) {
        measured_ = label->text;
        width_ = TextWidth(*label);
    }
    if (width_ <= 0) return settle(home_);
    eng::Transform* parent = t->parent();
    const eng::Vector3 at = parent ? parent->TransformPoint(home_) : home_, half = t->right() * (width_ * 0.5f);
    const eng::Vector3 mid = camera.WorldToViewportPoint(at);
    const float left = camera.WorldToViewportPoint(at - half).x, right = camera.WorldToViewportPoint(at + half).x;
    const float span = right - left;
    // A label whose point is out of view would only show cut: it waits until the point comes in.
    const bool shown = mid.z > 0 && mid.x >= 0 && mid.x <= 1;
    label->set_enabled(shown);
    if (!shown || span <= 0 || span > 1 - 2 * margin) return settle(home_);
    float shift = 0;  // in parts of the screen's width, along the label's own right
    // The span check above leaves at most one of the two edges to correct. With a margin of 0.02,
    // a left end at -0.05 gives a shift of 0.07, and a right end at 1.04 gives -0.06.
    if (left < margin) shift = margin - left;
    if (right > 1 - margin) shift = (1 - margin) - right;
    if (shift == 0) return settle(home_);
    // Turns the screen shift into world units: 0.07 of the screen with a span of 0.35 and a width
    // of 2 moves the label 0.4.
    const eng::Vector3 moved = at + t->right() * (shift / span * width_);
    settle(parent ? parent->InverseTransformPoint(moved) : moved);
}

}  // namespace RKGame
