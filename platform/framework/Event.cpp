/*
 * Delivers events to handlers grouped by event id, either at once or from a queue stamped with the
 * frame of firing. Both routes end in Deliver, which calls the handlers in subscription order and
 * then returns the arguments to the pool. Whoever fires an event therefore gives it up, and a
 * handler must copy what it wants to keep.
 */
#include "framework/Event.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/Log.h"
#include "framework/TypeName.h"

namespace gf {

SubscriptionId EventComponent::Subscribe(int id, EventHandler handler, const void* owner) {
    if (!handler) {
        Log::Error("An empty event handler is not subscribed.");
        return 0;
    }
    // Ids start at 1, leaving 0 to mean a refused subscription.
    const SubscriptionId sid = nextId_++;
    handlers_[id].push_back(Handler{sid, owner, std::move(handler)});
    return sid;
}

bool EventComponent::Unsubscribe(int id, SubscriptionId subscription) {
    auto it = handlers_.find(id);
    if (it != handlers_.end()) {
        auto& list = it->second;
        auto h = std::find_if(list.begin(), list.end(), [&](const Handler& x) { return x.sid == subscription; });
        if (h != list.end()) {
            list.erase(h);
            return true;
        }
    }
    Log::Error("Event {0} has no subscription {1} to remove.", id, subscription);
    return false;
}

void EventComponent::UnsubscribeAll(const void* owner) {
    // Handlers subscribed without an owner store null, so a null argument would otherwise remove
    // them all.
    if (!owner) return;
    for (auto& [id, list] : handlers_) std::erase_if(list, [&](const Handler& h) { return h.owner == owner; });
}

bool EventComponent::Check(int id, SubscriptionId subscription) const {
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const Handler& h) { return h.sid == subscription; });
}

size_t EventComponent::Count(int id) const {
    auto it = handlers_.find(id);
    return it == handlers_.end() ? 0 : it->second.size();
}

void EventComponent::Fire(const void* sender, GameEventArgs* e) {
    if (!e) {
        Log::Error("A null event is not fired.");
        return;
    }
    queue_.push_back(Queued{sender, e, eng::Time::frameCount()});
}

void EventComponent::FireNow(const void* sender, GameEventArgs* e) {
    if (!e) {
        Log::Error("A null event is not fired.");
        return;
    }
    Deliver(sender, e);
}

void EventComponent::Deliver(const void* sender, GameEventArgs* e) {
    auto it = handlers_.find(e->Id());
    if (it != handlers_.end()) {
        // Handlers may subscribe or unsubscribe while this runs: work on a copy, skipping the removed.
        const std::vector<Handler> snapshot = it->second;
        for (const Handler& h : snapshot) {
            // A handler removed by an earlier one is skipped; one added meanwhile is not in the
            // copy and waits for the next event.
            if (!Check(e->Id(), h.sid)) continue;
            eng::SafeInvoke([&] { h.fn(sender, *e); });
        }
    }
    // Runs even when the event had no handlers.
    ReferencePool::Release(e);
}

void EventComponent::Update() {
    // Only events fired before this frame; those fired now (also by the handlers below) wait.
    const int64_t frame = eng::Time::frameCount();
    // Frames rise along the queue, so the due events form a prefix: with stamps 4, 4, 5 in frame
    // 5, n becomes 2.
    size_t n = 0;
    while (n < queue_.size() && queue_[n].frame < frame) ++n;
    if (n == 0) return;
    // Taken out before delivery, because a handler that calls Fire appends to queue_ and could
    // reallocate it.
    std::vector<Queued> due(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(n));
    for (auto& q : due) Deliver(q.sender, q.args);
}

void EventComponent::OnDestroy() {
    // Undelivered events go back to the pool without reaching a handler.
    for (auto& q : queue_) ReferencePool::Release(q.args);
    queue_.clear();
    handlers_.clear();
    FrameworkComponent::OnDestroy();
}

void FireFrameworkEvent(const void* sender, GameEventArgs* e) {
    if (!e) return;
    if (auto* ev = Framework::GetComponent<EventComponent>()) {
        ev->Fire(sender, e);
        return;
    }
    // The type name is read before Release gives the object up.
    Log::Warning("No event component: event '{0}' is dropped.", TypeName(typeid(*e)));
    ReferencePool::Release(e);
}

}  // namespace gf
