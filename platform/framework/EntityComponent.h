#pragma once
// Entities are not used by the game beyond hiding them all on a scene change; the component keeps
// that surface.
#include "framework/FrameworkComponent.h"

namespace gf {

class EntityComponent : public FrameworkComponent {
    ENG_TYPE(EntityComponent, FrameworkComponent)

public:
    size_t EntityCount() const { return 0; }
    void HideAllLoadingEntities() {}
    void HideAllLoadedEntities() {}
};

}  // namespace gf
