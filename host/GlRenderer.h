#pragma once
// Draws a FrameDrawList with OpenGL 3.3 core: first the cameras that draw into render targets, then
// the window's: flat-shaded meshes in their material colours, drawn instanced (one call per mesh),
// under a sky/ground ambient and one directional light with a shadow map, with fog; particles and
// world labels; then the interface in screen pixels. GPU copies of meshes and textures are kept
// while their engine objects live and refreshed when they change.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/DrawList.h"
#include "host/Culling.h"
#include "host/RenderTarget.h"
#include "host/ShadowPass.h"

namespace host {

class GlyphAtlas;

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// Needs a current 3.3 core context with the entry points loaded; false (with `error`) otherwise.
    bool Init(std::string& error);
    /// Draws the frame into the current framebuffer of `width` x `height` pixels.
    void Draw(const FrameDrawList& list, GlyphAtlas& atlas, int width, int height);
    /// Draws extra interface triangles (the host's own overlays) in screen pixels.
    void DrawOverlay(const UiLayer& layer, GlyphAtlas& atlas, int width, int height);
    /// Moves the game's picture (not the host's overlay) by whole pixels, for a vibration's shake.
    void SetShake(int dx, int dy) {
        shakeX_ = dx;
        shakeY_ = dy;
    }
    /// The framebuffer's pixels as RGBA rows from the bottom, alpha forced opaque.
    std::vector<uint8_t> ReadPixels(int width, int height) const;
    /// ReadPixels saved as a PNG file; false when it cannot be written.
    bool SavePng(int width, int height, const std::string& file) const;

    /// Draws the shadow map a frame ahead, in a thread of its own on a second context that shares this
    /// one's objects: `bind` makes that context current there and `unbind` lets it go. The view then
    /// reads the map drawn for the frame before, so shadows follow their casters a frame late; llvmpipe
    /// rasterises each flush in the thread that flushes, so only a second thread lets the shadow pass
    /// run beside the view's. False (drawing stays on this thread) when the thread cannot start.
    bool DrawShadowsAhead(std::function<bool()> bind, std::function<void()> unbind);
    size_t meshCacheSize() const { return meshes_.size(); }
    /// Draw calls of meshes in the last frame (shadow map included), and the meshes they drew.
    int meshCalls() const { return meshCalls_; }
    int meshInstances() const { return meshInstances_; }
    int64_t meshTriangles() const { return meshTriangles_; }

private:
    struct GpuMesh {
        std::weak_ptr<const eng::Mesh> owner;
        unsigned vao = 0, vbo = 0, ibo = 0;
        int count = 0;
        uint64_t hash = 0;
        uint64_t checked = 0;       ///< the frame its contents were last compared
        eng::Vector3 center, half;  ///< the vertices' box
        int winding = 0;            ///< SolidOf: back faces can be culled when not 0
        bool boxShadow = false;     ///< fills its box: when small, casts the box's shadow
    };
    struct GpuTexture {
        std::weak_ptr<eng::Texture2D> owner;
        unsigned id = 0;
        uint64_t version = 0;
        int width = 0, height = 0;  ///< of the picture last uploaded
    };
    GpuMesh* MeshFor(const std::shared_ptr<const eng::Mesh>& mesh);
    unsigned TextureFor(const std::shared_ptr<eng::Texture2D>& texture);
    unsigned AtlasTexture(GlyphAtlas& atlas);
    void DrawLayer(const UiLayer& layer, GlyphAtlas& atlas, const eng::Matrix4x4& matrix, int width, int height,
                   const eng::Rect* viewport);
    /// A run of instances of one mesh, drawn with one call.
    struct Group {
        GpuMesh* mesh = nullptr;
        uint32_t first = 0, count = 0;
        int picture = -1;
        float size = 0;   ///< the largest instance's radius
        int winding = 0;  ///< of the instances as drawn (mirrored ones turn it); 0: draw both faces
    };
    /// A draw's GPU mesh and where it stands in the world.
    struct Placed {
        GpuMesh* mesh = nullptr;
        eng::Vector3 center;
        float radius = 0, top = 0;  ///< of its bounding sphere; the highest point of its box
        int winding = 0;
    };
    void Place(const std::vector<MeshDraw>& draws, bool byMesh);
    /// Appends the instances of the placed draws that `frustum` sees; opaque ones are grouped by
    /// mesh, others only where they follow each other, so that their order holds.
    /// `receivers`: for casters, the view whose shadows count.
    void Gather(const std::vector<MeshDraw>& draws, const Frustum& frustum, const Frustum* receivers,
                std::vector<Group>& groups);
    void DrawGroups(const std::vector<Group>& groups, const FrameDrawList& list);
    /// Where the lit programs keep their settings.
    struct MeshUniforms {
        int viewProj = -1, lightViewProj = -1, lightDir = -1, lightColor = -1, eye = -1;
        int sky = -1, ground = -1, fogColor = -1, fog = -1, shadows = -1, shadowMap = -1, picture = -1;
    };
    void UseMeshProgram(unsigned program, const MeshUniforms& u, const CameraPass& pass, const eng::Matrix4x4& viewProj,
                        const eng::Matrix4x4& lightViewProj, const eng::Vector3& eye, float focus, bool shadowed,
                        bool toTarget);
    /// Hands the shadow groups just gathered to the worker, to draw the next frame's map.
    void SendShadowJob(const eng::Matrix4x4& light);
    void DrawPass(const CameraPass& pass, const FrameDrawList& list, GlyphAtlas& atlas, int width, int height);
    RenderTarget* TargetFor(const std::string& name);
    void Sweep();

