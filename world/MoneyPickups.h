#pragma once
// Money as the player sees it: pickups that jump out, spin and home in on the boss (or onto a price
// pad), and the floor's starting pile of coins. The amounts themselves are booked by the inventory at
// once; pickups are only their picture.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/SoundIds.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "shell/PoolPrefabBase.h"
#include "world/Building.h"
#include "world/ResourceItem.h"

namespace eng {
class Transform;
}

namespace RKGame {

class Boss;

/// A goods item picked up as money.
class ReceiveItem : public ResourceItem {
    ENG_TYPE(ReceiveItem, ResourceItem)

public:
    ReceiveItem() { indexInProducer = -1; }

    /// Leaves whoever held it, then flies to the boss's collect point, following him. `onComplete`
    /// may be empty; it runs after the boss's money reaction, just before the pickup goes back to its pool.
    void FlyToPlayer(std::function<void()> onComplete);
    /// Flies onto the marker without leaving anyone; `onComplete` runs one physics step after landing.
    void FlyToPriceFloor(eng::Transform* destination, std::function<void()> onComplete);
    bool IsFlying() const { return flying_; }

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    /// One flight's state, advanced once per physics step.
    struct Flight {
        eng::Ref<eng::Transform> target;
        eng::Vector3 direction;  ///< outward direction
        float speed = 0;         ///< world units per second; negative once homing
        float change = 0;        ///< speed change per physics step
        eng::Vector3 spin;       ///< degrees per physics step about the item's own axes
        bool toBoss = true;
        std::function<void()> onComplete;
    };

private:
    void Start(Flight flight);
    eng::Routine Fly(Flight flight);

    eng::RoutineHandle flight_;
    bool flying_ = false;
};

class Coin : public ReceiveItem {
    ENG_TYPE(Coin, ReceiveItem)
};

class Diamond : public ReceiveItem {
    ENG_TYPE(Diamond, ReceiveItem)
};

/// Plays the collect effect at the boss's collect point unless one played less than `cdMs`
/// milliseconds before `startTimeStamp` (Unix ms, updated when it plays). True when it played.
bool PlayCollectEffect(int64_t& startTimeStamp, int64_t cdMs);
inline constexpr int CollectEffectAsset = 12006;

/// The floor's starting coins, lying in a pile until the boss first walks in.
class InitCoinPlace : public Building {
    ENG_TYPE(InitCoinPlace, Building)

public:
    static constexpr int64_t CDms = 50;
    static constexpr int CoinItemId = 1;
    static constexpr int CollectSound = SoundId::CollectPile;
    static constexpr int BoxOfDiamondAsset = 405;
    /// A damaged record must not flood the floor; the amount still counts in full.
    static constexpr int MaxShownCoins = 795;
    static void Reflect(eng::Reflector<InitCoinPlace>& r);

    std::vector<SpawnRef<ReceiveItem>> coins;  ///< lying on the pile
    eng::Vector2 restoreArea{3, 5};             ///< columns, rows of one layer
    int64_t startTimeStamp = 0;                 ///< Unix ms of the last collect effect

    void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) override;
    eng::Vector3 GetCoinPosition(int index) const;
    void TriggerEnter(eng::Collider& other) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    /// Coins still lying there according to the record; 0 without a count.
    int SavedCount() const;

private:
    void ClearCoins();
    void CreateBoxOfDiamonds();
    void OnCoinArrived();
};

/// Sends a pile's coins to the boss: coin 0 at once, then `interval` coins per frame, where the
/// interval is clamp(count / 10, 10, 30). `arrived` runs for every coin that lands, `done` once all
/// were sent. Start it on the pile's owner.
eng::Routine FlyPileToBoss(std::vector<SpawnRef<ReceiveItem>> pile, std::function<void()> arrived,
                           std::function<void()> done = nullptr);
int PileInterval(int count);

}  // namespace RKGame
