/*
 * Registers component types and asset loaders inside the initialiser of a function-local static,
 * which C++ runs once even when threads race. Later calls find it done and return without
 * registering anything again.
 */
#include "engine/EngineTypes.h"

#include "engine/Transform.h"

namespace eng {

void RegisterEngineTypes() {
    static const bool done = [] {
        RegisterType<Component>();
        RegisterType<Transform>();
        RegisterPhysicsTypes();
        RegisterNavigationTypes();
        RegisterAudioTypes();
        RegisterCameraTypes();
        RegisterRendererTypes();
        RegisterMeshLoader();
        RegisterParticleTypes();
        RegisterAnimatorTypes();
        RegisterSkeletonTypes();
        RegisterControllerLoader();
        RegisterUiTypes();
        RegisterVideoTypes();
        return true;
    }();
    (void)done;
}

}  // namespace eng
