/*
 * Loads render textures from small JSON files and tracks whether each one holds a picture. Pixels
 * go through LoadRawTextureData and then Apply, both for a drawn frame and for the transparent
 * black that the constructor, Create and Release fill in.
 */
#include "engine/EngineTypes.h"
#include "engine/render/RenderTexture.h"

#include <vector>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {

void RegisterRenderTextureLoader() {
    // A ".rendertexture" file: {"width": 720, "height": 1280, "depth": 0}. A video player and the raw
    // image that shows it name the same file and get the same texture.
    Resources::RegisterTextLoader(
        typeid(RenderTexture), {".rendertexture"},
        [](const std::string& text, const std::string& name) -> std::shared_ptr<Asset> {
            const Json j = Json::parse(text, nullptr, false);
            auto number = [&](const char* key, int fallback) -> int {
                if (!j.is_object() || !j.contains(key)) return fallback;
                const Json& v = j.at(key);
                // A value of the wrong type becomes -1, which the check below rejects; only depth
                // may be left out, as its fallback of 0 passes.
                return v.is_number_integer() ? v.get<int>() : -1;
            };
            const int w = number("width", -1), h = number("height", -1), depth = number("depth", 0);
            if (!j.is_object() || w < 1 || h < 1 || w > 4096 || h > 4096 || depth < 0) {
                Debug::LogError("RenderTexture '" + name +
                                "': expected {\"width\": 1..4096, \"height\": 1..4096, \"depth\": 0 or more}");
                return nullptr;
            }
            return std::make_shared<RenderTexture>(w, h, depth);
        });
}

RenderTexture::RenderTexture(int width, int height, int depth) : Texture2D(width, height), depth_(depth) { Release(); }

void RenderTexture::Create() {
    if (created_) return;
    Release();
    // Must follow Release, which sets created_ to false.
    created_ = true;
}

void RenderTexture::Release() {
    // Four bytes a pixel, multiplied as size_t: 720 x 1280 takes 3,686,400 bytes.
    const std::vector<uint8_t> clear(size_t(width()) * size_t(height()) * 4, 0);
    LoadRawTextureData(clear);
    Apply();
    created_ = false;
}

void RenderTexture::Draw(std::span<const uint8_t> rgba) {
    // A picture that is refused leaves created_ as it was.
    if (!LoadRawTextureData(rgba)) return;
    Apply();
    created_ = true;
}

}  // namespace eng