    unsigned meshProgram_ = 0, opaqueProgram_ = 0, uiProgram_ = 0, depthProgram_ = 0;
    int shakeX_ = 0, shakeY_ = 0;
    int offX_ = 0, offY_ = 0;  ///< the shake while Draw runs
    MeshUniforms meshUniforms_, opaqueUniforms_;
    int uDepthLightViewProj_ = -1;
    unsigned instanceVbo_ = 0;
    std::vector<float> instances_;  ///< kInstanceFloats per instance
    std::vector<Group> opaqueGroups_, shadowGroups_, transparentGroups_;
    std::vector<uint32_t> order_;
    std::vector<Placed> placed_;
    GpuMesh* boxMesh_ = nullptr;  ///< the built-in cube, for box shadows
    ShadowMap shadow_;
    bool shadows_ = false;
    class ShadowWorker;
    std::unique_ptr<ShadowWorker> worker_;
    ShadowMap ahead_[2];         ///< the worker's maps, drawn in turn
    int aheadNext_ = 0;          ///< the one its next job draws
    uint64_t aheadFrame_ = 0;    ///< the frame that sent its last job; 0: none yet
    eng::Matrix4x4 aheadLight_;  ///< that job's light matrix
    void* drawn_ = nullptr;      ///< a fence after the last frame's drawing (GLsync)
    std::unordered_map<std::string, std::unique_ptr<RenderTarget>> targets_;
    int meshCalls_ = 0, meshInstances_ = 0;
    int64_t meshTriangles_ = 0;
    int uMatrix_ = -1, uTex_ = -1, uMode_ = -1, uGray_ = -1;
    unsigned uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    unsigned white_ = 0, atlasTex_ = 0;
    uint64_t atlasVersion_ = 0;
    int atlasSize_ = 0;
    uint64_t frame_ = 0;
    eng::Vector3 lightDir_{0, -1, 0};
    eng::Color lightColor_ = eng::Color::white();
    std::unordered_map<const eng::Mesh*, GpuMesh> meshes_;
    std::unordered_map<const eng::Texture2D*, GpuTexture> textures_;
    std::vector<const eng::Mesh*> primitives_;
};

/// Pixels to clip space for a framebuffer of that size (origin bottom-left).
eng::Matrix4x4 PixelMatrix(int width, int height);

}  // namespace host
