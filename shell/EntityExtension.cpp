/*
 * Tests the data first and its template id second, logging whichever fails; data that passes both
 * is still refused, so showing returns false on every path.
 */
#include "shell/EntityExtension.h"

#include "shell/AssetTable.h"
#include "shell/GameLog.h"

namespace RKGame {

Entity* EntityExtension::GetGameEntity(gf::EntityComponent*, int) { return nullptr; }

bool EntityExtension::ShowEntity(gf::EntityComponent* entityComponent, const std::shared_ptr<EntityData>& data) {
    if (!data) {
        GameLog().Warning("Data is invalid.");
        return false;
    }
    if (!AssetTable::AssetInfoByAssetID(data->TypeId())) {
        GameLog().Error("Can not load entity id '{0}' from data table.", data->TypeId());
        return false;
    }
    // By now the data is known to be good, so a null component is refused without a log line.
    if (!entityComponent) return false;
    GameLog().Warning("Entity {0} cannot be shown: the entity component keeps no entities.", data->Id());
    return false;
}

int EntityExtension::GenerateSerialId(gf::EntityComponent*) { return --s_SerialId; }

}  // namespace RKGame
