#pragma once
// Fonts and their glyph metrics. A Font names a family of system fonts ("DejaVu Sans") or a font file
// from the resources (".ttf", ".otf", or a ".font" JSON file {"family": "DejaVu Sans", "size": 24});
// the per-player FontLibrary opens the files with FreeType and measures glyphs. A character the
// font lacks comes from the first fallback font that has it (Latin and Cyrillic, then CJK, then Thai).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Asset.h"
#include "engine/Math.h"
#include "engine/Player.h"
#include "engine/render/NamedEnum.h"

namespace eng {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
inline constexpr std::array<const char*, 4> kFontStyleNames{"Normal", "Bold", "Italic", "BoldAndItalic"};
template <>
struct FieldCodec<FontStyle> : NamedEnumCodec<FontStyle, kFontStyleNames> {};

inline bool IsBold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
inline bool IsItalic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }

class Font;
/// A font field: a font resource ("Fonts/MainFont"), or else an installed family ("DejaVu Sans").
template <>
struct FieldCodec<std::shared_ptr<Font>> {
    static void Load(std::shared_ptr<Font>& f, const Json& j, LoadContext& ctx);
    static void Copy(const std::shared_ptr<Font>& s, std::shared_ptr<Font>& d, const CloneContext&) { d = s; }
};

/// One glyph's measures at a size, in pixels: the box relative to the pen on the baseline (y up).
struct CharacterInfo {
    char32_t index = 0;
    int size = 0;
    FontStyle style = FontStyle::Normal;
    float advance = 0;
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    /// The glyph's corners in the host's glyph texture; the unit square here.
    Vector2 uvBottomLeft{0, 0}, uvBottomRight{1, 0}, uvTopRight{1, 1}, uvTopLeft{0, 1};
    float glyphWidth() const { return maxX - minX; }
    float glyphHeight() const { return maxY - minY; }
};

class Font : public Asset {
public:
    /// A font of a system family (see FontLibrary::FindFamily) or, when `file` is given, of that file.
    explicit Font(std::string family = "DejaVu Sans", std::filesystem::path file = {}, int fontSize = 16);

    /// The shared default font of every new text.
    static std::shared_ptr<Font> Default();
    static std::shared_ptr<Font> CreateDynamicFontFromOSFont(std::string_view familyName, int size);
    /// One shared font per installed family name, made on first use.
    static std::shared_ptr<Font> ForFamily(std::string_view familyName);

    const std::string& family() const { return family_; }
    const std::filesystem::path& file() const { return file_; }
    /// The size used when a request passes 0.
    int fontSize() const { return fontSize_; }
    bool dynamic() const { return true; }

    /// Whether this font itself (not a fallback) has the character.
    bool HasCharacter(char32_t ch) const;
    /// The character's measures at `size` (0: fontSize()) from this font or a fallback; false when no
    /// font has it (the measures are then the missing-glyph box).
    bool GetCharacterInfo(char32_t ch, CharacterInfo& info, int size = 0, FontStyle style = FontStyle::Normal) const;
    /// Measures are made on demand, so this only warms the cache.
    void RequestCharactersInTexture(std::string_view utf8, int size = 0, FontStyle style = FontStyle::Normal) const;

    float lineHeight(int size = 0) const;
    float ascent(int size = 0) const;   ///< above the baseline
    float descent(int size = 0) const;  ///< below the baseline, negative

private:
    std::string family_;
    std::filesystem::path file_;
    int fontSize_ = 16;
};

/// A character's glyph as the library found it.
struct GlyphMetrics {
    bool found = false;            ///< false: no font had it; the measures are the missing-glyph box
    bool syntheticItalic = false;  ///< no italic face: the host (and the text mesh) slant it
    float advance = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
    const std::filesystem::path* face = nullptr;  ///< the file it came from; null when none opened
};

class FontLibrary : public PlayerService {
public:
    FontLibrary();
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// The current player's library; null without a player.
    static FontLibrary* Current();

    /// A family's regular font file among the installed system fonts; empty when there is none.
    std::filesystem::path FindFamily(std::string_view family) const;
    /// The files tried, in order, for characters a font lacks.
    const std::vector<std::filesystem::path>& fallbackFiles() const { return fallbacks_; }
    /// Opens a font file (once); false, with an error, when FreeType cannot read it.
    bool CanOpen(const std::filesystem::path& file);

    GlyphMetrics Glyph(const Font& font, char32_t ch, int size, FontStyle style);
    bool HasOwnGlyph(const Font& font, char32_t ch);
    /// Vertical measures of the font's own regular face at `size`.
    float LineHeight(const Font& font, int size);
    float Ascent(const Font& font, int size);
    float Descent(const Font& font, int size);

    size_t cachedGlyphCount() const { return glyphs_.size(); }

private:
    struct Face;
    struct FaceSet;
    Face* Open(const std::filesystem::path& file);
    FaceSet& SetFor(const Font& font);
    Face* StyleFace(Face* regular, FontStyle style, bool& syntheticItalic, bool& syntheticBold);
    void Measure(Face* face, unsigned glyphIndex, int size, bool bold, GlyphMetrics& out);

    void* library_ = nullptr;                                       // FT_Library, kept out of this header
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;  ///< by file; null entries failed to open
    std::unordered_map<std::string, std::unique_ptr<FaceSet>> sets_;
    std::unordered_map<uint64_t, GlyphMetrics> glyphs_;
    std::vector<std::filesystem::path> fallbacks_;
    bool reportedNoFonts_ = false;
};

/// Reads a font resource: a face file itself, or a ".font" JSON file naming a family, a size and maybe a
/// face file beside it. Null, with an error logged, when it cannot be used.
std::shared_ptr<Font> LoadFontAsset(const std::filesystem::path& path, const std::string& name, FontLibrary& lib);

}  // namespace eng
