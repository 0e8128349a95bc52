/*
 * Judges from its pixels whether a picture shows something, and reads and writes PNG files by way
 * of eng::Texture2D. JudgePicture counts colours in coarse cells and gives a reason when the
 * picture is too uniform. ReadPng yields pixels in the row order that WriteShrunkPng takes, which
 * averages blocks of them into a smaller file.
 */
#include "host/ScreenJudge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/ui/Texture2D.h"

namespace host {

PictureVerdict JudgePicture(std::span<const eng::Color32> pixels) {
    PictureVerdict v;
    if (pixels.empty()) {
        v.reason = "no pixels";
        return v;
    }
    // Four bits per channel make 16 x 16 x 16 cells, so close shades count as one colour; alpha is
    // ignored. (255, 128, 0) falls into cell 15 * 256 + 8 * 16 + 0 = 3968.
    std::vector<uint32_t> cells(4096, 0);
    for (const eng::Color32& c : pixels) ++cells[(uint32_t(c.r) >> 4) << 8 | (uint32_t(c.g) >> 4) << 4 | (c.b >> 4)];
    const double n = double(pixels.size());
    const uint32_t common = *std::max_element(cells.begin(), cells.end());
    v.commonShare = float(double(common) / n);
    // A cell counts from 0.1 % of the pixels on, 1000 in a picture of a million, so that stray
    // pixels do not pass for colours.
    v.colourCells = int(std::count_if(cells.begin(), cells.end(), [&](uint32_t k) { return double(k) >= n * 0.001; }));
    // A picture of the game has a background, but never one that fills nearly all of it, and it
    // shows a handful of colours at least.
    char text[160];
    if (v.commonShare > 0.9f) {
        std::snprintf(text, sizeof text, "%.1f %% of the pixels have one colour", 100.0 * v.commonShare);
        v.reason = text;
    } else if (v.colourCells < 4) {
        std::snprintf(text, sizeof text, "only %d colours cover more than 0.1 %% of the pixels", v.colourCells);
        v.reason = text;
    }
    // The verdict follows from the reason alone, so a further check only has to set one.
    v.drawn = v.reason.empty();
    return v;
}

bool ReadPng(const std::filesystem::path& file, int& width, int& height, std::vector<eng::Color32>& pixels,
             std::string& error) {
    std::ifstream f(file, std::ios::binary);
    if (!f) {
        error = "cannot open " + file.string();
        return false;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    eng::Texture2D t;
    if (!t.LoadImage(bytes)) {
        error = file.string() + " is not a PNG picture";
        return false;
    }
    width = t.width();
    height = t.height();
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = t.GetPixel32(x, y);
    return true;
}

bool WriteShrunkPng(const std::filesystem::path& file, int width, int height, std::span<const eng::Color32> pixels,
                    int factor) {
    // A factor of 0 or less means no shrinking and keeps the divisions valid.
    factor = std::max(1, factor);
    // Rounds down, so left-over pixels at the far edges are dropped: 1081 wide by 4 gives 270. A
    // side shorter than the factor still gives 1.
    const int w = std::max(1, width / factor), h = std::max(1, height / factor);
    if (pixels.size() < size_t(width) * size_t(height)) return false;
    std::vector<eng::Color32> out(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::array<uint32_t, 4> sum{};
            int count = 0;
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx) {
                    const int sx = x * factor + dx, sy = y * factor + dy;
                    // Matters when a side is shorter than the factor: the block then reaches past
                    // the picture, and count holds only the pixels inside.
                    if (sx >= width || sy >= height) continue;
                    const eng::Color32& c = pixels[size_t(sy) * width + sx];
                    sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, sum[3] += c.a;
                    ++count;
                }
            // Adding half the count rounds to nearest: a sum of 10 over 4 pixels gives 3, where
            // plain division gives 2.
            const auto avg = [&](int i) { return uint8_t((sum[size_t(i)] + uint32_t(count) / 2) / uint32_t(count)); };
            out[size_t(y) * w + x] = eng::Color32(avg(0), avg(1), avg(2), avg(3));
        }
    eng::Texture2D t(w, h);
    t.SetPixels32(out);
    const auto png = t.EncodeToPNG();
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // False when the encoder gave nothing, or the file could not be opened or the write failed.
    return !png.empty() && bool(f);
}

}  // namespace host
