#include "shell/SpriteAtlasManager.h"

#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ResourceExtension.h"

namespace RKGame {
std::shared_ptr<eng::SpriteAtlas> SpriteAtlasManager::GetSpriteAtlas(int atlasId) {
    if (auto it = m_SpriteAtlasMap.find(atlasId); it != m_SpriteAtlasMap.end()) return it->second;
    auto atlas = ResourceExtension::LoadAssetSync<eng::SpriteAtlas>(GameEntry::Resource(), atlasId);
    if (atlas) m_SpriteAtlasMap.emplace(atlasId, atlas);
    return atlas;
}

std::shared_ptr<eng::Sprite> SpriteAtlasManager::GetSprite(int atlasId, std::string_view spriteName) {
    auto atlas = GetSpriteAtlas(atlasId);
    if (!atlas) {
        GameLog().Warning(std::string("altas is null atlasId=").append(std::to_string(atlasId)));
        return nullptr;
    }
    auto sprite = atlas->GetSprite(spriteName);
    if (!sprite)
        GameLog().Warning(std::string("load sprite form altas is null atlasId ")
                                   .append(std::to_string(atlasId))
                                   .append(" spritename ")
                                   .append(spriteName));
    return sprite;
}

}  // namespace RKGame
