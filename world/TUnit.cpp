#include "world/TUnit.h"

#include <algorithm>

namespace RKGame {

void TUnit::Reflect(eng::Reflector<TUnit>&) {}

int TUnit::AddOnRecycle(TUnitRecycle callback) {
    if (!callback) return 0;
    const int key = nextKey_++;
    onRecycle_.emplace_back(key, std::move(callback));
    return key;
}

void TUnit::RemoveOnRecycle(int key) {
    if (raising_) removedWhileRaising_.push_back(key);
    std::erase_if(onRecycle_, [key](const auto& entry) { return entry.first == key; });
}

void TUnit::OnSpawn(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnSpawn(ppm);
    recyled = false;
}

void TUnit::OnDeSpawn(PrefabPoolManager& ppm) {
    ActivatablePoolPrefabBase::OnDeSpawn(ppm);
    onRecycle_.clear();
    for (auto& timer : timers_) timer.Cancel();
    timers_.clear();
}

void TUnit::DoRecycle() {
    if (recyled) return;
    recyled = true;  // set first: a subscriber that asks again is ignored
    // Everyone subscribed when the recycle was raised hears of it, even when an earlier subscriber
    // already returned the unit to its pool; only an explicit unsubscription stops a call.
    auto snapshot = onRecycle_;
    removedWhileRaising_.clear();
    ++raising_;
    for (auto& [key, callback] : snapshot) {
        if (std::find(removedWhileRaising_.begin(), removedWhileRaising_.end(), key) != removedWhileRaising_.end())
            continue;
        callback(*this);
    }
    --raising_;
}

eng::TimerHandle TUnit::Later(float delay, std::function<void()> fn) {
    std::erase_if(timers_, [](const eng::TimerHandle& t) { return !t.IsPending(); });
    SpawnRef<TUnit> life(this);
    auto handle = eng::Timers::Once(this, delay, [life, fn = std::move(fn)] {
        if (life) fn();
    });
    timers_.push_back(handle);
    return handle;
}

}  // namespace RKGame
