// Glyph pictures: rendered once per face, character, size and weight; a full atlas starts afresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "engine/ui/Font.h"
#include "host/GlyphAtlas.h"
#include "support/Headless.h"

namespace {

// Checks the atlas through its pixels and counters, with no window or draw list involved.
class GlyphAtlasTest : public test::Headless {
protected:
    std::filesystem::path Face() {
        auto* fonts = eng::FontLibrary::Current();
        return fonts ? fonts->FindFamily("DejaVu Sans") : std::filesystem::path();
    }
    // Counts texels above half coverage, so faint smoothed edges are left out. The glyph's corner
    // is stored as a fraction of the atlas and its size in pixels, hence the scaling of u0 and v0
    // only.
    static int Ink(const host::GlyphAtlas& atlas, const host::AtlasGlyph& g) {
        int sum = 0;
        const int x0 = int(g.u0 * float(atlas.size())), y0 = int(g.v0 * float(atlas.size()));
        for (int y = y0; y < y0 + g.height; ++y)
            for (int x = x0; x < x0 + g.width; ++x) sum += atlas.pixels()[size_t(y) * atlas.size() + x] > 128;
        return sum;
    }
};

TEST_F(GlyphAtlasTest, RendersEachGlyphOnceAtEachSizeAndWeight) {
    eng::Font::Default();
    eng::FontLibrary& fonts = player->Service<eng::FontLibrary>();
    const auto face = fonts.FindFamily("DejaVu Sans");
    ASSERT_FALSE(face.empty());
    host::GlyphAtlas atlas(256);
    const auto a = atlas.Get(face, U'H', 24, false);
    // The version changes when the atlas content does, so an equal value after the second request
    // shows that nothing was rendered again.
    const uint64_t version = atlas.version();
    const auto again = atlas.Get(face, U'H', 24, false);
    EXPECT_EQ(atlas.version(), version);  // cached
    EXPECT_EQ(again.u0, a.u0);
    EXPECT_GT(a.width, 8);
    EXPECT_GT(a.height, 12);
    EXPECT_GT(Ink(atlas, a), a.width * 2);
    const auto big = atlas.Get(face, U'H', 48, false);
    // Double the size should nearly double the height. Asking for one and a half times leaves room
    // for rounding to whole pixels: 18 needs more than 27.
    EXPECT_GT(big.height, a.height * 3 / 2);
    const auto bold = atlas.Get(face, U'H', 24, true);
    EXPECT_GT(Ink(atlas, bold), Ink(atlas, a));
    EXPECT_EQ(atlas.Get(face, U' ', 24, false).width, 0);  // no ink, but an advance
    EXPECT_GT(atlas.Get(face, U' ', 24, false).advance, 3);
}

TEST_F(GlyphAtlasTest, AFullAtlasStartsAfreshAndABadFaceGivesNothing) {
    eng::FontLibrary& fonts = player->Service<eng::FontLibrary>();
    const auto face = fonts.FindFamily("DejaVu Sans");
    ASSERT_FALSE(face.empty());
    host::GlyphAtlas atlas(128);
    // 26 letters at 40 pixels do not fit into 128 by 128, which forces at least one reset. Places
    // handed out before a reset no longer hold, so the Z is requested again afterwards.
    for (char32_t c = U'A'; c <= U'Z'; ++c) atlas.Get(face, c, 40, false);
    EXPECT_GE(atlas.resets(), 1);
    const auto z = atlas.Get(face, U'Z', 40, false);
    EXPECT_GT(Ink(atlas, z), 20);                                       // the latest glyph is intact after the reset
    EXPECT_EQ(atlas.Get(face, U'Q', 4000, false).height <= 128, true);  // sizes are capped to fit

    // A font file that cannot be opened gives an empty glyph and a log line, so the caller can
    // carry on.
    EXPECT_EQ(atlas.Get("/nonexistent/font.ttf", U'A', 20, false).width, 0);
    EXPECT_TRUE(logs->Contains("cannot open the font file"));
}

}  // namespace
