/*
 * Keeps the current player's list of live framework components. Components enter it in Awake and
 * leave in OnDestroy, and lookups walk it in that order. Without a current player, registration
 * fails and lookups find nothing.
 */
#include "framework/FrameworkComponent.h"

#include <algorithm>

#include "engine/Player.h"
#include "framework/Log.h"
#include "framework/TypeName.h"

namespace gf {
namespace {

// One registry per player, so that a restarted player starts with none.
struct Registry : eng::PlayerService {
    std::vector<eng::Ref<FrameworkComponent>> components;
};

// Only registration creates the service; lookups and removal pass false and accept null.
Registry* TheRegistry(bool create) {
    eng::Player* p = eng::Player::Current();
    if (!p) return nullptr;
    return create ? &p->Service<Registry>() : p->FindService<Registry>();
}

}  // namespace

void FrameworkComponent::Awake() { Framework::Register(this); }
void FrameworkComponent::OnDestroy() { Framework::Unregister(this); }

bool Framework::Register(FrameworkComponent* component) {
    Registry* r = TheRegistry(true);
    if (!r || !component) return false;
    const std::type_index type(typeid(*component));
    for (auto& c : r->components) {
        // Registering the same object again succeeds without adding it twice.
        if (c.get() == component) return true;
        if (c && std::type_index(typeid(*c.get())) == type) {
            Log::Error("A {0} is registered already; the second one is ignored.", TypeName(type));
            return false;
        }
    }
    r->components.emplace_back(component);
    return true;
}

void Framework::Unregister(FrameworkComponent* component) {
    Registry* r = TheRegistry(false);
    if (!r) return;
    // Also drops entries whose component is gone. A refused duplicate matches no entry, so the
    // first one stays.
    std::erase_if(r->components, [&](const eng::Ref<FrameworkComponent>& c) { return !c || c.get() == component; });
}

FrameworkComponent* Framework::GetComponent(std::type_index type) {
    // Matches the exact class, unlike the template form, which also accepts derived classes.
    for (FrameworkComponent* c : Components())
        if (std::type_index(typeid(*c)) == type) return c;
    return nullptr;
}

std::vector<FrameworkComponent*> Framework::Components() {
    std::vector<FrameworkComponent*> out;
    if (Registry* r = TheRegistry(false))
        for (auto& c : r->components)
            if (FrameworkComponent* p = c.get()) out.push_back(p);
    return out;
}

}  // namespace gf
