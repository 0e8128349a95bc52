#pragma once
// Data handed to a framework entity when it is shown: its id, template asset id and placement.
#include "engine/Math.h"

namespace RKGame {

class EntityData {
public:
    EntityData(int entityId, int typeId) : m_Id(entityId), m_TypeId(typeId) {}
    virtual ~EntityData() = default;

    int Id() const { return m_Id; }
    int TypeId() const { return m_TypeId; }  ///< the asset id of the entity's template
    eng::Vector3 Position = eng::Vector3(0, 0, 0);
    eng::Quaternion Rotation = eng::Quaternion::identity();
    eng::Vector3 Size = eng::Vector3(1, 1, 1);

private:
    int m_Id = 0;
    int m_TypeId = 0;
};

}  // namespace RKGame
