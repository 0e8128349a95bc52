/*
 * Keeps the current player's lists of enabled cameras and lights, and converts points between
 * world, viewport and screen. A world point passes through the view and projection matrices to the
 * viewport, and the pixel rectangle then scales it to the screen. The way back inverts no matrix:
 * it rebuilds the point from the view's half size at the given depth and the transform. OnEnable
 * and OnDisable keep the lists current, and the static lookups treat a missing player or list as
 * an empty one.
 */
#include "engine/EngineTypes.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/Transform.h"

namespace eng {

void RegisterCameraTypes() {
    RegisterType<Camera>();
    RegisterType<Light>();
}

namespace {
struct LightList : PlayerService {
    std::vector<Light*> lights;
};

/// The cameras that are enabled on active objects, in the order they were enabled.
struct CameraList : PlayerService {
    std::vector<Camera*> cameras;
};
CameraList* FindList() {
    Player* p = Player::Current();
    return p ? p->FindService<CameraList>() : nullptr;
}
}  // namespace

void Camera::Reflect(Reflector<Camera>& r) {
    r.Field("orthographic", &Camera::orthographic).Field("fieldOfView", &Camera::fieldOfView);
    r.Field("orthographicSize", &Camera::orthographicSize).Field("nearClipPlane", &Camera::nearClipPlane);
    r.Field("farClipPlane", &Camera::farClipPlane).Field("depth", &Camera::depth);
    r.Field("clearFlags", &Camera::clearFlags).Field("backgroundColor", &Camera::backgroundColor);
    r.Field("cullingMask", &Camera::cullingMask).Field("targetTexture", &Camera::targetTexture);
    // The rectangle is exchanged as a Vector4 in the order x, y, width, height.
    r.Property<Vector4>(
        "rect", [](const Camera& c) { return Vector4(c.rect_.x, c.rect_.y, c.rect_.width, c.rect_.height); },
        [](Camera& c, Vector4 v) { c.rect_ = Rect(v.x, v.y, v.z, v.w); });
    r.Field("aspect", &Camera::aspect_);  // 0 follows the pixel rectangle
}

void Camera::OnEnable() { Player::Get().Service<CameraList>().cameras.push_back(this); }

void Camera::OnDisable() {
    if (auto* list = FindList()) std::erase(list->cameras, this);
}

Camera* Camera::main() {
    auto* list = FindList();
    if (!list) return nullptr;
    // The list is in enabling order, not depth order, so of two tagged cameras the one enabled
    // first wins.
    for (Camera* c : list->cameras)
        if (c->CompareTag("MainCamera")) return c;
    return nullptr;
}

void Light::OnEnable() { Player::Get().Service<LightList>().lights.push_back(this); }

void Light::OnDisable() {
    Player* p = Player::Current();
    if (auto* list = p ? p->FindService<LightList>() : nullptr) std::erase(list->lights, this);
}

std::vector<Light*> Light::allLights() {
    Player* p = Player::Current();
    auto* list = p ? p->FindService<LightList>() : nullptr;
    // Hands out a copy, so a caller can walk it while lights are switched on or off.
    return list ? list->lights : std::vector<Light*>{};
}

std::vector<Camera*> Camera::allCameras() {
    auto* list = FindList();
    if (!list) return {};
    // Sorts a copy because main() depends on the list staying in enabling order.
    std::vector<Camera*> out = list->cameras;
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

// ---- sizes ----

Rect Camera::pixelRect() const {
    const float w = float(Screen::width()), h = float(Screen::height());
    // With a 1920 by 1080 screen, the rect (0.5, 0, 0.5, 1) gives (960, 0, 960, 1080), the right
    // half.
    return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const { return Mathf::RoundToInt(pixelRect().width); }
int Camera::pixelHeight() const { return Mathf::RoundToInt(pixelRect().height); }

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    Rect r = pixelRect();
    // A rectangle without height yields 1 instead of a division by zero.
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// ---- matrices ----

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    // The transform's scale does not stretch the view; camera space faces -Z.
    Matrix4x4 flip;
    // Negates z after the inverse transform, so a point 5 units in front of the camera ends up at
    // z = -5.
    flip.m[2][2] = -1;
    return flip * Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one()).inverse();
}

// ---- conversions ----

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 v = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(v.x, v.y, v.z, 1);
    // In perspective w is 0 for a point level with the camera, and the tiny substitute avoids
    // dividing by it. Points behind keep their negative w, so their x and y come out mirrored; the
    // negative z returned tells them apart.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    // Clip x and y run from -1 to 1 and are mapped to 0..1; negating v.z undoes the flip of camera
    // space.
    return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
    const float d = vp.z;
    // A perspective view widens with depth: at 60 degrees and depth 10 the half height is tan(30)
    // * 10, about 5.77. An orthographic view has the same half height at every depth.
    const float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f) * d;
    const float halfW = halfH * aspect();
    // z is the depth along the camera's forward axis, not the length of the line to the point.
    // Viewport 0.5 maps to 0, the middle of the view.
    const Vector3 local{(vp.x * 2 - 1) * halfW, (vp.y * 2 - 1) * halfH, d};
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    const Rect r = pixelRect();
    // An empty rectangle gives 0 on that axis instead of dividing by zero.
    return {r.width > 0 ? (s.x - r.x) / r.width : 0.0f, r.height > 0 ? (s.y - r.y) / r.height : 0.0f, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 vp) const {
    const Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vector3 vp) const {
    // The caller's z is replaced by the near distance, so the ray starts on the near plane.
    const Vector3 onNear = ViewportToWorldPoint({vp.x, vp.y, nearClipPlane});
    // Orthographic rays all run parallel to forward. Perspective rays fan out from the camera's
    // position, so the direction is taken from there to the near point, which needs a near
    // distance other than 0.
    if (orthographic) return Ray(onNear, transform()->forward());
    return Ray(onNear, onNear - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

// ---- lights ----

void Light::Reflect(Reflector<Light>& r) {
    // "type" already names the component in a prefab.
    r.Field("lightType", &Light::type).Field("color", &Light::color).Field("intensity", &Light::intensity);
    r.Field("range", &Light::range).Field("spotAngle", &Light::spotAngle).Field("shadows", &Light::shadows);
    r.Field("cullingMask", &Light::cullingMask);
}

}  // namespace eng
