/*
 * Builds sprites from image files and from atlas JSON, and resolves the names that code and
 * prefabs use for them. A name with a colon goes to an atlas and then to a sprite inside it; a
 * name without one loads the whole picture. Bad input is logged and replaced or skipped where
 * possible, so one broken entry does not cost the rest of an atlas.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/DataFile.h"

namespace eng {
namespace {

// Takes its own copy to lower-case, so ".PNG" matches. The unsigned char parameter matters because
// std::tolower is undefined for negative values.
bool IsImageExtension(std::string ext) {
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

/// "Folder/Atlas:sprite" splits at the last colon; other names give an empty sprite part.
std::pair<std::string, std::string> SplitAtlasName(std::string_view name) {
    // The last colon counts: "UI/A:B:icon" gives "UI/A:B" and "icon".
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos) return {std::string(name), {}};
    return {std::string(name.substr(0, colon)), std::string(name.substr(colon + 1))};
}

// Resources names carry no image extension, so a known one is dropped first. For atlas "UI/Main"
// and value "icons.png" this tries "UI/icons", then "icons". Another suffix, as in "icons.v2",
// stays part of the name.
std::shared_ptr<Texture2D> FindAtlasTexture(const std::string& value, const std::string& atlasName) {
    std::filesystem::path p(value);
    if (IsImageExtension(p.extension().string())) p.replace_extension();
    const std::filesystem::path folder = std::filesystem::path(atlasName).parent_path();
    for (const std::filesystem::path& candidate : {folder / p, p}) {
        const std::string name = candidate.lexically_normal().generic_string();
        // Load runs just for a candidate that has a file, so a miss in the atlas's folder moves on
        // to the plain name.
        if (!Resources::FindFile(name, typeid(Texture2D)).empty()) return Resources::Load<Texture2D>(name);
    }
    return nullptr;
}

}  // namespace

void RegisterSpriteLoaders() {
    Resources::RegisterLoader(typeid(Sprite), {".png", ".jpg", ".jpeg"},
                              [](const std::filesystem::path&, const std::string& name) -> std::shared_ptr<Asset> {
                                  // The texture is loaded under the same resources name, and the
                                  // sprite covers all of it with the default pivot, scale and no
                                  // border.
                                  auto tex = Resources::Load<Texture2D>(name);
                                  if (!tex) return nullptr;
                                  auto sprite = Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())});
                                  sprite->set_name(std::filesystem::path(name).filename().string());
                                  return sprite;
                              });
    Resources::RegisterTextLoader(typeid(SpriteAtlas), {".spriteatlas"}, &SpriteAtlas::Parse);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit, Vector4 border) {
    auto s = std::make_shared<Sprite>();
    // A sprite made here has a texture even when given null; the UV methods dereference it without
    // a check.
    s->texture_ = texture ? std::move(texture) : Texture2D::whiteTexture();
    s->rect_ = {rect.x, rect.y, std::max(rect.width, 0.0f), std::max(rect.height, 0.0f)};
    s->pivot_ = pivot;
    // A zero or negative scale falls back to 100, which keeps later divisions by it defined.
    s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
    s->border_ = {std::max(border.x, 0.0f), std::max(border.y, 0.0f), std::max(border.z, 0.0f),
                  std::max(border.w, 0.0f)};
    return s;
}

Vector4 Sprite::outerUV() const {
    const float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.xMin() / w, rect_.yMin() / h, rect_.xMax() / w, rect_.yMax() / h};
}

// Moves each edge inward by its border before dividing by the texture size. With a texture 100
// wide, a rect from x 10 to 50 and side borders of 5, u runs from 0.15 to 0.45.
Vector4 Sprite::innerUV() const {
    const float w = float(texture_->width()), h = float(texture_->height());
    return {(rect_.xMin() + border_.x) / w, (rect_.yMin() + border_.y) / h, (rect_.xMax() - border_.z) / w,
            (rect_.yMax() - border_.w) / h};
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string_view text, const std::string& name) {
    auto j = ParseDataObject(text, name);
    if (!j) return nullptr;
    DataFileContext ctx(name);
    auto atlas = std::make_shared<SpriteAtlas>();

    std::string textureName;
    if (auto it = j->find("texture"); it != j->end() && it->is_string()) textureName = it->get<std::string>();
    if (!textureName.empty()) atlas->texture_ = FindAtlasTexture(textureName, name);
    // The atlas survives a missing texture, so sprite lookups by name still succeed.
    if (!atlas->texture_) {
        Debug::LogError(
            "SpriteAtlas '" + name +
            "': " + (textureName.empty() ? std::string("names no \"texture\"") : "no texture '" + textureName + "'") +
            "; its sprites show plain white");
        atlas->texture_ = std::make_shared<Texture2D>(1, 1);
    }

    float atlasPpu = 100;
    if (auto it = j->find("pixelsPerUnit"); it != j->end()) FieldCodec<float>::Load(atlasPpu, *it, ctx);

    auto list = j->find("sprites");
    if (list == j->end() || !list->is_array()) {
        Debug::LogError("SpriteAtlas '" + name + "': \"sprites\" must be an array");
        // The atlas is returned with its texture and no sprites, not as null.
        return atlas;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        const std::string where = "SpriteAtlas '" + name + "' sprite " + std::to_string(i);
        // An entry that is not an object gets end iterators here, and the check below rejects it
        // before they are read.
        auto nameIt = e.is_object() ? e.find("name") : e.end();
        auto rectIt = e.is_object() ? e.find("rect") : e.end();
        if (!e.is_object() || nameIt == e.end() || !nameIt->is_string() ||
            nameIt->get_ref<const std::string&>().empty()) {
            Debug::LogError(where + ": needs a \"name\"; skipped");
            continue;
        }
        const std::string spriteName = nameIt->get<std::string>();
        if (rectIt == e.end() || !rectIt->is_array() || rectIt->size() != 4) {
            Debug::LogError(where + " '" + spriteName + "': \"rect\" must be [x, y, width, height]; skipped");
            continue;
        }
        // Checked after the name and rect, so a skipped entry does not claim its name and a later
        // valid one can still use it.
        if (atlas->byName_.contains(spriteName)) {
            Debug::LogWarning(where + ": '" + spriteName + "' appears twice; the first one is kept");
            continue;
        }
        Vector4 r{}, border{};
        Vector2 pivot{0.5f, 0.5f};
        // The atlas-wide scale is the default for each sprite, which its own "pixelsPerUnit" may
        // replace.
        float ppu = atlasPpu;
        LoadFloats(*rectIt, &r.x, 4, ctx);
        if (auto it = e.find("border"); it != e.end()) LoadFloats(*it, &border.x, 4, ctx);
        if (auto it = e.find("pivot"); it != e.end()) LoadFloats(*it, &pivot.x, 2, ctx);
        if (auto it = e.find("pixelsPerUnit"); it != e.end()) FieldCodec<float>::Load(ppu, *it, ctx);
        // The four numbers were loaded as x, y, width, height, so z and w hold sizes here, not a
        // far corner.
        const Rect rect{r.x, r.y, r.z, r.w};
        const auto& tex = atlas->texture_;
        if (tex->width() > 1 && (rect.xMin() < 0 || rect.yMin() < 0 || rect.xMax() > float(tex->width()) ||
                                 rect.yMax() > float(tex->height())))
            Debug::LogWarning(where + " '" + spriteName + "': rect reaches outside the " +
                              std::to_string(tex->width()) + "x" + std::to_string(tex->height()) + " texture");
        auto sprite = Sprite::Create(tex, rect, pivot, ppu, border);
        sprite->set_name(spriteName);
        // The index is the size before the push below, so these two lines must keep their order.
        atlas->byName_.emplace(spriteName, atlas->sprites_.size());
        atlas->sprites_.push_back(std::move(sprite));
    }
    return atlas;
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : sprites_[it->second];
}

std::shared_ptr<Sprite> LoadSprite(std::string_view name) {
    if (name.find(':') == std::string_view::npos) return Resources::Load<Sprite>(name);
    auto [asset, sprite] = SplitAtlasName(name);
    auto atlas = Resources::Load<SpriteAtlas>(asset);
    if (!atlas) return nullptr;
    auto s = atlas->GetSprite(sprite);
    if (!s) Debug::LogError("SpriteAtlas '" + asset + "' has no sprite named '" + sprite + "'");
    return s;
}

// Null or an empty string clears the field. A value of another type reports an error and leaves
// the field as it was.
void FieldCodec<std::shared_ptr<Sprite>>::Load(std::shared_ptr<Sprite>& s, const Json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        s.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a sprite name (\"Folder/Picture\" or \"Folder/Atlas:sprite\"), got " + j.dump());
        return;
    }
    const std::string& name = j.get_ref<const std::string&>();
    if (name.find(':') == std::string::npos) {
        // The cast gives null when the asset did not load or is not a sprite, so the old value
        // does not survive a failed name.
        s = std::dynamic_pointer_cast<Sprite>(ctx.LoadAsset(name, typeid(Sprite)));
        return;
    }
    auto [asset, sprite] = SplitAtlasName(name);
    auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(ctx.LoadAsset(asset, typeid(SpriteAtlas)));
    s = atlas ? atlas->GetSprite(sprite) : nullptr;
    // Reported just when the atlas itself was found; a null atlas leaves the field null with no
    // message from here.
    if (atlas && !s) ctx.Error("sprite atlas '" + asset + "' has no sprite named '" + sprite + "'");
}

}  // namespace eng
