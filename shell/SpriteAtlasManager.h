#pragma once
// Sprites by atlas id and sprite name. An atlas is loaded on first use and kept for the process;
// one that failed to load is tried again next time.
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/ui/Sprite.h"
#include "shell/Singleton.h"

namespace RKGame {

/// DestroyInstance forgets every atlas.
class SpriteAtlasManager : public Singleton<SpriteAtlasManager> {
public:
    /// The kept atlas, or a synchronous load of the id through the asset table; null when it fails.
    std::shared_ptr<eng::SpriteAtlas> GetSpriteAtlas(int atlasId);
    /// The atlas's sprite of that name; null (with a warning) when the atlas or the sprite is missing.
    std::shared_ptr<eng::Sprite> GetSprite(int atlasId, std::string_view spriteName);

private:
    std::unordered_map<int, std::shared_ptr<eng::SpriteAtlas>> m_SpriteAtlasMap;
};

}  // namespace RKGame
