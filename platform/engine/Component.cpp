/*
 * Ties a component's enabled state and coroutines to its game object and the Player. Switching
 * enabled only records the flag while the object is inactive; on an active object it goes through
 * SceneGraph, which runs the hooks.
 */
#include "engine/Component.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/SceneGraph.h"
#include "engine/Transform.h"

namespace eng {

Component::~Component() {
    // There may be no current player, for instance when components outlive it; then there are no
    // lists to leave.
    if (Player* p = Player::Current()) {
        if (routineCount_ > 0) p->StopRoutinesOf(this);
        p->RemoveFromUpdates(this);
    }
}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }
const std::string& Component::tag() const { return go_->tag(); }
bool Component::CompareTag(std::string_view t) const { return go_->CompareTag(t); }

void Component::set_enabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    SceneGraph::ShapeChanged();
    if (!go_ || !go_->activeInHierarchy()) return;
    if (e) {
        if (!awoken_)
            SceneGraph::WakeComponent(this);
        else
            SceneGraph::EnableComponent(this);
    } else {
        // False leaves this component's coroutines running: only deactivating the object or
        // destroying stops them.
        SceneGraph::DisableComponent(this, false);
    }
}

// enableCalled_ makes this false during Awake, before OnEnable has begun.
bool Component::isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && enableCalled_; }

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!go_ || !go_->activeInHierarchy()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" +
                        (go_ ? go_->name() : std::string()) + "' is inactive!");
        return {};
    }
    return Player::Get().StartRoutine(this, routine.Release());
}

void Component::StopCoroutine(RoutineHandle& handle) {
    if (handle.id) Player::Get().StopRoutine(handle.id);
    // Clearing the caller's handle makes a second stop do nothing.
    handle = {};
}

void Component::StopAllCoroutines() {
    if (routineCount_ > 0) Player::Get().StopRoutinesOf(this);
}

void Component::SendMessage(std::string_view method, MessageArg arg) const { go_->SendMessage(method, std::move(arg)); }

}  // namespace eng
