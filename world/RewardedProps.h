#pragma once
// Timed reward props: pickups that stand on the floor for a while and offer something for a rewarded
// video. The boss walking in opens the offer; the offer's payout runs at most once per prop life, and
// a payout that arrives after the prop has gone (recycled, or its floor cleared) does nothing.
#include <functional>

#include "engine/Math.h"
#include "engine/Object.h"
#include "world/TUnit.h"

namespace eng {
class Transform;
}

namespace RKGame {

/// Base of the props: the model spins and bobs; removal shrinks it away first.
class RewardPropsItem : public TUnit {
    ENG_TYPE(RewardPropsItem, TUnit)

public:
    static constexpr float SpinSeconds = 9.0f;
    static constexpr float BobHeight = 1.0f;
    static constexpr float BobSeconds = 1.0f;
    static constexpr float ShrinkSeconds = 0.3f;
    static constexpr float PickupRadius = 2.0f;
    static void Reflect(eng::Reflector<RewardPropsItem>& r);

    eng::Ref<eng::Transform> item;  ///< the visible model

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void TriggerEnter(eng::Collider& other) override;
    /// Shrinks away, then leaves the level; once per life.
    void DoRecycle() override;

    /// Still standing and able to pay: spawned, not on its way out.
    bool CanPay() const;

protected:
    /// The boss walked into a standing prop.
    virtual void OnBossEnter() {}
    /// `count` pickups of `assetId` burst from the prop and fly to the boss.
    void FlyPickupsToBoss(int assetId, int count);
    static void StopBoss();

private:
    void KillTweens();
    bool shrinking_ = false;
};

/// The endless stack (401): for an ad the boss carries without limit for a while.
class InfiniteStack : public RewardPropsItem {
    ENG_TYPE(InfiniteStack, RewardPropsItem)

public:
    static constexpr int AssetId = 401;
    /// The offer's payout; nothing when this life of the prop is over.
    void OnRewarded();

protected:
    void OnBossEnter() override;
};

/// The box of cash (402), made by price pads: coins for an ad.
class BoxOfCash : public RewardPropsItem {
    ENG_TYPE(BoxOfCash, RewardPropsItem)

public:
    static constexpr int AssetId = 402;
    static constexpr int CoinPickups = 10;
    static constexpr int CoinPickupAsset = 22001;
    static constexpr float PayDelay = 1.0f;
    /// The offer's payout of `amount` coins; nothing when this life of the prop is over.
    void OnRewarded(int amount);

protected:
    void OnBossEnter() override;
};

/// The box of diamonds: 403 asks for an ad through its dialog, 405 (a new floor's box) pays at once.
class BoxOfDiamond : public RewardPropsItem {
    ENG_TYPE(BoxOfDiamond, RewardPropsItem)

public:
    static constexpr int AdAssetId = 403;
    static constexpr int FreeAssetId = 405;
    static constexpr int DiamondPickups = 20;
    static constexpr int DiamondPickupAsset = 404;
    static constexpr float PayDelay = 1.0f;
    static constexpr int SkinGuideLevel = 3;
    static constexpr const char* HasBoxOfDiamondsInNewFloor = "HasBoxOfDiamondsInNewFloor";
    static constexpr const char* HasUnlockedSkin = "HasUnlockedSkin";
    static void Reflect(eng::Reflector<BoxOfDiamond>& r);

    bool needAds = false;  ///< opened through the ad dialog
    int diamondCount = 0;  ///< what a box without ad pays

    void OnSpawn(PrefabPoolManager& ppm) override;
    /// Pays `diamond` once per life, then closes the box.
    void OnRewarded(int diamond);
    /// Removes the box; an ad box brings the next one after the wait. Once per life.
    void OnClosed();

    /// The wait's completion: the next ad box beside the floor's first settlement counter.
    static void CreateNextAdBox();

protected:
    void OnBossEnter() override;

private:
    bool paid_ = false;
    bool closed_ = false;
};

}  // namespace RKGame
