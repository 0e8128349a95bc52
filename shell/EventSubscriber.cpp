/*
 * Records the ids of the subscriptions it makes with the event component, grouped by event id, so
 * that they can be undone singly or all at once. The owner is set at creation and passed along
 * with each subscription. Nothing is undone on destruction, so UnSubscribeAll has to be called
 * before the object is dropped.
 */
#include "shell/EventSubscriber.h"

#include <algorithm>

#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

std::unique_ptr<EventSubscriber> EventSubscriber::Create(const void* owner) {
    auto subscriber = std::make_unique<EventSubscriber>();
    subscriber->owner_ = owner;
    return subscriber;
}

gf::SubscriptionId EventSubscriber::Subscribe(int id, gf::EventHandler handler) {
    gf::EventComponent* events = GameEntry::Event();
    if (!handler || !events) {
        GameLog().Error("Event handler is invalid.");
        return 0;
    }
    const gf::SubscriptionId subscription = events->Subscribe(id, std::move(handler), owner_);
    dicEventHandler[id].push_back(subscription);
    return subscription;
}

bool EventSubscriber::UnSubscribe(int id, gf::SubscriptionId subscription) {
    auto it = dicEventHandler.find(id);
    auto pos = it == dicEventHandler.end() ? std::vector<gf::SubscriptionId>::iterator{}
                                           : std::find(it->second.begin(), it->second.end(), subscription);
    // The id test must come first: for an unknown id, pos is a default iterator that may not be
    // compared.
    if (it == dicEventHandler.end() || pos == it->second.end()) {
        GameLog().Error("Event '{0}' not exists specified handler.", id);
        return false;
    }
    it->second.erase(pos);
    // If the event component is gone, dropping the record is enough and still counts as success.
    if (gf::EventComponent* events = GameEntry::Event()) events->Unsubscribe(id, subscription);
    return true;
}

void EventSubscriber::UnSubscribeAll() {
    if (gf::EventComponent* events = GameEntry::Event())
        for (const auto& [id, subscriptions] : dicEventHandler)
            for (gf::SubscriptionId s : subscriptions) events->Unsubscribe(id, s);
    dicEventHandler.clear();
}

void EventSubscriber::Clear() {
    dicEventHandler.clear();
    owner_ = nullptr;
}

}  // namespace RKGame
