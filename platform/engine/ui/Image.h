#pragma once
// Images: a sprite over the rectangle (stretched, nine-sliced, tiled or partly filled) and a raw
// texture with a chosen part of it.
#include <array>
#include <memory>

#include "engine/render/NamedEnum.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Sprite.h"

namespace eng {

enum class ImageType { Simple, Sliced, Tiled, Filled };
inline constexpr std::array<const char*, 4> kImageTypeNames{"Simple", "Sliced", "Tiled", "Filled"};
template <>
struct FieldCodec<ImageType> : NamedEnumCodec<ImageType, kImageTypeNames> {};

enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
inline constexpr std::array<const char*, 5> kFillMethodNames{"Horizontal", "Vertical", "Radial90", "Radial180",
                                                             "Radial360"};
template <>
struct FieldCodec<FillMethod> : NamedEnumCodec<FillMethod, kFillMethodNames> {};

/// Where a fill starts, by fill method (the value of Image::fillOrigin).
enum class OriginHorizontal { Left, Right };
enum class OriginVertical { Bottom, Top };
enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
enum class Origin180 { Bottom, Left, Top, Right };
enum class Origin360 { Bottom, Right, Top, Left };

class Image : public Graphic, public ICanvasRaycastFilter, public ILayoutElement {
    ENG_TYPE(Image, Graphic)
public:
    static void Reflect(Reflector<Image>& r);

    using Type = ImageType;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void set_sprite(std::shared_ptr<Sprite> s);
    /// Shown instead of sprite() while set.
    const std::shared_ptr<Sprite>& overrideSprite() const { return overrideSprite_ ? overrideSprite_ : sprite_; }
    void set_overrideSprite(std::shared_ptr<Sprite> s);

    ImageType type() const { return type_; }
    void set_type(ImageType t);
    FillMethod fillMethod() const { return fillMethod_; }
    void set_fillMethod(FillMethod m);
    int fillOrigin() const { return fillOrigin_; }
    void set_fillOrigin(int origin);
    float fillAmount() const { return fillAmount_; }
    void set_fillAmount(float amount);  ///< clamped to 0..1
    bool fillClockwise() const { return fillClockwise_; }
    void set_fillClockwise(bool v);
    bool fillCenter() const { return fillCenter_; }
    void set_fillCenter(bool v);
    bool preserveAspect() const { return preserveAspect_; }
    void set_preserveAspect(bool v);
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void set_pixelsPerUnitMultiplier(float v);
    /// Pointer hits need at least this alpha in the sprite's pixel under them (0: every point hits).
    float alphaHitTestMinimumThreshold() const { return alphaThreshold_; }
    void set_alphaHitTestMinimumThreshold(float v) { alphaThreshold_ = v; }

    bool hasBorder() const;
    /// Sprite pixels per canvas unit (the sprite's pixels per unit over the reference 100).
    float pixelsPerUnit() const;
    /// Sizes the rectangle to the sprite's pixels (anchors drawn together).
    void SetNativeSize();

    std::shared_ptr<Texture2D> mainTexture() const override;

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }

    bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    Rect DrawingRect() const;

    std::shared_ptr<Sprite> sprite_;
    std::shared_ptr<Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    float pixelsPerUnitMultiplier_ = 1;
    float alphaThreshold_ = 0;
};

/// A texture shown whole or in part (uvRect, in texture coordinates).
class RawImage : public Graphic {
    ENG_TYPE(RawImage, Graphic)
public:
    static void Reflect(Reflector<RawImage>& r);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    void set_texture(std::shared_ptr<Texture2D> t);
    Rect uvRect() const { return {uvRect_.x, uvRect_.y, uvRect_.z, uvRect_.w}; }
    void set_uvRect(Rect r);
    /// Sizes the rectangle to the shown part of the texture, in pixels.
    void SetNativeSize();

    std::shared_ptr<Texture2D> mainTexture() const override { return texture_; }

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

private:
    std::shared_ptr<Texture2D> texture_;
    Vector4 uvRect_{0, 0, 1, 1};  ///< x, y, width, height
};

}  // namespace eng
