#pragma once
// The pile of money beside a settlement counter or a making part's money point. Sales add to its
// saved amount; the boss walking in takes the whole amount and the pile flies to him.
#include <cstdint>
#include <memory>
#include <vector>

#include "data/SoundIds.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "shell/PoolPrefabBase.h"

namespace eng {
class Collider;
class TextLabel3D;
class Transform;
}  // namespace eng

namespace RKGame {

struct BuildingData;
class GearSettlementPart;
class LookAtCamera;
class Porter;
class ReceiveItem;

class Treasury : public eng::Component {
    ENG_TYPE(Treasury, eng::Component)

public:
    static constexpr const char* TAG = "Treasury";
    static constexpr int CDms = 500;
    static constexpr int coinAssetId = 1;
    static constexpr int DoubleCoinAsset = 220011;
    static constexpr int EnterSound = SoundId::CollectPile;
    static constexpr int CoinBatch = 25;
    static constexpr float InterstitialDelay = 1.0f;
    static constexpr const char* InterstitialPlacement = "get_reward";
    static void Reflect(eng::Reflector<Treasury>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Transform> storagePoint;  ///< the pile's origin; coins are its children
    eng::Ref<eng::Transform> clerkPoint;    ///< where new coins start
    eng::Ref<eng::Transform> bubbleImage;   ///< the amount bubble
    eng::Ref<eng::TextLabel3D> cashText;
    eng::Ref<LookAtCamera> lookAtCamera;
    int MaxShownCashes = 795;
    bool isBossInsideTreasury = false;
    std::vector<SpawnRef<ReceiveItem>> coins;  ///< in order of placement
    eng::Vector2 restoreArea{3, 5};             ///< columns, rows of one layer
    int64_t startTimeStamp = 0;                 ///< Unix ms of the last collect effect
    std::shared_ptr<BuildingData> buildingData;
    double floatCoin = 0;  ///< the running amount with its fraction, which is not saved
    int index = 0;         ///< position in the record's lists
    eng::RoutineHandle delayedAd;

    /// Restores the pile from the record; grows the record's lists to reach `index`.
    void Init(std::shared_ptr<BuildingData> data, int index);
    enum class SaleCoins { Shown, None };
    /// Where a sale's money goes: to the player at once while the boss stands inside, else onto the
    /// pile (AddCoin). With `Shown`, the sale's coins also fly to the boss standing inside.
    void Sell(int price, SaleCoins shown);
    /// A sale of value `coin` onto the pile (while the boss stands inside, its coins fly to him).
    void AddCoin(int coin);
    void SetCashText();
    /// The saved amount; 0 before Init.
    int SavedAmount() const;
    eng::Vector3 GetCoinPosition(int index) const;
    /// The layer of the top coin of a pile of `n` coins; -1 when empty.
    static int HeightIndex(int n);
    /// Height of the bubble over a pile of `n` coins.
    static float BubbleHeight(int n);
    void CreateACoin();

    eng::Routine CollectCoins(std::vector<SpawnRef<ReceiveItem>> pile);
    eng::Routine CreateCoinsDelay(int batches);
    eng::Routine DelayShowInterstitial();

    /// The boss's entry and exit (also reachable without physics).
    void BossEnter();
    void BossExit();

protected:
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StoreAmount();
    void SaveAmount(int amount);
    void PlaceBubble(bool local);
    void StopDelayedAd();
    void OnCoinArrived();
};

/// The trigger of a making part's money point: hands the boss and the porters to that part.
class TreasuryTrigger : public eng::Component {
    ENG_TYPE(TreasuryTrigger, eng::Component)

public:
    static void Reflect(eng::Reflector<TreasuryTrigger>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<Treasury> treasury;
    eng::Ref<GearSettlementPart> gearSettlementPart;
    eng::Ref<eng::Transform> PieceMoneyTrasf;

protected:
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
};

}  // namespace RKGame
