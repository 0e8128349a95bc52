#pragma once
// A picture in memory: RGBA, four bytes a pixel, rows from the bottom up (pixel (0, 0) is the
// bottom-left corner, as sprite rectangles count). Loads from ".png" and ".jpg" resources.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Math.h"
#include "engine/ui/VertexHelper.h"

namespace eng {

/// The pixel layouts a texture may be asked for; every one is kept as RGBA32 here.
enum class TextureFormat { RGBA32, ARGB32, RGB24, Alpha8 };

class Texture2D : public Asset {
public:
    /// A texture of that size, every pixel opaque white; sizes below 1 become 1.
    explicit Texture2D(int width = 1, int height = 1, TextureFormat format = TextureFormat::RGBA32,
                       bool mipChain = false);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    bool mipChain() const { return mipChain_; }
    /// Whether the pixels may be read back (false after LoadImage with markNonReadable).
    bool isReadable() const { return readable_; }

    /// Replaces size and pixels with a decoded PNG or JPEG; false (with an error, the texture left
    /// as it was) when the bytes are not a picture.
    bool LoadImage(std::span<const uint8_t> bytes, bool markNonReadable = false);
    /// As LoadImage, refusing pictures wider or taller than `maxSide` and logging nothing: false with
    /// the reason in `error`. Safe on a worker thread for a texture no other thread sees yet.
    bool TryLoadImage(std::span<const uint8_t> bytes, bool markNonReadable, int maxSide, std::string& error);
    /// Takes width x height RGBA pixels, bottom row first; another size is refused with an error.
    bool LoadRawTextureData(std::span<const uint8_t> rgba);
    /// The pixels as a PNG file; empty (with an error) when the texture is not readable.
    std::vector<uint8_t> EncodeToPNG() const;

    Color32 GetPixel32(int x, int y) const;  ///< clamped to the edges
    Color GetPixel(int x, int y) const { return GetPixel32(x, y); }
    void SetPixel(int x, int y, Color c);      ///< ignored outside the texture
    std::vector<Color32> GetPixels32() const;  ///< row by row from the bottom
    /// Takes width x height pixels; another count is refused with an error.
    void SetPixels32(std::span<const Color32> pixels);
    /// Changes the size; the pixels become opaque white.
    void Reinitialize(int width, int height);
    /// Marks the pixels changed (the host re-uploads textures whose version moved).
    void Apply() { ++version_; }
    uint64_t version() const { return version_; }

    /// RGBA bytes, bottom row first.
    std::span<const uint8_t> rawData() const { return Pixels(); }

    /// A shared 1x1 opaque white texture, for graphics without one.
    static std::shared_ptr<Texture2D> whiteTexture();

    /// As LoadImage, but only the header is read now; the pixels are decoded when first asked for, so a
    /// texture nothing reads (every one, headless) costs no decoding. A picture whose pixels turn out damaged
    /// then stays opaque white, with the error logged.
    bool LoadImageWhenRead(std::string bytes);

private:
    struct Undecoded {
        std::mutex mutex;
        std::string bytes;
    };
    std::vector<uint8_t>& Pixels() const {
        if (undecoded_.load(std::memory_order_acquire)) Decode();
        return pixels_;
    }
    void Decode() const;
    void DropUndecoded();

    int width_ = 1, height_ = 1;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = false;
    bool readable_ = true;
    uint64_t version_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::unique_ptr<Undecoded> pending_;
    mutable std::atomic<bool> undecoded_{false};
};

}  // namespace eng
