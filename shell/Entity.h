#pragma once
// The game's logic for a framework entity: keeps its EntityData and places itself from it on show.
#include <any>
#include <memory>

#include "engine/Component.h"
#include "shell/EntityData.h"

namespace RKGame {

class Entity : public eng::Component {
    ENG_TYPE(Entity, eng::Component)

public:
    /// Takes the data (a std::shared_ptr<EntityData>); anything else is refused with an error.
    virtual void OnShow(const std::any& userData);
    int Id() const { return m_EntityData ? m_EntityData->Id() : 0; }
    const std::shared_ptr<EntityData>& Data() const { return m_EntityData; }

private:
    std::shared_ptr<EntityData> m_EntityData;
};

}  // namespace RKGame
