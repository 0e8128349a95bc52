/*
 * Takes the data object handed over on show and copies its id, position, rotation and size onto
 * the game object.
 */
#include "shell/Entity.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "shell/GameLog.h"

namespace RKGame {

void Entity::OnShow(const std::any& userData) {
    // The cast needs exactly this pointer type; a std::shared_ptr to a derived data class gives
    // null here.
    const auto* data = std::any_cast<std::shared_ptr<EntityData>>(&userData);
    if (!data || !*data) {
        GameLog().Error("Entity data is invalid.");
        return;
    }
    m_EntityData = *data;
    gameObject()->set_name("[Entity " + std::to_string(m_EntityData->Id()) + "]");
    transform()->set_localPosition(m_EntityData->Position);
    transform()->set_localRotation(m_EntityData->Rotation);
    transform()->set_localScale(m_EntityData->Size);
}

}  // namespace RKGame
