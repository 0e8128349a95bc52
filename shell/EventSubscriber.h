#pragma once
// Subscriptions to the framework's event component made on behalf of one owner, undone together.
#include <map>
#include <memory>
#include <vector>

#include "framework/Event.h"

namespace RKGame {

class EventSubscriber {
public:
    static std::unique_ptr<EventSubscriber> Create(const void* owner);

    const void* Owner() const { return owner_; }
    /// The subscription's id, or 0 when the handler is empty (refused with an error).
    gf::SubscriptionId Subscribe(int id, gf::EventHandler handler);
    /// False (with an error) when the subscription was not made here for the id.
    bool UnSubscribe(int id, gf::SubscriptionId subscription);
    void UnSubscribeAll();
    /// Forgets every subscription and the owner without undoing them.
    void Clear();

private:
    const void* owner_ = nullptr;
    std::map<int, std::vector<gf::SubscriptionId>> dicEventHandler;
};

}  // namespace RKGame
