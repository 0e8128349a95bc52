#pragma once
// Framework components live on the application's root object; each registers itself when it
// wakes, and the game's entry looks them up once by type.
#include <typeindex>
#include <vector>

#include "engine/Component.h"

namespace gf {

class FrameworkComponent : public eng::Component {
    ENG_TYPE(FrameworkComponent, eng::Component)

protected:
    /// Registers the component; subclasses that override it call it first.
    void Awake() override;
    void OnDestroy() override;
};

class Framework {
public:
    /// The registered component of type T (or derived from it), or null.
    template <class T>
    static T* GetComponent() {
        for (FrameworkComponent* c : Components())
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    static FrameworkComponent* GetComponent(std::type_index type);
    /// The registered components, in the order they woke.
    static std::vector<FrameworkComponent*> Components();

    /// A second component of the same type is refused with an error.
    static bool Register(FrameworkComponent* component);
    static void Unregister(FrameworkComponent* component);
};

}  // namespace gf
