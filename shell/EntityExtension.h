#pragma once
// Helpers around the framework's entity component. The component keeps no entities, so showing one
// only validates its data.
#include <memory>

#include "shell/EntityData.h"

namespace gf {
class EntityComponent;
}

namespace RKGame {

class Entity;

class EntityExtension {
public:
    /// No entity is ever shown by the framework's component: always null.
    static Entity* GetGameEntity(gf::EntityComponent* entityComponent, int entityId);
    /// Checks the data and its template id; false (with the log) when it cannot be shown.
    static bool ShowEntity(gf::EntityComponent* entityComponent, const std::shared_ptr<EntityData>& data);
    /// -1, -2, ... for the process.
    static int GenerateSerialId(gf::EntityComponent* entityComponent);

private:
    static inline int s_SerialId = 0;
};

}  // namespace RKGame
