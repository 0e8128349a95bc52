#pragma once
// Glyph pictures for the host's text: FreeType renders each (face, character, pixel size, boldness)
// once into a one-channel coverage atlas that the renderer uploads when its version moves. A full
// atlas starts afresh; the glyphs of that frame are simply rendered again.
#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace host {

/// Where a glyph's picture sits in the atlas, in texture coordinates, and its box in pixels.
struct AtlasGlyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< v0 is the picture's bottom edge
    int width = 0, height = 0;             ///< 0 for glyphs without ink
    int left = 0, top = 0;                 ///< offset of the picture from the pen (y up)
    float advance = 0;                     ///< pixels
};

class GlyphAtlas {
public:
    explicit GlyphAtlas(int size = 1024);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    /// The glyph of `ch` in the font file at `pixelSize`; a zero-sized glyph when the face cannot be
    /// opened or lacks the character.
    AtlasGlyph Get(const std::filesystem::path& face, char32_t ch, int pixelSize, bool bold);
    /// The same glyph grown by `radius` pixels all round, for an outline drawn behind it.
    AtlasGlyph GetOutline(const std::filesystem::path& face, char32_t ch, int pixelSize, bool bold, int radius);
    /// A texel of full coverage, for shapes drawn with the atlas bound (underlines).
    float solidU() const { return solidUv_; }
    float solidV() const { return solidUv_; }

    int size() const { return size_; }
    /// Coverage bytes, row 0 at the bottom.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint64_t version() const { return version_; }
    size_t glyphCount() const { return glyphs_.size(); }
    int resets() const { return resets_; }

private:
    struct Face;
    Face* Open(const std::filesystem::path& file);
    bool Place(int w, int h, int& x, int& y);
    AtlasGlyph Render(const std::filesystem::path& face, char32_t ch, int pixelSize, bool bold, int outline);
    /// Copies a top-down coverage picture into the atlas and fills in where it went.
    void Store(AtlasGlyph& g, const uint8_t* rows, int pitch, int w, int h, int left, int top);
    void Reset();

    int size_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ = 1;
    int resets_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
    float solidUv_ = 0;
    void* library_ = nullptr;                       // FT_Library
    std::unordered_map<std::string, Face*> faces_;  ///< null entries failed to open
    std::unordered_map<std::string, AtlasGlyph> glyphs_;
};

}  // namespace host
