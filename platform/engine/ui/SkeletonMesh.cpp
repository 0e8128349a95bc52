/*
 * Turns the pose of the skeleton animation on the same object into canvas quads, rebuilt from a
 * fresh pose on each populate. One mesh is drawn with one texture, so the first bone sprite
 * decides it and bones on other textures are left out.
 */
#include "engine/ui/SkeletonMesh.h"

#include "engine/GameObject.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"

namespace eng {

std::shared_ptr<Texture2D> SkeletonMesh::mainTexture() const {
    if (const auto* skeleton = GetComponent<SkeletonAnimation>())
        for (const SkeletonBone& b : skeleton->bones)
            if (b.sprite) return b.sprite->texture();
    return nullptr;
}

void SkeletonMesh::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    const auto* skeleton = GetComponent<SkeletonAnimation>();
    if (!skeleton) return;
    const std::shared_ptr<Texture2D> texture = mainTexture();
    Color tint = color_;
    // A skeleton that is itself a graphic brings its own colour, which multiplies this
    // component's.
    if (const auto* g = dynamic_cast<const SkeletonGraphic*>(skeleton)) tint = tint * g->color;
    const std::vector<SkeletonBonePose> pose = skeleton->ComputePose();
    for (size_t i = 0; i < pose.size(); ++i) {
        const SkeletonBone& b = skeleton->bones[i];
        if (b.width <= 0 || b.height <= 0) continue;
        // A null texture means no bone has a sprite, and then sized bones draw as plain colour
        // over the full 0..1 range.
        if (texture && (!b.sprite || b.sprite->texture() != texture)) continue;
        Vector4 uv{0, 0, 1, 1};
        if (b.sprite) uv = b.sprite->outerUV();
        const Color c = pose[i].color * tint;
        if (c.a <= 0) continue;
        const float w = b.width / 2, h = b.height / 2;
        // Taken before the four vertices are added, so the triangles index this bone's own
        // corners.
        const int base = vh.currentVertCount();
        const Vector2 corners[4] = {{-w, -h}, {-w, h}, {w, h}, {w, -h}};
        const Vector2 uvs[4] = {{uv.x, uv.y}, {uv.x, uv.w}, {uv.z, uv.w}, {uv.z, uv.y}};
        for (int k = 0; k < 4; ++k) {
            const Vector2 p = pose[i].Apply(corners[k]);
            vh.AddVert(Vector3(p.x, p.y, 0), Color32(c), uvs[k]);
        }
        vh.AddTriangle(base, base + 1, base + 2);
        vh.AddTriangle(base + 2, base + 3, base);
    }
}

}  // namespace eng
