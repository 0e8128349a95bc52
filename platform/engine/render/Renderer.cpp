/*
 * Keeps the list of visible renderers, loads materials from JSON, and gives renderers and mesh
 * filters private copies of shared assets on demand. Enabling a renderer adds it to the player's
 * RendererList and disabling removes it; allVisible hands out that same list. Materials and meshes
 * start out shared, and materials() or mesh() swaps the copy into the place of the shared one, so
 * later reads through either accessor see the copy.
 */
#include "engine/EngineTypes.h"
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/AtomicFile.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/render/DataFile.h"

namespace eng {

// Each listed renderer stores its own index in listed_, so Remove finds it without a search. The
// index must match the position in the vector at all times.
struct RendererList : PlayerService {
    std::vector<Renderer*> renderers;
    void Add(Renderer* r) {
        r->listed_ = renderers.size();
        renderers.push_back(r);
    }
    void Remove(Renderer* r) {
        const size_t at = r->listed_;
        // Covers a renderer that is not in this list, including one whose listed_ is still
        // SIZE_MAX.
        if (at >= renderers.size() || renderers[at] != r) return;
        // Keeps the order: the drawing order of equal things follows it.
        renderers.erase(renderers.begin() + std::ptrdiff_t(at));
        // Everything behind the gap moved down by one: removing B from A, B, C changes C's index
        // from 2 to 1.
        for (size_t i = at; i < renderers.size(); ++i) renderers[i]->listed_ = i;
        r->listed_ = SIZE_MAX;
    }
};

void Renderer::OnEnable() { Player::Get().Service<RendererList>().Add(this); }

void Renderer::OnDisable() {
    Player* p = Player::Current();
    // Looks the list up without requiring a player or a list, so a renderer can be disabled when
    // either is gone.
    if (auto* list = p ? p->FindService<RendererList>() : nullptr) list->Remove(this);
}

// Returns the live vector, not a snapshot: enabling or disabling a renderer while looping over it
// invalidates the iterators.
const std::vector<Renderer*>& Renderer::allVisible() {
    static const std::vector<Renderer*> none;
    Player* p = Player::Current();
    auto* list = p ? p->FindService<RendererList>() : nullptr;
    return list ? list->renderers : none;
}

// ---- materials ----

void LoadMaterialProperties(Material& m, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a material object, got " + j.dump());
        return;
    }
    if (auto it = j.find("name"); it != j.end()) {
        std::string name;
        FieldCodec<std::string>::Load(name, *it, ctx);
        m.set_name(name);
    }
    if (auto it = j.find("color"); it != j.end()) {
        // Loading starts from the material's present value, so whatever the codec leaves alone is
        // written back unchanged. The tables below do the same for each property.
        Color c = m.color();
        FieldCodec<Color>::Load(c, *it, ctx);
        m.set_color(c);
    }
    auto table = [&](const char* key, auto apply) {
        auto it = j.find(key);
        if (it == j.end()) return;
        // A malformed table is reported and skipped; the other tables still load.
        if (!it->is_object()) {
            ctx.Error(std::string("\"") + key + "\" must be an object of property names");
            return;
        }
        for (auto& [prop, value] : it->items()) apply(prop, value);
    };
    table("colors", [&](const std::string& p, const Json& v) {
        Color c = m.GetColor(p);
        FieldCodec<Color>::Load(c, v, ctx);
        m.SetColor(p, c);
    });
    table("floats", [&](const std::string& p, const Json& v) {
        float f = m.GetFloat(p);
        FieldCodec<float>::Load(f, v, ctx);
        m.SetFloat(p, f);
    });
    table("textureOffsets", [&](const std::string& p, const Json& v) {
        Vector2 o = m.GetTextureOffset(p);
        FieldCodec<Vector2>::Load(o, v, ctx);
        m.SetTextureOffset(p, o);
    });
    table("textureScales", [&](const std::string& p, const Json& v) {
        Vector2 s = m.GetTextureScale(p);
        FieldCodec<Vector2>::Load(s, v, ctx);
        m.SetTextureScale(p, s);
    });
}

std::shared_ptr<MaterialAsset> MaterialAsset::Parse(std::string_view text, const std::string& source) {
    auto j = ParseDataObject(text, source);
    if (!j) return nullptr;
    DataFileContext ctx(source);
    // The file name serves as the default and is set before the properties load, so a "name" in
    // the file replaces it.
    auto m = std::make_shared<Material>(std::filesystem::path(source).filename().string());
    LoadMaterialProperties(*m, *j, ctx);
    return std::make_shared<MaterialAsset>(std::move(m));
}

// Null or an empty string clears the field, a string takes the material of the named asset, and an
// object builds a new material for this field. A name that does not load as a MaterialAsset gives
// null, while a value of any other type is an error and keeps the old material.
void FieldCodec<std::shared_ptr<Material>>::Load(std::shared_ptr<Material>& m, const Json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        m.reset();
    } else if (j.is_string()) {
        auto a = std::dynamic_pointer_cast<MaterialAsset>(ctx.LoadAsset(j.get<std::string>(), typeid(MaterialAsset)));
        m = a ? a->material : nullptr;
    } else if (j.is_object()) {
        m = std::make_shared<Material>();
        LoadMaterialProperties(*m, j, ctx);
    } else {
        ctx.Error("expected a material name or object, got " + j.dump());
    }
}

