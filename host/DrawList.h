#pragma once
// What one frame draws, gathered from the live scenes without touching OpenGL: camera passes with
// their meshes, world text labels and camera canvases, then the overlay canvases on top. The
// interface is flattened to screen pixels (origin bottom-left) in the order the event system hits
// it, reversed: tier, camera depth, sorting order, canvas, hierarchy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/render/Camera.h"

namespace eng {
class Mesh;
class ParticleSystem;
class Player;
class Texture2D;
}  // namespace eng

namespace host {

class GlyphAtlas;

struct MeshDraw {
    std::shared_ptr<const eng::Mesh> mesh;
    eng::Matrix4x4 model;
    eng::Color color = eng::Color::white();
    bool unlit = false;  ///< sprites: no light
    bool casts = true;   ///< throws a shadow
    bool soft = false;   ///< a round, soft-edged quad (particles)
    int picture = -1;    ///< a quad showing this render target (index in FrameDrawList::targets)
    float ring = -1;     ///< a progress ring (a sprite whose material has "_Angle"): its filled share
    float distance = 0;  ///< along the camera's view, for back-to-front order
};

struct UiVertex {
    float x = 0, y = 0, z = 0;
    float u = 0, v = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A run of triangles with one texture and clip rectangle.
struct UiCommand {
    std::shared_ptr<eng::Texture2D> texture;  ///< null: plain white (or the atlas, with glyphs)
    bool glyphs = false;                      ///< coverage from the glyph atlas
    bool gray = false;                        ///< the gray interface material
    bool clip = false;
    eng::Rect clipRect;  ///< pixels, origin bottom-left
    uint32_t firstIndex = 0, indexCount = 0;
};

/// Triangles drawn with one matrix: screen pixels for canvases, view-projection for world labels.
struct UiLayer {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiCommand> commands;
    bool empty() const { return indices.empty(); }
    void Clear();
    /// Starts or extends the current command with these settings.
    UiCommand& Command(const std::shared_ptr<eng::Texture2D>& texture, bool glyphs, bool gray, bool clip,
                       const eng::Rect& clipRect);
};

struct CameraPass {
    int target = -1;     ///< draws into this render target (index in FrameDrawList::targets); -1: the window
    eng::Rect viewport;  ///< pixels, origin bottom-left (of the target when there is one)
    eng::CameraClearFlags clear = eng::CameraClearFlags::SolidColor;
    eng::Color background;
    eng::Matrix4x4 view, projection;
    std::vector<MeshDraw> opaque, transparent;
    UiLayer labels;    ///< world text, depth-tested
    UiLayer canvases;  ///< canvases drawn through this camera, on top of its 3D
};

/// A drawn interface graphic, for scripted clicks, tests and the --dump-ui file.
struct UiRecord {
    std::string path;  ///< object names from the scene root, joined by '/'
    std::string kind;  ///< the graphic's type name
    std::string text;  ///< a label's text
    eng::Rect rect;    ///< window pixels: left, top (from the top edge), width, height
    float alpha = 1;
};

/// The side of a square render target, in pixels.
inline constexpr int kTargetSize = 512;

struct FrameDrawList {
    int width = 0, height = 0;
    eng::Vector3 lightDirection{0, -1, 0};  ///< the way the light travels
    eng::Color lightColor = eng::Color::white();
    float lightIntensity = 1;
    std::vector<CameraPass> passes;    ///< passes into render targets first
    std::vector<std::string> targets;  ///< render targets by name
    UiLayer overlay;
    std::vector<UiRecord> records;
    void Clear();
    /// The first record whose path ends with `suffix` (at a '/' boundary); null when none.
    const UiRecord* FindRecord(std::string_view suffix) const;
};

class FrameCollector {
public:
    explicit FrameCollector(GlyphAtlas& atlas) : atlas_(atlas) {}
    /// Fills `out` from the player's scenes at the current screen size; records only when asked.
    void Collect(eng::Player& player, FrameDrawList& out, bool withRecords);

private:
    void CollectOnce(eng::Player& player, FrameDrawList& out, bool withRecords);
    GlyphAtlas& atlas_;
};

/// Writes the records, the window size and each camera pass's mesh count and background as JSON;
/// false when the file cannot be written.
bool WriteUiRecords(const FrameDrawList& list, const std::string& file);

}  // namespace host
