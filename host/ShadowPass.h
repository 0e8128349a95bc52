#pragma once
// The directional light's shadow map: a depth picture taken along the light over the part of the
// ground the camera sees, fitted anew each frame and snapped to its texels so that shadows do not
// shimmer as the camera follows the boss.
#include <string>

#include "engine/Math.h"

namespace host {

/// The light's view-projection covering what `viewProj` shows of the ground (y = 0) up to
/// `maxDistance` from the eye, with casters up to `casterHeight` above it, for a map of `size` texels.
eng::Matrix4x4 FitShadow(const eng::Matrix4x4& viewProj, eng::Vector3 lightDir, float maxDistance, float casterHeight,
                         int size);

class ShadowMap {
public:
    ShadowMap() = default;
    ~ShadowMap();
    ShadowMap(const ShadowMap&) = delete;
    ShadowMap& operator=(const ShadowMap&) = delete;

    /// Needs a current context; false with `error` when the depth target cannot be made.
    bool Init(int size, std::string& error);
    /// Makes the map the drawing target and clears it; casters are drawn next.
    void Begin() const { BeginOn(fbo_, size_); }
    /// Back to the window's framebuffer.
    static void End();
    /// Begin for a framebuffer drawing into a map of `size` texels (another context's own).
    static void BeginOn(unsigned fbo, int size);
    unsigned texture() const { return depth_; }
    int size() const { return size_; }

private:
    unsigned fbo_ = 0, depth_ = 0;
    int size_ = 0;
};

}  // namespace host
