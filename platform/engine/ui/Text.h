#pragma once
// A UI label. Its mesh has one quad per character of the displayed text (rich-text tags removed),
// in order, so vertices 4i..4i+3 belong to character i: top-left, top-right, bottom-right,
// bottom-left. Spaces and line breaks get empty quads at the pen, which keeps that numbering.
// Each of a character's vertices carries uv1.x = its index in glyphs() plus one, so a host can find
// the glyph of a vertex after mesh effects have copied or reordered them.
// Rich text: <b>, <i>, <color=#RRGGBB(AA)|name>, <size=N>, <material=N> and their closing tags; a tag
// that does not parse, or closes nothing, is shown as written.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/NamedEnum.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"

namespace eng {

/// UTF-8 to code points; each invalid byte or sequence becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

enum class HorizontalWrapMode { Wrap, Overflow };
inline constexpr std::array<const char*, 2> kHorizontalWrapModeNames{"Wrap", "Overflow"};
template <>
struct FieldCodec<HorizontalWrapMode> : NamedEnumCodec<HorizontalWrapMode, kHorizontalWrapModeNames> {};

enum class VerticalWrapMode { Truncate, Overflow };
inline constexpr std::array<const char*, 2> kVerticalWrapModeNames{"Truncate", "Overflow"};
template <>
struct FieldCodec<VerticalWrapMode> : NamedEnumCodec<VerticalWrapMode, kVerticalWrapModeNames> {};

/// One character as the last mesh build placed it, for the host that draws the glyphs.
struct TextGlyph {
    char32_t character = 0;
    Vector2 pen;  ///< where the glyph's origin sits on its baseline, local units
    int size = 0;
    FontStyle style = FontStyle::Normal;
    Color32 color;
    bool slanted = false;  ///< italic made by slanting a regular face
    bool visible = false;  ///< has ink (not a space, line break or control character)
    int line = 0;
    const std::filesystem::path* face =
        nullptr;  ///< font file of the glyph (null when none); lives as long as the player
};

class Text : public Graphic, public ILayoutElement {
    ENG_TYPE(Text, Graphic)
public:
    static void Reflect(Reflector<Text>& r);

    /// Virtual so a localised text can look its string up when read; layout reads through it too.
    virtual const std::string& text() const { return text_; }
    virtual void set_text(std::string value);
    const std::shared_ptr<Font>& font() const { return font_; }
    void set_font(std::shared_ptr<Font> f);
    /// Pixels per em; 0 takes the font's own size.
    int fontSize() const { return fontSize_; }
    void set_fontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void set_fontStyle(FontStyle s);
    TextAnchor alignment() const { return alignment_; }
    void set_alignment(TextAnchor a);
    bool alignByGeometry() const { return alignByGeometry_; }
    void set_alignByGeometry(bool v) { alignByGeometry_ = v; }
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void set_horizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void set_verticalOverflow(VerticalWrapMode m);
    float lineSpacing() const { return lineSpacing_; }
    void set_lineSpacing(float s);
    bool supportRichText() const { return supportRichText_; }
    void set_supportRichText(bool v);
    bool resizeTextForBestFit() const { return bestFit_; }
    void set_resizeTextForBestFit(bool v);
    int resizeTextMinSize() const { return bestFitMin_; }
    void set_resizeTextMinSize(int v);
    int resizeTextMaxSize() const { return bestFitMax_; }
    void set_resizeTextMaxSize(int v);

    /// Width of the widest line without wrapping, from the glyphs' advances.
    float preferredWidth() const override;
    /// Height of the lines when wrapped to the current rectangle's width (if wrapping).
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }
    float flexibleWidth() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    /// Height of the lines when wrapped at `width`.
    float GetPreferredHeight(float width) const;

    /// The characters placed by the last mesh build (GetModifiedMesh builds when needed).
    const std::vector<TextGlyph>& glyphs() const { return glyphs_; }
    int lineCount() const { return lineCount_; }
    /// The size the last build used: fontSize(), or the best-fit size.
    int fontSizeUsed() const { return sizeUsed_; }
    /// Pixels per local unit the host rasterises glyphs at.
    float pixelsPerUnit() const { return 1.0f; }

    void SetVerticesDirty() override;
    void SetLayoutDirty() override;

protected:
    void OnPopulateMesh(VertexHelper& vh) override;

    std::string text_;
    std::shared_ptr<Font> font_ = Font::Default();
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool alignByGeometry_ = false;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1.0f;
    bool supportRichText_ = true;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;

private:
    void Changed();
    int EffectiveSize() const;

    std::vector<TextGlyph> glyphs_;
    int lineCount_ = 0;
    int sizeUsed_ = 0;
    mutable bool preferredWidthValid_ = false;
    mutable float preferredWidth_ = 0;
    mutable float preferredHeightFor_ = -1;
    mutable float preferredHeight_ = 0;
};

}  // namespace eng
