#pragma once
// Sprites: named rectangles of a texture. An image file in the resources loads as a sprite over the
// whole picture; a sprite atlas is a ".spriteatlas" JSON file beside its texture:
//   {"texture": "Setting#40001.png", "pixelsPerUnit": 100,
//    "sprites": [{"name": "icon", "rect": [x, y, w, h], "border": [l, b, r, t], "pivot": [0.5, 0.5]}]}
// "texture" is a file beside the atlas or a resources name; rectangles count pixels from the
// bottom-left. A sprite field in a prefab names "Folder/Picture" or "Folder/Atlas:sprite".
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Asset.h"
#include "engine/Math.h"
#include "engine/Reflection.h"
#include "engine/ui/Texture2D.h"

namespace eng {

class Sprite : public Asset {
public:
    /// `rect` in pixels of the texture, `pivot` normalised (0..1 over the rect), `border` in pixels
    /// as (left, bottom, right, top). A null texture becomes the shared white one.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f, Vector4 border = {});

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    const Rect& rect() const { return rect_; }
    const Rect& textureRect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    Vector4 border() const { return border_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The rect as texture coordinates: (xMin, yMin, xMax, yMax).
    Vector4 outerUV() const;
    /// The part inside the border, as texture coordinates.
    Vector4 innerUV() const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    Vector4 border_;
    float pixelsPerUnit_ = 100;
};

class SpriteAtlas : public Asset {
public:
    /// `name` is the atlas's resources name, whose folder is searched first for the texture. Null
    /// (after an error) when the text is not an atlas object. Bad sprite entries are logged and
    /// skipped; a missing texture gives every sprite the white 1x1 texture.
    static std::shared_ptr<SpriteAtlas> Parse(std::string_view text, const std::string& name);

    int spriteCount() const { return int(sprites_.size()); }
    /// The atlas's own sprite of that name (shared, not copied); null when there is none.
    std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
    const std::vector<std::shared_ptr<Sprite>>& GetSprites() const { return sprites_; }
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

private:
    std::shared_ptr<Texture2D> texture_;
    std::vector<std::shared_ptr<Sprite>> sprites_;
    std::unordered_map<std::string, size_t> byName_;
};

/// A sprite by resources name, "Folder/Picture" or "Folder/Atlas:sprite"; null (with an error) when missing.
std::shared_ptr<Sprite> LoadSprite(std::string_view name);

template <>
struct FieldCodec<std::shared_ptr<Sprite>> {
    static void Load(std::shared_ptr<Sprite>& s, const Json& j, LoadContext& ctx);
    static void Copy(const std::shared_ptr<Sprite>& src, std::shared_ptr<Sprite>& dst, const CloneContext&) {
        dst = src;
    }
};

}  // namespace eng
