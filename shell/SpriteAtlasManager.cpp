/*
 * Serves sprites out of atlases that are loaded synchronously by id and then held in a map.
 * GetSprite goes through GetSpriteAtlas, so the first request for an atlas pays for the load and
 * later ones cost a lookup.
 */
#include "shell/SpriteAtlasManager.h"

#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ResourceExtension.h"

namespace RKGame {
std::shared_ptr<eng::SpriteAtlas> SpriteAtlasManager::GetSpriteAtlas(int atlasId) {
    if (auto it = m_SpriteAtlasMap.find(atlasId); it != m_SpriteAtlasMap.end()) return it->second;
    auto atlas = ResourceExtension::LoadAssetSync<eng::SpriteAtlas>(GameEntry::Resource(), atlasId);
    // A null is not stored, since the lookup above would then return it for good.
    if (atlas) m_SpriteAtlasMap.emplace(atlasId, atlas);
    return atlas;
}

std::shared_ptr<eng::Sprite> SpriteAtlasManager::GetSprite(int atlasId, std::string_view spriteName) {
    auto atlas = GetSpriteAtlas(atlasId);
    if (!atlas) {
        GameLog().Warning("altas is null atlasId={0}", atlasId);
        return nullptr;
    }
    auto sprite = atlas->GetSprite(spriteName);
    if (!sprite) GameLog().Warning("load sprite form altas is null atlasId {0} spritename {1}", atlasId, spriteName);
    return sprite;
}

}  // namespace RKGame
