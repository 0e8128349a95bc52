/*
 * Keeps one countdown per event type and moves them forward in steps. Each frame adds its time to
 * optDuration, and on a tick that sum is given to the running events before it goes back to zero.
 * Between ticks an event's real age is therefore startTimestamp plus optDuration, and both
 * registering and Remaining() take this into account. Callbacks run inside the tick and may change
 * the map, so finished events are collected first and erased after the loop.
 */
#include "world/RewardedPropsManager.h"

#include "data/SoundExtension.h"
#include "engine/Player.h"
#include "shell/GameEntry.h"

namespace RKGame {

std::shared_ptr<RewardedPropsEventData> RewardedPropsEventData::Create(UpdateCallback _OnUpdate,
                                                                       CompleteCallback _OnComplete) {
    auto data = std::make_shared<RewardedPropsEventData>();
    data->OnUpdate = std::move(_OnUpdate);
    data->OnComplete = std::move(_OnComplete);
    return data;
}

RewardedPropsManager::RewardedPropsManager() {
    using T = RewardedPropsEventType;
    // Seconds for each of the enum's nine types. A type without an entry gets duration 0 and would
    // finish on its first tick.
    RewardedPropsEventDurations = {
        {T::OverseerActivate, OverseerActivateTime},
        {T::InfiniteStackItemShow, 30},
        {T::InfiniteStackItemShowInterval, 120},
        {T::InfiniteStack, 180},
        {T::BoxOfCashItemShow, 30},
        {T::BoxOfCashItemShowInterval, 120},
        {T::DoubleRevenue, 180},
        {T::DoubleRevenueInterval, 120},
        {T::BoxOfDiamondShowInterval, 300},
    };
}

void RewardedPropsManager::RegistRewardedPropsEvent(RewardedPropsEventType type,
                                                    RewardedPropsEventData::UpdateCallback OnUpdate,
                                                    RewardedPropsEventData::CompleteCallback OnComplete) {
    // The time gathered since the last tick was spent before this registration: it does not count.
    auto it = RewardedPropsEventDatas.find(type);
    if (it != RewardedPropsEventDatas.end()) {
        it->second->ResetStartTime();
        // The negative start cancels the time already gathered: with 0.03 waiting, the event
        // starts at -0.03, and a tick of 0.05 brings it to 0.02, its true age.
        it->second->startTimestamp = -optDuration;
        return;
    }
    // Reached for a new event only; restarting a running one is silent.
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, RegisterSound);
    auto data = RewardedPropsEventData::Create(std::move(OnUpdate), std::move(OnComplete));
    data->startTimestamp = -optDuration;
    RewardedPropsEventDatas[type] = std::move(data);
}

void RewardedPropsManager::UnregistRewardedPropsEvent(RewardedPropsEventType type) {
    RewardedPropsEventDatas.erase(type);
}

bool RewardedPropsManager::IsRewardedPropsEventActive(RewardedPropsEventType type) const {
    return RewardedPropsEventDatas.contains(type);
}

float RewardedPropsManager::Duration(RewardedPropsEventType type) const {
    auto it = RewardedPropsEventDurations.find(type);
    return it == RewardedPropsEventDurations.end() ? 0.0f : it->second;
}

float RewardedPropsManager::Remaining(RewardedPropsEventType type) const {
    auto it = RewardedPropsEventDatas.find(type);
    if (it == RewardedPropsEventDatas.end()) return 0.0f;
    // Adds the time not yet handed out, so the answer changes smoothly between ticks rather than
    // every third frame.
    const float elapsed = it->second->startTimestamp + optDuration;
    const float left = Duration(type) - elapsed;
    return left > 0 ? left : 0.0f;
}

void RewardedPropsManager::Update() {
    optDuration += eng::Time::deltaTime();
    if (eng::Time::frameCount() % TickEveryFrames != 0) return;

    // The keys are copied because a callback may add or erase events, which could invalidate an
    // iterator over the map.
    std::vector<RewardedPropsEventType> keys;
    keys.reserve(RewardedPropsEventDatas.size());
    for (const auto& [type, data] : RewardedPropsEventDatas) keys.push_back(type);

    for (RewardedPropsEventType type : keys) {
        auto it = RewardedPropsEventDatas.find(type);
        if (it == RewardedPropsEventDatas.end()) continue;          // dropped by an earlier callback of this tick
        std::shared_ptr<RewardedPropsEventData> data = it->second;  // kept alive through its callback
        data->startTimestamp += optDuration;
        const float duration = Duration(type);
        // Reaching the duration exactly counts as finished. An event at 29.98 of 30 seconds that
        // gets 0.06 completes at 30.04, without a last OnUpdate.
        if (duration <= data->startTimestamp) {
            // Erasing waits until after the loop, so the event still counts as active while its
            // own OnComplete runs.
            RewardedPropsEventToUnregist.push_back(type);
            if (data->OnComplete) data->OnComplete();
        } else if (data->OnUpdate) {
            data->OnUpdate(duration - data->startTimestamp, duration);
        }
    }
    // Cleared after the loop, because each event has to receive the same amount.
    optDuration = 0;
    for (RewardedPropsEventType type : RewardedPropsEventToUnregist) RewardedPropsEventDatas.erase(type);
    RewardedPropsEventToUnregist.clear();
}

}  // namespace RKGame
