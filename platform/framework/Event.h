#pragma once
// The framework's event component: handlers by event id; Fire queues an event for the next frame's
// delivery, FireNow delivers it at once. Event arguments come from the reference pool and go back
// to it once delivered.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/ReferencePool.h"

namespace gf {

/// A stable id from an event class's name.
constexpr int EventIdOf(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return static_cast<int>(h & 0x7FFFFFFF);
}

class GameEventArgs : public IReference {
public:
    virtual int Id() const = 0;
};

/// Whether a request's user datum is the object `p` (stored as a pointer to its own class).
template <class T>
bool UserDataIs(const std::any& userData, const T* p) {
    if (auto* q = std::any_cast<T*>(&userData)) return *q == p;
    if (auto* q = std::any_cast<const T*>(&userData)) return *q == p;
    return false;
}

using EventHandler = std::function<void(const void* sender, const GameEventArgs& e)>;
using SubscriptionId = uint64_t;

class EventComponent : public FrameworkComponent {
    ENG_TYPE(EventComponent, FrameworkComponent)

public:
    /// Adds a handler for `id`; `owner` (optional) lets UnsubscribeAll remove it later.
    SubscriptionId Subscribe(int id, EventHandler handler, const void* owner = nullptr);
    /// Typed form: the handler receives the event as the class that carries `id`.
    template <class E>
    SubscriptionId Subscribe(std::function<void(const void* sender, const E& e)> handler, const void* owner = nullptr) {
        return Subscribe(
            E::EventId,
            [h = std::move(handler)](const void* sender, const GameEventArgs& e) {
                h(sender, static_cast<const E&>(e));
            },
            owner);
    }
    /// False, with an error, when the subscription does not exist.
    bool Unsubscribe(int id, SubscriptionId subscription);
    void UnsubscribeAll(const void* owner);
    bool Check(int id, SubscriptionId subscription) const;
    size_t Count(int id) const;
    /// Events queued and not yet delivered.
    size_t EventCount() const { return queue_.size(); }

    /// Queues the event; it is delivered on this component's update of a later frame. Takes the
    /// arguments over.
    void Fire(const void* sender, GameEventArgs* e);
    /// Delivers now; the arguments go back to the pool afterwards.
    void FireNow(const void* sender, GameEventArgs* e);

protected:
    void Update() override;
    void OnDestroy() override;

private:
    struct Handler {
        SubscriptionId sid;
        const void* owner;
        EventHandler fn;
    };
    struct Queued {
        const void* sender;
        GameEventArgs* args;
        int64_t frame;
    };
    void Deliver(const void* sender, GameEventArgs* e);

    std::map<int, std::vector<Handler>> handlers_;
    std::vector<Queued> queue_;
    SubscriptionId nextId_ = 1;
};

/// Fires through the registered event component, or returns the arguments to the pool with a
/// warning when there is none.
void FireFrameworkEvent(const void* sender, GameEventArgs* e);

}  // namespace gf
