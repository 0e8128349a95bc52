/*
 * Turns PNG or JPEG bytes into RGBA pixels stored bottom row first, and gives access to them by
 * pixel, in bulk or as an encoded PNG. Loading runs in two steps: a header check that bounds the
 * size, then the decode. Images loaded through the resource loader stop after the first step and
 * keep their compressed bytes until Pixels() first needs the result. Whatever replaces the whole
 * picture must discard those waiting bytes, or a later read would decode them over the new
 * content. Replacing the picture moves the version, while pixel edits leave that to Apply().
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Texture2D.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/RenderTexture.h"

namespace eng {
namespace {

// Beyond this a header is more likely damaged than a real picture for a phone game.
constexpr int kMaxSide = 16384;
// This is 67,108,864 pixels, or 256 MiB at four bytes each. It binds before the side limit does:
// 16384x4096 just fits, while 16384x8192 has legal sides but is refused.
constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

// The decoder also reads other formats, where a header of a few bytes can claim a picture of hundreds
// of megabytes that it then fills from nothing.
bool PngOrJpeg(std::span<const uint8_t> b) {
    static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // The length is tested first so that memcmp never reads past a short buffer.
    if (b.size() >= sizeof kPng && std::memcmp(b.data(), kPng, sizeof kPng) == 0) return true;
    return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF;
}

/// The picture's size from its header; false with the reason.
bool ReadHeader(std::span<const uint8_t> bytes, int maxSide, int& w, int& h, std::string& error) {
    // stb takes the length as an int, so a larger buffer has to be refused before the casts here
    // and in DecodePixels.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        error = bytes.empty() ? " got no bytes" : " got too many bytes";
        return false;
    }
    // A caller can only tighten the limit: values above kMaxSide fall back to it, and zero or less
    // becomes 1.
    maxSide = std::clamp(maxSide, 1, kMaxSide);
    if (!PngOrJpeg(bytes)) {
        error = ": not a PNG or JPEG picture";
        return false;
    }
    int comp = 0;
    if (!stbi_info_from_memory(bytes.data(), int(bytes.size()), &w, &h, &comp)) {
        error = std::string(": not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
        return false;
    }
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide || int64_t(w) * h > kMaxPixels) {
        error = ": refused a picture of " + std::to_string(w) + "x" + std::to_string(h);
        return false;
    }
    return true;
}

/// Decodes a picture whose header was read into RGBA pixels, bottom row first.
bool DecodePixels(std::span<const uint8_t> bytes, int w, int h, std::vector<uint8_t>& pixels, std::string& error) {
    // The caller sizes the texture from the header, so a decode that reports other dimensions is
    // refused; the row copy below relies on w and h matching the decoded buffer. `pixels` is not
    // touched on failure.
    int dw = 0, dh = 0, comp = 0;
    unsigned char* decoded = stbi_load_from_memory(bytes.data(), int(bytes.size()), &dw, &dh, &comp, 4);
    if (!decoded || dw != w || dh != h) {
        error = std::string(": damaged picture (") + (decoded ? "its size changed" : stbi_failure_reason()) + ")";
        stbi_image_free(decoded);
        return false;
    }
    pixels.resize(size_t(w) * size_t(h) * 4);
    // Files store the top row first; textures keep the bottom row first.
    const size_t row = size_t(w) * 4;
    // With h = 3, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int y = 0; y < h; ++y) std::memcpy(&pixels[size_t(h - 1 - y) * row], decoded + size_t(y) * row, row);
    stbi_image_free(decoded);
    return true;
}

// The span only borrows the string's storage, so the string must outlive it unchanged.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

std::string Label(const Texture2D& t) {
    return t.name().empty() ? std::string("texture") : "texture '" + t.name() + "'";
}

}  // namespace

void RegisterTextureLoader() {
    Resources::RegisterLoader(typeid(Texture2D), {".png", ".jpg", ".jpeg", ".rendertexture"},
                              [](const std::filesystem::path& path, const std::string& name) -> std::shared_ptr<Asset> {
                                  // The same object whether asked for as a texture or a render texture.
                                  std::string ext = path.extension().string();
                                  // tolower is undefined for negative values, which a plain char
                                  // may hold, hence the cast.
                                  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
                                  if (ext == ".rendertexture") return Resources::Load(name, typeid(RenderTexture));
                                  auto bytes = AtomicFile::Read(path);
                                  if (!bytes) return nullptr;
                                  auto tex = std::make_shared<Texture2D>();
                                  // Named before loading so that a header error can say which
                                  // texture it concerns.
                                  tex->set_name(std::filesystem::path(name).filename().string());
                                  if (!tex->LoadImageWhenRead(std::move(*bytes))) return nullptr;
                                  return tex;
                              });
}

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain)
    : format_(format), mipChain_(mipChain) {
    Reinitialize(width, height);
}

void Texture2D::Reinitialize(int width, int height) {
    width_ = std::clamp(width, 1, kMaxSide);
    height_ = std::clamp(height, 1, kMaxSide);
    // Each side can pass its clamp and the product still be too large, as with 16384x16384.
    if (int64_t(width_) * height_ > kMaxPixels) {
        Debug::LogError(Label(*this) + ": " + std::to_string(width) + "x" + std::to_string(height) +
                        " is too large; made 1x1");
        width_ = height_ = 1;
    }
    DropUndecoded();
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 255);
    ++version_;
}

bool Texture2D::LoadImage(std::span<const uint8_t> bytes, bool markNonReadable) {
    std::string error;
    if (TryLoadImage(bytes, markNonReadable, kMaxSide, error)) return true;
    Debug::LogError(Label(*this) + ": LoadImage" + error);
    return false;
}

bool Texture2D::TryLoadImage(std::span<const uint8_t> bytes, bool markNonReadable, int maxSide, std::string& error) {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    // Decoding goes into a local buffer, so a failure at either step leaves the current picture,
    // and any bytes still waiting to be decoded, as they were.
    if (!ReadHeader(bytes, maxSide, w, h, error) || !DecodePixels(bytes, w, h, pixels, error)) return false;
    DropUndecoded();
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    format_ = TextureFormat::RGBA32;
    readable_ = !markNonReadable;
    ++version_;
    return true;
}

// Size and version change at once, so width() and height() are right before any pixel exists. The
// string is taken by value because its bytes must live on until Decode().
bool Texture2D::LoadImageWhenRead(std::string bytes) {
    int w = 0, h = 0;
    std::string error;
    if (!ReadHeader(Bytes(bytes), kMaxSide, w, h, error)) {
        Debug::LogError(Label(*this) + ": LoadImage" + error);
        return false;
    }
    DropUndecoded();
    width_ = w;
    height_ = h;
    pixels_.clear();
    pending_ = std::make_unique<Undecoded>();
    pending_->bytes = std::move(bytes);
    format_ = TextureFormat::RGBA32;
    readable_ = true;
    ++version_;
    // Set last: the release pairs with the acquire in Pixels(), so a thread that sees the flag
    // also sees the size and the pending bytes.
    undecoded_.store(true, std::memory_order_release);
    return true;
}

// Several readers may arrive here together. The first decodes under the lock; the others wait,
// find the flag cleared and return. It is const because reads trigger it, which is why the fields
// it changes are mutable.
void Texture2D::Decode() const {
    std::lock_guard lock(pending_->mutex);
    if (!undecoded_.load(std::memory_order_relaxed)) return;
    std::string error;
    if (!DecodePixels(Bytes(pending_->bytes), width_, height_, pixels_, error)) {
        Debug::LogError(Label(*this) + ": LoadImage" + error + "; left white");
        pixels_.assign(size_t(width_) * size_t(height_) * 4, 255);
    }
    // Swapping with an empty string releases the memory, which clear() need not do. The Undecoded
    // object itself stays, since other readers may still be waiting on its mutex.
    std::string().swap(pending_->bytes);
    undecoded_.store(false, std::memory_order_release);
}

// This destroys the mutex that Decode() locks, so no other thread may be reading the texture while
// its picture is replaced.
void Texture2D::DropUndecoded() {
    undecoded_.store(false, std::memory_order_relaxed);
    pending_.reset();
}

bool Texture2D::LoadRawTextureData(std::span<const uint8_t> rgba) {
    // Calling Pixels() also finishes a pending decode, so pixels_ has its full size for the copy
    // and is not overwritten by a later decode.
    if (rgba.size() != Pixels().size()) {
        Debug::LogError(Label(*this) + ": LoadRawTextureData got " + std::to_string(rgba.size()) + " bytes for " +
                        std::to_string(width_) + "x" + std::to_string(height_));
        return false;
    }
    std::memcpy(pixels_.data(), rgba.data(), rgba.size());
    return true;
}

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (!readable_) {
        Debug::LogError(Label(*this) + ": EncodeToPNG: the pixels are not readable");
        return out;
    }
    // PNG rows run from the top, so the rows are flipped into a copy and the stored pixels stay
    // unchanged.
    const std::vector<uint8_t>& px = Pixels();
    const size_t row = size_t(width_) * 4;
    std::vector<uint8_t> topDown(px.size());
    for (int y = 0; y < height_; ++y) std::memcpy(&topDown[size_t(height_ - 1 - y) * row], &px[size_t(y) * row], row);
    // The writer may hand over its output in pieces, so each call appends to `out`, passed through
    // as the context pointer.
    auto append = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (!stbi_write_png_to_func(append, &out, width_, height_, 4, topDown.data(), int(row))) {
        Debug::LogError(Label(*this) + ": EncodeToPNG failed");
        out.clear();
    }
    return out;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
    const uint8_t* p = &Pixels()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Unlike GetPixel32, which clamps, this drops coordinates outside, so drawing past an edge doesn't
// smear onto the border pixels.
void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const Color32 c32 = c;
    uint8_t* p = &Pixels()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    p[0] = c32.r;
    p[1] = c32.g;
    p[2] = c32.b;
    p[3] = c32.a;
}

std::vector<Color32> Texture2D::GetPixels32() const {
    std::vector<Color32> out(size_t(width_) * size_t(height_));
    const std::vector<uint8_t>& px = Pixels();
    for (size_t i = 0; i < out.size(); ++i) out[i] = {px[i * 4], px[i * 4 + 1], px[i * 4 + 2], px[i * 4 + 3]};
    return out;
}

void Texture2D::SetPixels32(std::span<const Color32> pixels) {
    if (pixels.size() != size_t(width_) * size_t(height_)) {
        Debug::LogError(Label(*this) + ": SetPixels32 got " + std::to_string(pixels.size()) + " pixels for " +
                        std::to_string(width_) + "x" + std::to_string(height_));
        return;
    }
    // Fetched once, so the check for a pending decode is not repeated for each pixel.
    std::vector<uint8_t>& px = Pixels();
    for (size_t i = 0; i < pixels.size(); ++i) {
        px[i * 4] = pixels[i].r;
        px[i * 4 + 1] = pixels[i].g;
        px[i * 4 + 2] = pixels[i].b;
        px[i * 4 + 3] = pixels[i].a;
    }
}

std::shared_ptr<Texture2D> Texture2D::whiteTexture() {
    // A function-local static is built once, on first use, even if several threads ask together;
    // every caller then shares the same object.
    static const std::shared_ptr<Texture2D> white = [] {
        auto t = std::make_shared<Texture2D>(1, 1);
        t->set_name("white");
        return t;
    }();
    return white;
}

}  // namespace eng
