#pragma once
// What a host draws for an object: a renderer with its materials and sorting order, plus the shape
// (a mesh, a sprite by name, a world-space text label). Nothing is drawn here.
//
// Materials in a prefab are a resources name of a ".mat" file or inline:
//   {"name": "skin", "color": [1, 1, 1, 0.5], "floats": {"_Angle": 0},
//    "colors": {"_EmissionColor": "#FF8800"}, "textureOffsets": {"_MainTex": [0, 0]}, "textureScales": {...}}
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/TextAnchor.h"

namespace eng {

/// A ".mat" file in the resources; every renderer naming it shares the one material.
class MaterialAsset : public Asset {
public:
    explicit MaterialAsset(std::shared_ptr<Material> m) : material(std::move(m)) {}
    std::shared_ptr<Material> material;
    static std::shared_ptr<MaterialAsset> Parse(std::string_view text, const std::string& source);
};

template <>
struct FieldCodec<std::shared_ptr<Material>> {
    static void Load(std::shared_ptr<Material>& m, const Json& j, LoadContext& ctx);
    static void Copy(const std::shared_ptr<Material>& s, std::shared_ptr<Material>& d, const CloneContext&) { d = s; }
};
/// Reads a material's properties from an inline object (see above) into `m`.
void LoadMaterialProperties(Material& m, const Json& j, LoadContext& ctx);

class Renderer : public Component {
    ENG_TYPE(Renderer, Component)
public:
    static void Reflect(Reflector<Renderer>& r);
    bool ReceivesUpdates() const override { return false; }

    /// The materials as assigned, possibly shared with other renderers.
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void set_sharedMaterials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void set_sharedMaterial(std::shared_ptr<Material> m);

    /// This renderer's own materials: the first access replaces every shared material with a copy
    /// that belongs to this renderer alone (named "<name> (Instance)"); later accesses return those.
    const std::vector<std::shared_ptr<Material>>& materials();
    void set_materials(std::vector<std::shared_ptr<Material>> m) { materials_ = std::move(m); }
    std::shared_ptr<Material> material();  ///< the first of materials(); null when there is none
    void set_material(std::shared_ptr<Material> m) { set_sharedMaterial(std::move(m)); }

    /// Whether the host should draw it: enabled on an active object.
    bool isVisible() const { return isActiveAndEnabled(); }
    /// The visible renderers of the running player, in the order they became visible; hosts draw
    /// from this list rather than walking every object.
    static const std::vector<Renderer*>& allVisible();
    void OnEnable() override;
    void OnDisable() override;

    /// The shape's box in local space; a point at the origin for shapes without size.
    virtual Bounds localBounds() const { return {}; }
    /// localBounds() through the transform, as an axis-aligned world box.
    Bounds bounds() const;

    int sortingOrder = 0;
    std::string sortingLayerName = "Default";

private:
    std::vector<std::shared_ptr<Material>> materials_;
    std::vector<std::weak_ptr<Material>> instances_;  ///< the copies this renderer made
    size_t listed_ = SIZE_MAX;                        ///< the place in allVisible()
    friend struct RendererList;
};

class MeshFilter : public Component {
    ENG_TYPE(MeshFilter, Component)
public:
    static void Reflect(Reflector<MeshFilter>& r);
    bool ReceivesUpdates() const override { return false; }

    const std::shared_ptr<const Mesh>& sharedMesh() const { return shared_; }
    void set_sharedMesh(std::shared_ptr<const Mesh> m);
    /// A copy of the shared mesh that this filter alone owns, made on first access.
    std::shared_ptr<Mesh> mesh();
    void set_mesh(std::shared_ptr<Mesh> m);

private:
    std::shared_ptr<const Mesh> shared_;
    std::shared_ptr<Mesh> own_;  ///< when set, shared_ is the same mesh
};

/// Draws the MeshFilter's mesh on the same object.
class MeshRenderer : public Renderer {
    ENG_TYPE(MeshRenderer, Renderer)
public:
    Bounds localBounds() const override;
};

class SkinnedMeshRenderer : public Renderer {
    ENG_TYPE(SkinnedMeshRenderer, Renderer)
public:
    static void Reflect(Reflector<SkinnedMeshRenderer>& r) { r.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh); }
    Bounds localBounds() const override { return sharedMesh ? sharedMesh->bounds() : Bounds{}; }
    std::shared_ptr<const Mesh> sharedMesh;
};

/// A sprite by name (no texture is loaded); `size` is its extent in local units.
class SpriteRenderer : public Renderer {
    ENG_TYPE(SpriteRenderer, Renderer)
public:
    static void Reflect(Reflector<SpriteRenderer>& r);
    Bounds localBounds() const override { return {{}, {size.x * 0.5f, size.y * 0.5f, 0}}; }

    std::string sprite;
    Color color = Color::white();
    bool flipX = false, flipY = false;
    Vector2 size{1, 1};
};

/// Text standing in the world (labels over buildings); drawn facing wherever its transform faces.
class TextLabel3D : public Renderer {
    ENG_TYPE(TextLabel3D, Renderer)
public:
    static void Reflect(Reflector<TextLabel3D>& r);

    std::string text;
    Color color = Color::white();
    int fontSize = 0;  ///< 0: the font's own size
    float characterSize = 1;
    TextAnchor anchor = TextAnchor::MiddleCenter;

    /// Glyphs are laid out from a face of this many pixels, scaled so that one em is `em()` local units.
    static constexpr int kLayoutPixels = 48;
    float em() const { return float(fontSize > 0 ? fontSize : 10) * characterSize * 0.1f; }
};

/// The drawing side of a ParticleSystem on the same object.
class ParticleSystemRenderer : public Renderer {
    ENG_TYPE(ParticleSystemRenderer, Renderer)
};

}  // namespace eng