void RegisterRendererTypes() {
    RegisterType<Renderer>();
    RegisterType<MeshFilter>();
    RegisterType<MeshRenderer>();
    RegisterType<SkinnedMeshRenderer>();
    RegisterType<SpriteRenderer>();
    RegisterType<TextLabel3D>();
    RegisterType<ParticleSystemRenderer>();
    Resources::RegisterTextLoader(typeid(MaterialAsset), {".mat"}, &MaterialAsset::Parse);
}

// ---- renderer ----

void Renderer::Reflect(Reflector<Renderer>& r) {
    // Both keys fill the same list; nothing is copied until materials() is called.
    r.Field("sharedMaterials", &Renderer::materials_).Field("materials", &Renderer::materials_);
    r.Field("sortingOrder", &Renderer::sortingOrder).Field("sortingLayerName", &Renderer::sortingLayerName);
}

// Replaces only the first slot; materials in later slots stay.
void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty())
        materials_.push_back(std::move(m));
    else
        materials_[0] = std::move(m);
}

// Copies in place every non-null material that is not yet one of this renderer's own copies. With
// A and B assigned, the first call puts copies of both in the list; if slot 0 is then set to C,
// the next call copies C and keeps B's copy. A material assigned to two slots gets a separate copy
// for each.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
    // Ownership, not addresses: a weak handle keeps a dropped copy's identity from being reused.
    auto same = [](const std::weak_ptr<Material>& w, const std::shared_ptr<Material>& m) {
        return !w.owner_before(m) && !m.owner_before(w);
    };
    // Forgets copies that are no longer assigned, so one that is assigned again later counts as
    // shared and is copied anew.
    std::erase_if(instances_, [&](const std::weak_ptr<Material>& w) {
        return w.expired() || std::none_of(materials_.begin(), materials_.end(), [&](auto& m) { return same(w, m); });
    });
    for (auto& m : materials_) {
        if (!m || std::any_of(instances_.begin(), instances_.end(), [&](auto& w) { return same(w, m); })) continue;
        auto copy = std::make_shared<Material>(*m);
        copy->set_name(m->name() + " (Instance)");
        m = std::move(copy);
        instances_.push_back(m);
    }
    return materials_;
}

std::shared_ptr<Material> Renderer::material() {
    auto& list = materials();
    return list.empty() ? nullptr : list[0];
}

Bounds Renderer::bounds() const {
    const Bounds local = localBounds();
    const Matrix4x4& m = transform()->localToWorldMatrix();
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    // The world half extents of a transformed box: the absolute matrix applied to the local ones.
    Vector3 e;
    // The matrix is indexed column first. A quarter turn about z takes half extents (1, 2, 0) to
    // (2, 1, 0); without the absolute values, negative entries could shrink the box or turn it
    // inside out.
    for (int row = 0; row < 3; ++row)
        e[row] = std::fabs(m.m[0][row]) * local.extents.x + std::fabs(m.m[1][row]) * local.extents.y +
                 std::fabs(m.m[2][row]) * local.extents.z;
    return {c, e};
}

// ---- meshes ----

void MeshFilter::Reflect(Reflector<MeshFilter>& r) {
    r.Property<std::shared_ptr<const Mesh>>("mesh", &MeshFilter::sharedMesh, &MeshFilter::set_sharedMesh);
}

void MeshFilter::set_sharedMesh(std::shared_ptr<const Mesh> m) {
    shared_ = std::move(m);
    // Dropping the old copy makes the next mesh() call copy the new mesh.
    own_.reset();
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!own_ && shared_) {
        own_ = std::make_shared<Mesh>(*shared_);
        own_->set_name(shared_->name() + " Instance");
        // Pointing shared_ at the copy lets MeshRenderer, which reads sharedMesh(), see edits made
        // through mesh().
        shared_ = own_;
    }
    return own_;
}

// Takes the mesh as this filter's own without copying it; null clears both pointers.
void MeshFilter::set_mesh(std::shared_ptr<Mesh> m) {
    own_ = std::move(m);
    shared_ = own_;
}

Bounds MeshRenderer::localBounds() const {
    auto* f = GetComponent<MeshFilter>();
    return f && f->sharedMesh() ? f->sharedMesh()->bounds() : Bounds{};
}

// ---- sprites and labels ----

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& r) {
    r.Field("sprite", &SpriteRenderer::sprite).Field("color", &SpriteRenderer::color);
    r.Field("flipX", &SpriteRenderer::flipX)
        .Field("flipY", &SpriteRenderer::flipY)
        .Field("size", &SpriteRenderer::size);
}

void TextLabel3D::Reflect(Reflector<TextLabel3D>& r) {
    r.Field("text", &TextLabel3D::text).Field("color", &TextLabel3D::color).Field("fontSize", &TextLabel3D::fontSize);
    r.Field("characterSize", &TextLabel3D::characterSize).Field("anchor", &TextLabel3D::anchor);
}

}  // namespace eng
