#pragma once
// Cameras and lights as data for a host that draws, with the conversions game code needs between
// world, viewport (0..1 across the camera's rectangle) and screen pixels (origin bottom-left).
// A camera looks along its transform's +Z, up along +Y.
#include <array>
#include <vector>

#include "engine/Component.h"
#include "engine/render/NamedEnum.h"

namespace eng {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
inline constexpr std::array<const char*, 4> kCameraClearFlagsNames{"Skybox", "SolidColor", "Depth", "Nothing"};
template <>
struct FieldCodec<CameraClearFlags> : NamedEnumCodec<CameraClearFlags, kCameraClearFlagsNames> {};

class Camera : public Component {
    ENG_TYPE(Camera, Component)
public:
    static void Reflect(Reflector<Camera>& r);
    bool ReceivesUpdates() const override { return false; }

    /// The first enabled camera on an active object tagged "MainCamera"; null when none.
    static Camera* main();
    /// Enabled cameras on active objects, by depth (then by when they were enabled).
    static std::vector<Camera*> allCameras();

    bool orthographic = false;
    float fieldOfView = 60;      ///< vertical, degrees
    float orthographicSize = 5;  ///< half the view's height in world units
    float nearClipPlane = 0.3f, farClipPlane = 1000;
    float depth = 0;  ///< drawing order: lower first
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;
    std::string targetTexture;  ///< a host's render target by name; empty draws to the screen

    /// The part of the screen it draws to, in 0..1 of the screen.
    Rect rect() const { return rect_; }
    void set_rect(Rect r) { rect_ = r; }
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    /// Width over height: the pixel rectangle's unless set.
    float aspect() const;
    void set_aspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }

    /// Camera space looks down -Z (the host's clip-space convention); clip z runs -1 (near) to 1 (far).
    Matrix4x4 projectionMatrix() const;
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

    /// x, y in 0..1 across the camera's rectangle; z is the distance in front of the camera.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    /// x, y in pixels from the screen's bottom-left corner; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    /// From the near plane through the point (z ignored); unit direction.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Rect rect_{0, 0, 1, 1};
    float aspect_ = 0;
};

enum class LightType { Spot, Directional, Point, Area };
inline constexpr std::array<const char*, 4> kLightTypeNames{"Spot", "Directional", "Point", "Area"};
template <>
struct FieldCodec<LightType> : NamedEnumCodec<LightType, kLightTypeNames> {};
enum class LightShadows { None, Hard, Soft };
inline constexpr std::array<const char*, 3> kLightShadowsNames{"None", "Hard", "Soft"};
template <>
struct FieldCodec<LightShadows> : NamedEnumCodec<LightShadows, kLightShadowsNames> {};

class Light : public Component {
    ENG_TYPE(Light, Component)
public:
    static void Reflect(Reflector<Light>& r);
    bool ReceivesUpdates() const override { return false; }

    LightType type = LightType::Point;  ///< "lightType" in a prefab
    Color color = Color::white();
    float intensity = 1;
    float range = 10;
    float spotAngle = 30;
    LightShadows shadows = LightShadows::None;
    int cullingMask = -1;

    /// The enabled lights on active objects, in the order they came on.
    static std::vector<Light*> allLights();
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
