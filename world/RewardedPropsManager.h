#pragma once
// The scheduler of timed reward events: at most one running event per type, each with a fixed
// duration. Events advance every third frame by the game time gathered since the last tick; an event
// that has run its time calls its completion and goes, the others hear how long they have left.
// Nothing of it is saved.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "data/SoundIds.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

enum class RewardedPropsEventType {
    OverseerActivate = 0,
    InfiniteStackItemShow = 1,
    InfiniteStackItemShowInterval = 2,
    InfiniteStack = 3,
    BoxOfCashItemShow = 4,
    BoxOfCashItemShowInterval = 5,
    DoubleRevenue = 6,
    DoubleRevenueInterval = 7,
    BoxOfDiamondShowInterval = 8,
};

/// One running event.
class RewardedPropsEventData {
public:
    using UpdateCallback = std::function<void(float remaining, float total)>;
    using CompleteCallback = std::function<void()>;

    float startTimestamp = 0;  ///< seconds since it was registered or last reset
    UpdateCallback OnUpdate;
    CompleteCallback OnComplete;

    static std::shared_ptr<RewardedPropsEventData> Create(UpdateCallback _OnUpdate, CompleteCallback _OnComplete);
    void ResetStartTime() { startTimestamp = 0; }
};

class RewardedPropsManager : public MonoSingleton<RewardedPropsManager> {
    ENG_TYPE(RewardedPropsManager, MonoSingleton<RewardedPropsManager>)

public:
    static constexpr float OverseerActivateTime = 180.0f;
    static constexpr int RegisterSound = SoundId::RewardedProp;
    static constexpr int TickEveryFrames = 3;

    RewardedPropsManager();

    void Init() {}

    /// A new event with its callbacks; an event of that type already running only starts its time
    /// again and keeps the callbacks it has.
    void RegistRewardedPropsEvent(RewardedPropsEventType type, RewardedPropsEventData::UpdateCallback OnUpdate,
                                  RewardedPropsEventData::CompleteCallback OnComplete);
    /// Drops the running event of that type without calling anything.
    void UnregistRewardedPropsEvent(RewardedPropsEventType type);
    bool IsRewardedPropsEventActive(RewardedPropsEventType type) const;
    /// The type's duration in seconds; 0 for an unknown type.
    float Duration(RewardedPropsEventType type) const;
    /// Seconds the running event has left; 0 when none runs.
    float Remaining(RewardedPropsEventType type) const;

    /// Shortcut for callers that only test.
    static bool IsActive(RewardedPropsEventType type) {
        RewardedPropsManager* m = Instance();
        return m && m->IsRewardedPropsEventActive(type);
    }

    std::map<RewardedPropsEventType, float> RewardedPropsEventDurations;
    std::map<RewardedPropsEventType, std::shared_ptr<RewardedPropsEventData>> RewardedPropsEventDatas;
    std::vector<RewardedPropsEventType> RewardedPropsEventToUnregist;
    float optDuration = 0;

protected:
    void Update() override;
};

}  // namespace RKGame
