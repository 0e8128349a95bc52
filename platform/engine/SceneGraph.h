#pragma once
// Internal: activation, waking and destruction rules shared by GameObject, Transform, Scene and Player.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/GameObject.h"

namespace eng {

class Scene;

class SceneGraph {
public:
    /// Recomputes activeInHierarchy below `go` and runs Awake/OnEnable or OnDisable as it changes.
    static void UpdateActivation(GameObject* go);
    static void EnableComponent(Component* c);
    static void DisableComponent(Component* c, bool objectDeactivated);
    static void WakeComponent(Component* c);
    static void DestroyObjectNow(GameObject* go);
    static void DestroyComponentNow(Component* c);
    /// Takes `go` out of its parent's children or its scene's roots.
    static std::unique_ptr<GameObject> Detach(GameObject* go);
    /// Adds `owned` under `parent`, or as a root of `scene` when parent is null.
    static void AttachTo(std::unique_ptr<GameObject> owned, GameObject* parent, Scene* scene);
    static void SetSceneRecursive(GameObject* go, Scene* scene);

    /// Changes whenever an object's activity, parent, sibling order or components, or a component's
    /// enabled state, may have changed: caches of the hierarchy's shape compare it.
    static uint64_t shapeStamp() { return s_shape; }
    static void ShapeChanged() { ++s_shape; }

private:
    static inline uint64_t s_shape = 1;
};

}  // namespace eng
