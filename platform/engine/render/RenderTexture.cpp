#include "engine/render/RenderTexture.h"

#include <vector>

namespace eng {

RenderTexture::RenderTexture(int width, int height, int depth) : Texture2D(width, height), depth_(depth) { Release(); }

void RenderTexture::Create() {
    if (created_) return;
    Release();
    created_ = true;
}

void RenderTexture::Release() {
    const std::vector<uint8_t> clear(size_t(width()) * size_t(height()) * 4, 0);
    LoadRawTextureData(clear);
    Apply();
    created_ = false;
}

void RenderTexture::Draw(std::span<const uint8_t> rgba) {
    if (!LoadRawTextureData(rgba)) return;
    Apply();
    created_ = true;
}

}  // namespace eng
