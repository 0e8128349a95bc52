/*
 * Fits a light's view-projection to the patch of ground a camera sees, and owns the depth texture
 * and framebuffer that casters are drawn into. The fitting is plain arithmetic on its arguments
 * and touches no GL state. A map needs a successful Init before Begin; casters are then drawn
 * between Begin and End, with the matrix from FitShadow.
 */
#include "host/ShadowPass.h"

#include <algorithm>
#include <cmath>

#include "host/GlApi.h"
#include "host/RenderTarget.h"

namespace host {

using eng::Matrix4x4;
using eng::Vector3;
using eng::Vector4;

namespace {

// The perspective divide brings a clip-space corner back into the world; a w within 1e-9 of zero
// is replaced, so it never divides by zero.
Vector3 Unproject(const Matrix4x4& inverse, float x, float y, float z) {
    const Vector4 p = inverse * Vector4(x, y, z, 1);
    const float w = std::fabs(p.w) > 1e-9f ? p.w : 1e-9f;
    return {p.x / w, p.y / w, p.z / w};
}

}  // namespace

Matrix4x4 FitShadow(const Matrix4x4& viewProj, Vector3 lightDir, float maxDistance, float casterHeight, int size) {
    const Vector3 dir = lightDir.sqrMagnitude() > 1e-8f ? lightDir.normalized() : Vector3(0, -1, 0);
    const Matrix4x4 inverse = viewProj.inverse();
    // Where the corner rays of the view meet the ground, no farther than maxDistance.
    Vector3 ground[4];
    int k = 0;
    for (float y : {-1.0f, 1.0f})
        for (float x : {-1.0f, 1.0f}) {
            const Vector3 n = Unproject(inverse, x, y, -1), f = Unproject(inverse, x, y, 1);
            Vector3 ray = f - n;
            float t = 1;
            // Cuts the near-to-far ray where it meets y = 0: from height 10 with a drop of 40, t
            // is 0.25. A ray that does not descend keeps t = 1 and is bounded by maxDistance
            // alone.
            if (n.y > 0 && ray.y < 0) t = std::min(1.0f, n.y / -ray.y);
            const float length = ray.magnitude() * t;
            if (length > maxDistance) t *= maxDistance / length;
            ground[k++] = n + ray * t;
        }
    // LookRotation needs an up that is not parallel to the light, so a nearly vertical light takes
    // z instead.
    const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
    // Looking along the light from the world's origin, so that the texel grid stays put in the world.
    Matrix4x4 flip;
    // GL looks down -z while LookRotation aims +z, hence this flip and the negated p.z below.
    flip.m[2][2] = -1;
    const Matrix4x4 view =
        flip * Matrix4x4::TRS(Vector3(), eng::Quaternion::LookRotation(dir, up), Vector3::one()).inverse();
    float x0 = 1e30f, y0 = 1e30f, z0 = 1e30f, x1 = -1e30f, y1 = -1e30f, z1 = -1e30f;
    for (const Vector3& g : ground)
        for (float h : {0.0f, casterHeight}) {
            const Vector3 p = view.MultiplyPoint3x4(g + Vector3(0, h, 0));
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            z0 = std::min(z0, -p.z), z1 = std::max(z1, -p.z);
        }
    // A square of whole texels, placed on the texel grid.
    // Whole units across, so that the texel size too stays the same from frame to frame.
    const float extent = std::ceil(std::max(x1 - x0, y1 - y0) + 1.0f);
    const float texel = extent / float(std::max(1, size));
    // With extent 64 and size 1024 a texel is 0.0625, so a centre at 3.10 snaps to 3.125.
    const float cx = std::round((x0 + x1) * 0.5f / texel) * texel, cy = std::round((y0 + y1) * 0.5f / texel) * texel;
    const float half = extent * 0.5f;
    // The near plane is drawn back 30 units so that casters between the light and the fitted box
    // still leave depth.
    const Matrix4x4 projection = Matrix4x4::Ortho(cx - half, cx + half, cy - half, cy + half, z0 - 30.0f, z1 + 2.0f);
    return projection * view;
}

ShadowMap::~ShadowMap() {
    if (!gl::DeleteFramebuffers) return;
    if (fbo_) gl::DeleteFramebuffers(1, &fbo_);
    if (depth_) gl::DeleteTextures(1, &depth_);
}

bool ShadowMap::Init(int size, std::string& error) {
    size_ = size;
    depth_ = NewTexture(GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, size, size, GL_LINEAR);
    // Sets the bound texture, so it relies on NewTexture leaving depth_ bound.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    bool ok = false;
    fbo_ = NewFramebuffer(0, depth_, ok);
    if (!ok) error = "the shadow map's depth target is incomplete";
    return ok;
}

void ShadowMap::BeginOn(unsigned fbo, int size) {
    gl::BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl::Viewport(0, 0, size, size);
    // A scissor rectangle would clip the clear below as well as the casters.
    gl::Disable(GL_SCISSOR_TEST);
    gl::Enable(GL_DEPTH_TEST);
    gl::DepthMask(GL_TRUE);
    gl::ClearDepth(1.0);
    gl::Clear(GL_DEPTH_BUFFER_BIT);
    gl::Enable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depth away from the light, so that lit surfaces do not shadow themselves.
    gl::PolygonOffset(1.5f, 3.0f);
}

void ShadowMap::End() {
    gl::Disable(GL_POLYGON_OFFSET_FILL);
    gl::BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl::Enable(GL_SCISSOR_TEST);
}

}  // namespace host
