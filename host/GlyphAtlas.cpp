/*
 * Rasterises glyphs with FreeType on first request and packs them into one square 8-bit coverage
 * picture, handing back metrics and texture coordinates. Requests look in the glyph cache first;
 * on a miss the font face is opened or reused, the glyph is rendered, plain or as a stroked
 * border, and its bitmap is copied to a free place on a shelf. When no place is left the whole
 * picture is wiped and filling starts again, so coordinates obtained before a wipe no longer match
 * the pixels. The version rises with every change to the pixels, the reset count with every wipe.
 */
#include "host/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cstring>

#include "shell/GameLog.h"

namespace host {

struct GlyphAtlas::Face {
    FT_Face face = nullptr;
};

// The lower size limit leaves room for the solid block. Reset builds the first empty picture, and
// its count is then zeroed so that only later wipes are counted.
GlyphAtlas::GlyphAtlas(int size) : size_(std::clamp(size, 64, 8192)) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        RKGame::GameLog("Host").Error("FreeType did not start; text is not drawn");
        lib = nullptr;
    }
    library_ = lib;
    Reset();
    resets_ = 0;
}

// Faces go before the library, since FT_Done_FreeType destroys any still open. Entries can be
// null, for fonts that failed to open.
GlyphAtlas::~GlyphAtlas() {
    for (auto& [name, f] : faces_) {
        if (f && f->face) FT_Done_Face(f->face);
        delete f;
    }
    if (library_) FT_Done_FreeType(static_cast<FT_Library>(library_));
}

void GlyphAtlas::Reset() {
    pixels_.assign(size_t(size_) * size_, 0);
    // A solid 2x2 block in the corner for untextured shapes.
    pixels_[0] = pixels_[1] = pixels_[size_t(size_)] = pixels_[size_t(size_) + 1] = 255;
    // One texel in from the edge is the point where the block's four texels meet, so even linear
    // filtering there reads full coverage.
    solidUv_ = 1.0f / float(size_);
    // The first shelf starts right of the block and counts as 4 high, so the next one, at row 5 or
    // above, clears it.
    shelfX_ = 4;
    shelfY_ = 0;
    shelfH_ = 4;
    glyphs_.clear();
    ++version_;
    ++resets_;
}

GlyphAtlas::Face* GlyphAtlas::Open(const std::filesystem::path& file) {
    const std::string key = file.string();
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    Face* f = nullptr;
    FT_Face face = nullptr;
    if (library_ && FT_New_Face(static_cast<FT_Library>(library_), key.c_str(), 0, &face) == 0) {
        f = new Face{face};
    } else {
        RKGame::GameLog("Host").Error("cannot open the font file {0}", key);
    }
    // A failure is stored as null too, so a bad font is tried and logged once.
    faces_.emplace(key, f);
    return f;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    if (w + 2 > size_ || h + 2 > size_) return false;
    // Starts a new shelf above the tallest glyph of this one, with a pixel between. At size 64
    // with shelfX_ 50, a width of 20 needs 71, so it wraps.
    if (shelfX_ + w + 1 > size_) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

AtlasGlyph GlyphAtlas::Get(const std::filesystem::path& file, char32_t ch, int pixelSize, bool bold) {
    return Render(file, ch, pixelSize, bold, 0);
}

AtlasGlyph GlyphAtlas::GetOutline(const std::filesystem::path& file, char32_t ch, int pixelSize, bool bold,
                                  int radius) {
    return Render(file, ch, pixelSize, bold, std::clamp(radius, 1, 32));
}

AtlasGlyph GlyphAtlas::Render(const std::filesystem::path& file, char32_t ch, int pixelSize, bool bold, int outline) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    // Built after the clamp, so sizes 600 and 512 share an entry. Bold 'A' at 24 with outline 3
    // ends in "|65|24b|o3".
    std::string key = file.string();
    key.append("|")
        .append(std::to_string(uint32_t(ch)))
        .append("|")
        .append(std::to_string(pixelSize))
        .append(bold ? "b" : "");
    if (outline > 0) key.append("|o").append(std::to_string(outline));
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    Face* f = file.empty() ? nullptr : Open(file);
    if (!f) return {};
    FT_Face face = f->face;
    AtlasGlyph g;
    FT_UInt index = FT_Get_Char_Index(face, FT_ULong(ch));
    // A character the font lacks is cached as an empty glyph, so it isn't looked up again.
    if (index == 0 || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize)) != 0 ||
        FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return glyphs_.emplace(key, g).first->second;
    if (bold && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Embolden(&face->glyph->outline, FT_Pos(pixelSize) * 2);  // 1/32 em, in 26.6 units
    g.advance = float(face->glyph->advance.x) / 64.0f;

    if (outline > 0) {
        // The outer border of a round stroke: the glyph grown by the radius, drawn behind the glyph.
        FT_Glyph glyph = nullptr;
        FT_Stroker stroker = nullptr;
        bool ok = face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && FT_Get_Glyph(face->glyph, &glyph) == 0 &&
                  FT_Stroker_New(static_cast<FT_Library>(library_), &stroker) == 0;
        if (ok) {
            FT_Stroker_Set(stroker, FT_Fixed(outline) * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // Both calls replace the glyph and free the old one, leaving a single glyph to release
            // below.
            ok = FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1) == 0 &&
                 FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0;
        }
        if (ok) {
            auto* bitmap = reinterpret_cast<FT_BitmapGlyph>(glyph);
            Store(g, bitmap->bitmap.buffer, bitmap->bitmap.pitch, int(bitmap->bitmap.width), int(bitmap->bitmap.rows),
                  bitmap->left, bitmap->top);
        }
        if (stroker) FT_Stroker_Done(stroker);
        if (glyph) FT_Done_Glyph(glyph);
        return glyphs_.emplace(key, g).first->second;
    }
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return glyphs_.emplace(key, g).first->second;
    const FT_Bitmap& bm = face->glyph->bitmap;
    Store(g, bm.buffer, bm.pitch, int(bm.width), int(bm.rows), face->glyph->bitmap_left, face->glyph->bitmap_top);
    return glyphs_.emplace(key, g).first->second;
}

void GlyphAtlas::Store(AtlasGlyph& g, const uint8_t* rows, int pitch, int w, int h, int left, int top) {
    g.left = left;
    g.top = top;
    // Blank glyphs such as a space take no room but keep their advance.
    if (w <= 0 || h <= 0) return;
    int x = 0, y = 0;
    if (!Place(w, h, x, y)) {
        // This empties the glyph cache as well; the caller adds the new glyph after Store returns,
        // so it survives.
        Reset();
        if (!Place(w, h, x, y)) {
            g = AtlasGlyph{};
            return;
        }
    }
    // FreeType rows run top-down; the atlas keeps row 0 at the bottom.
    for (int r = 0; r < h; ++r) {
        const uint8_t* src = rows + ptrdiff_t(r) * pitch;
        uint8_t* dst = pixels_.data() + size_t(y + h - 1 - r) * size_ + x;
        std::memcpy(dst, src, size_t(w));
    }
    g.width = w;
    g.height = h;
    g.u0 = float(x) / float(size_);
    g.u1 = float(x + w) / float(size_);
    g.v0 = float(y) / float(size_);
    g.v1 = float(y + h) / float(size_);
    ++version_;
}

}  // namespace host
