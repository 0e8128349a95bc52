/*
 * Actions collect in one mutex-guarded list shared by the whole process, and a dispatcher's Update
 * runs them in posting order before it moves ad time on. Whatever that ad time posts here
 * therefore waits for a later drain. The dispatcher is kept in a service of the current player,
 * where Create and Current both look it up.
 */
#include "android/MainThreadQueue.h"

#include <mutex>
#include <vector>

#include "android/KelboAds.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"

namespace eng {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;

struct DispatcherOfPlayer : PlayerService {
    Ref<MainThreadDispatcher> dispatcher;
};
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
    std::lock_guard lock(g_mutex);
    g_queue.push_back(std::move(action));
}

size_t MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(g_mutex);
        // Swapping under the lock and running outside it lets an action call Post without
        // deadlocking. If two actions are queued and one posts a third, this returns 2 and Pending
        // is 1.
        batch.swap(g_queue);
    }
    for (auto& action : batch) SafeInvoke(action);
    return batch.size();
}

size_t MainThreadQueue::Pending() {
    std::lock_guard lock(g_mutex);
    return g_queue.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(g_mutex);
    g_queue.clear();
}

void MainThreadDispatcher::Update() {
    MainThreadQueue::Drain();
    // The simulated ad side keeps its clock on the frames, so loads and shows take frame time.
    java::KelboAds::Advance(Time::unscaledDeltaTime());
}

MainThreadDispatcher* MainThreadDispatcher::Create() {
    Player* player = Player::Current();
    if (!player) return nullptr;
    auto& slot = player->Service<DispatcherOfPlayer>();
    // A destroyed dispatcher reads as null here, so a new one is made.
    if (auto* d = slot.dispatcher.get()) return d;
    auto* go = GameObject::Create("MainThreadDispatcher");
    DontDestroyOnLoad(go);
    auto* d = go->AddComponent<MainThreadDispatcher>();
    slot.dispatcher = d;
    return d;
}

MainThreadDispatcher* MainThreadDispatcher::Current() {
    Player* player = Player::Current();
    auto* slot = player ? player->FindService<DispatcherOfPlayer>() : nullptr;
    return slot ? slot->dispatcher.get() : nullptr;
}

}  // namespace eng
