#include "shell/EntityExtension.h"

#include "framework/Log.h"
#include "shell/AssetTable.h"

namespace RKGame {

Entity* EntityExtension::GetGameEntity(gf::EntityComponent*, int) { return nullptr; }

bool EntityExtension::ShowEntity(gf::EntityComponent* entityComponent, const std::shared_ptr<EntityData>& data) {
    if (!data) {
        gf::Log::Warning("Data is invalid.");
        return false;
    }
    if (!AssetTable::AssetInfoByAssetID(data->TypeId())) {
        gf::Log::Error("Can not load entity id '{0}' from data table.", data->TypeId());
        return false;
    }
    if (!entityComponent) return false;
    gf::Log::Warning("Entity {0} cannot be shown: the entity component keeps no entities.", data->Id());
    return false;
}

int EntityExtension::GenerateSerialId(gf::EntityComponent*) { return --s_SerialId; }

}  // namespace RKGame
