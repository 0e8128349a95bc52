/*
 * Binds the layout structs to their serialized field names and cross-checks the ids they hold.
 * Reflection fills a LevelConfig through the asset's "config" field, and Inconsistencies then
 * looks up each id list in the building or price-pad records. The check only reports: it changes
 * nothing and returns its findings as text.
 */
#include "data/LevelConfig.h"

#include <algorithm>

namespace RKGame {

void LevelConfigAsset::Reflect(eng::Reflector<LevelConfigAsset>& r) { r.Field("config", &LevelConfigAsset::config); }

// These strings are the keys in the stored layout, so a renamed member must keep its old string or
// existing layouts lose that value.
void LevelConfig::Reflect(eng::StructReflector<LevelConfig>& r) {
    r.Field("InitCoin", &LevelConfig::InitCoin)
        .Field("InitDiamond", &LevelConfig::InitDiamond)
        .Field("SuccessItemCount", &LevelConfig::SuccessItemCount)
        .Field("PlayerInitPosition", &LevelConfig::PlayerInitPosition)
        .Field("InitBuildings", &LevelConfig::InitBuildings)
        .Field("InitUnlockFloors", &LevelConfig::InitUnlockFloors)
        .Field("LiftUnlockCondition", &LevelConfig::LiftUnlockCondition)
        .Field("allPoolConfig", &LevelConfig::allPoolConfig)
        .Field("allBuildingConfig", &LevelConfig::allBuildingConfig)
        .Field("allPriceConfig", &LevelConfig::allPriceConfig)
        .Field("InitCoinPlaceId", &LevelConfig::InitCoinPlaceId);
}

std::vector<std::string> LevelConfig::Inconsistencies() const {
    std::vector<std::string> out;
    // Building ids and pad ids are separate number spaces, each searched in its own record list,
    // so building 5 and pad 5 may both exist.
    auto hasBuilding = [this](int id) {
        return std::any_of(allBuildingConfig.begin(), allBuildingConfig.end(), [id](auto& b) { return b.Index == id; });
    };
    auto hasPad = [this](int id) {
        return std::any_of(allPriceConfig.begin(), allPriceConfig.end(), [id](auto& p) { return p.Index == id; });
    };
    // A -1 is skipped here but does not end the list: {3, -1, 9} still checks 3 and 9.
    auto checkBuildings = [&](const std::vector<int>& ids, const std::string& where) {
        for (int id : ids)
            if (id != -1 && !hasBuilding(id))
                out.push_back(std::string("building ").append(std::to_string(id)).append(" of ").append(where));
    };
    auto checkPads = [&](const std::vector<int>& ids, const std::string& where) {
        for (int id : ids)
            if (id != -1 && !hasPad(id))
                out.push_back(std::string("pad ").append(std::to_string(id)).append(" of ").append(where));
    };
    checkBuildings(InitBuildings, "InitBuildings");
    checkPads(InitUnlockFloors, "InitUnlockFloors");
    checkPads(LiftUnlockCondition, "LiftUnlockCondition");
    for (auto& b : allBuildingConfig) {
        // RelativeBuildings stops at its first -1, so it is cut there before the check: {3, -1, 9}
        // passes on only 3, and a stale 9 raises no message.
        std::vector<int> related;
        for (int id : b.RelativeBuildings) {
            if (id == -1) break;
            related.push_back(id);
        }
        checkBuildings(related, std::string("building ").append(std::to_string(b.Index)));
    }
    for (auto& p : allPriceConfig) {
        checkBuildings(p.UnlockItems, std::string("pad ").append(std::to_string(p.Index)));
        checkPads(p.UnlockDependence, std::string("pad ").append(std::to_string(p.Index)));
    }
    return out;
}

}  // namespace RKGame
