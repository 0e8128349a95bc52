// The screenshot check: blank and nearly one-coloured pictures are told from drawn ones, and the
// half-size copies the README shows average their pixels.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/ScreenJudge.h"
#include "support/Headless.h"

namespace {

using eng::Color32;

// Feeds generated pictures to the judge and to the PNG writer and reader, with no window involved.
// A helper fills a row-by-row buffer from a function of x and y, so a case is a formula rather
// than an image file. One test pairs such formulas with expected verdicts; the other writes a
// shrunk copy, reads it back and then tries inputs that must be refused.
std::vector<Color32> Picture(int w, int h, const std::function<Color32(int, int)>& at) {
    std::vector<Color32> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = at(x, y);
    return px;
}

TEST(ScreenJudgeTest, BlankAndNearlyOneColouredPicturesAreNotDrawn) {
    constexpr int W = 60, H = 120;
    const Color32 sky(140, 158, 178);
    struct Case {
        const char* name;
        std::function<Color32(int, int)> at;
        bool drawn;
    };
    // The small box covers 100 of 7200 pixels and the noise moves red by at most 2, so neither
    // counts as drawn. Two strong halves fail as well: sharp contrast alone is not enough.
    const Case cases[] = {
        {"black", [](int, int) { return Color32(0, 0, 0); }, false},
        {"the background with one small box",
         [&](int x, int y) { return x < 10 && y < 10 ? Color32(250, 200, 40) : sky; }, false},
        {"faint noise on one colour", [&](int x, int y) { return Color32(sky.r + (x + y) % 3, sky.g, sky.b); }, false},
        {"two halves", [](int x, int) { return x < 30 ? Color32(255, 0, 0) : Color32(0, 0, 255); }, false},
        {"a ground, boxes and a header",
         [&](int x, int y) {
             if (y < 12) return Color32(40, 40, 50);
             if (x > 10 && x < 30 && y > 40 && y < 70) return Color32(uint8_t(120 + y), 90, 60);
             if (x > 35 && y > 80) return Color32(60, uint8_t(100 + x), 70);
             return Color32(uint8_t(100 + y), 160, 175);
         },
         true},
    };
    for (const Case& c : cases) {
        const host::PictureVerdict v = host::JudgePicture(Picture(W, H, c.at));
        EXPECT_EQ(v.drawn, c.drawn) << c.name << ": " << v.reason;
        // A rejection must give its reason, and an accepted picture must leave it empty.
        EXPECT_EQ(v.reason.empty(), c.drawn) << c.name;
    }
    EXPECT_FALSE(host::JudgePicture({}).drawn);
}

TEST(ScreenJudgeTest, AHalfSizeCopyAveragesEachBlockAndReadsBack) {
    test::TempDir dir;
    // 5 x 4: the odd last column is dropped; each 2 x 2 block averages to its own colour.
    const auto px = Picture(5, 4, [](int x, int y) {
        // Columns 0 and 1 give red 0 and 10, averaging 5; columns 2 and 3 give 100 and 110,
        // averaging 105. Rows do the same for green: 10, then 110.
        return Color32(uint8_t(x / 2 * 100 + (x % 2) * 10), uint8_t(y / 2 * 100 + (y % 2) * 20), 7);
    });
    const auto file = dir.path() / "small.png";
    ASSERT_TRUE(host::WriteShrunkPng(file, 5, 4, px, 2));
    int w = 0, h = 0;
    std::vector<Color32> back;
    std::string error;
    ASSERT_TRUE(host::ReadPng(file, w, h, back, error)) << error;
    ASSERT_EQ(w, 2);
    ASSERT_EQ(h, 2);
    EXPECT_EQ(back[0], Color32(5, 10, 7));
    EXPECT_EQ(back[1], Color32(105, 10, 7));
    EXPECT_EQ(back[3], Color32(105, 110, 7));

    EXPECT_FALSE(host::ReadPng(dir.path() / "missing.png", w, h, back, error));
    EXPECT_NE(error.find("missing.png"), std::string::npos);
    const auto junk = dir.Write("junk.png", "not a picture");
    EXPECT_FALSE(host::ReadPng(junk, w, h, back, error));
    // Three pixels cannot fill 5 by 4, so the writer must report failure.
    EXPECT_FALSE(host::WriteShrunkPng(dir.path() / "short.png", 5, 4, std::vector<Color32>(3), 2));
}

}  // namespace
