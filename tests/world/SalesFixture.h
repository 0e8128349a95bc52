/*
 * Prepares a small, fully known world and gives the tests short helpers to drive it. Resources,
 * item rows and asset rows are all written before boot, because starting the floor is what reads
 * them; a test that wants another layout has to write it before it starts the floor. After that a
 * test moves units by hand, steps frames together with a fixed wall clock, and reads the result
 * from the live game objects. The static helpers look these objects up in the game manager at each
 * call, so they work only once the floor has started.
 */
#pragma once
// The world fixture with the packaged counter, start pile, coins and truck package, a real boss and
// an AI porter stand-in. Floor 1: a settlement counter (building 1) and the start pile (building 2,
// 25 coins). The wall clock is fixed and moves with the frames, so carrier cool-downs pass.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "world/actors/Boss.h"
#include "world/actors/CarryItemHelper.h"
#include "world/actors/ActorsTypes.h"
#include "world/actors/Porter.h"
#include "engine/WallClock.h"
#include "engine/physics/Collider.h"
#include "world/EffectBase.h"
#include "world/MoneyPickups.h"
#include "world/SettlementClerk.h"
#include "world/Treasury.h"
#include "world/WorldFixture.h"

namespace test {

class Sales : public World {
protected:
    // Each id must equal the number after the # in the prefab name used during set-up, as 20001 in
    // Coin#20001, since pools and spawning go by the number.
    static constexpr int CoinAsset = 20001, DoubleCoinAsset = 220011, CoinPickupAsset = 22001, DiamondPickupAsset = 404,
                         PackageAsset = 22099, CounterAsset = 30101, ShipAsset = 30102, PileAsset = 30121,
                         StandAsset = 30111, SaleEffect = 12004, CollectEffect = 12006, GoodsAsset = 21020,
                         GearAsset = 21021, BossAsset = 29001, PorterAsset = 29002, AdBoxAsset = 403,
                         FreeBoxAsset = 405;
    // Ids of rows in the item table filled in SetUp, not asset ids: row 12 spawns asset 21020.
    static constexpr int Cotton = 12, Ore = 13, GearItem = 25;
    static constexpr float kStep = 0.02f;

    // The base set-up has to run first: its asset table, which still holds its own boss row, is
    // edited here rather than built anew.
    void SetUp() override {
        World::SetUp();
        RKGame::RegisterActorTypes();
        eng::WallClock::SetFixed(1'750'000'000'000);
        // The first field is the item id and the fourth the asset to spawn. Cotton and ore share
        // asset 21020, so only the row handed to Init tells the two apart.
        items = {"|1|coins|1|20001|0|0.3,0.05,0.3|-1", "|2|diamond|1|20002|0|0.3,0.1,0.3|-1",
                 "|12|cotton|2|21020|5|0.5,0.25,0.5|-1", "|13|ore|2|21020|1|0.5,0.25,0.5|-1",
                 "|25|gear|3|21021|0|0.5,0.25,0.5|-1"};
        // The row ends in 29001, the boss prefab written further down.
        skins = {"|0|0|s0|-1|0|29001"};
        for (const char* packaged :
             {"World/Money/Coin#20001", "World/Money/DoubleCoin#220011", "World/Money/CoinPickup#22001",
              "World/Money/DiamondPickup#404", "World/Settlement/TruckPackage#22099",
              "World/Settlement/SettlementClerk#30101", "World/Settlement/ShipSettlementClerk#30102",
              "World/Settlement/InitCoinPlace#30121", "World/Settlement/Treasury#30111"})
            CopyPackaged(packaged);
        // Writes a prefab with just a name and the given JSON body, enough for units whose looks
        // do not matter.
        auto unit = [&](const std::string& name, const std::string& body) {
            resources.Write(Cat({"Prefabs/", name, ".prefab"}), Cat({R"({"name": ")", name, R"(", )", body, "}"}));
        };
        // No self-removal: the tests count the effects that were made.
        unit("Sale#12004", R"("components": [{"type": "EffectBase"}])");
        // Carries the same component as the sale effect, so EffectsUnder counts both kinds alike.
        unit("Collect#12006", R"("components": [{"type": "EffectBase"}])");
        unit(
            "Goods#21020",
            R"("components": [{"type": "ResourceItem"}, {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.25, 0.5]}])");
        unit("GearPart#21021", R"("components": [{"type": "ResourceItem"}])");
        unit("AdBox#403", R"("components": [{"type": "BoxOfDiamond"}])");
        unit("FreeBox#405", R"("components": [{"type": "BoxOfDiamond"}])");
        // Shared template for boss and porter. An "@" value refers to the child node of that name.
        // The body is kinematic, so it stays where a test puts it and still takes part in trigger
        // contacts; its collider is centred 0.5 above the origin, which TriggerCentre allows for.
        const std::string carrier =
            R"("components": [{"type": "%KIND%", "collectPoint": "@Collect"}, {"type": "CarryItemHelper", "liftPoint": "@Lift"},
              {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [0.6, 1, 0.6]}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false}],
            "children": [{"name": "Lift", "transform": {"localPosition": [0, 1, 0.4]}}, {"name": "Collect", "transform": {"localPosition": [0, 1, 0]}}])";
        auto carrierPrefab = [&](const std::string& name, const std::string& kind, const std::string& tag) {
            std::string text = carrier;
            // Six is the length of the placeholder. The edit is made on a copy, so the template
            // still has its placeholder for the second carrier.
            text.replace(text.find("%KIND%"), 6, kind);
            resources.Write(Cat({"Prefabs/", name, ".prefab"}),
                            Cat({R"({"name": ")", name, R"(", "tag": ")", tag, R"(", )", text, "}"}));
        };
        carrierPrefab("Boss#29001", "Boss", "Player");
        carrierPrefab("Porter#29002", "Porter", "AIPorter");
        // By default the layout has no diamonds; a later call overwrites the same file.
        WriteLayout(0);
        std::string extra =
            AssetRows({"Coin#20001", "DoubleCoin#220011", "CoinPickup#22001", "DiamondPickup#404", "TruckPackage#22099",
                       "SettlementClerk#30101", "ShipSettlementClerk#30102", "InitCoinPlace#30121", "Treasury#30111",
                       "Sale#12004", "Collect#12006", "Goods#21020", "GearPart#21021", "AdBox#403", "FreeBox#405",
                       "Boss#29001", "Porter#29002"});
        // The coin item's asset takes the id the base fixture gave its boss.
        const size_t at = assetTable.find(R"(<AssetInfo AID="20001" NWE="Boss#20001")");
        // Cuts the whole row, from its opening bracket through the two characters of "/>". The row
        // must be present, because erase throws when the search found nothing.
        assetTable.erase(at, assetTable.find("/>", at) + 2 - at);
        // Goes in after the old row is gone, so id 20001 has a single owner.
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
    }

    // The world is torn down while the clock is still fixed. The clock is static, so without the
    // reset later tests would inherit the frozen time.
    void TearDown() override {
        World::TearDown();
        eng::WallClock::UseSystem();
    }

    /// Floor 1: the counter at the root's origin, the start pile 20 units away, the boss far from both.
    void WriteLayout(int initDiamond) {
        // InitCoinPlaceId names the building whose Index is 2, the pile asset; the two must change
        // together.
        resources.Write("Prefabs/Layout#11001.prefab",
                        Cat({R"({"name": "Layout1", "components": [{"type": "LevelConfigAsset", "config": {
            "InitCoin": 25, "InitDiamond": )",
                             std::to_string(initDiamond), R"(, "PlayerInitPosition": [0, 0, -40],
            "InitBuildings": [1, 2], "InitCoinPlaceId": 2, "InitUnlockFloors": [],
            "allBuildingConfig": [{"AssetId": 30101, "Index": 1, "LocalPos": [0, 0, 0]}, {"AssetId": 30121, "Index": 2, "LocalPos": [-20, 0, 0]}]}}]})"}));
    }

    void CopyPackaged(const std::string& path) {
        // Only the last path segment is kept: World/Money/Coin#20001 is stored as
        // Prefabs/Coin#20001.prefab. A failed assertion returns from this method alone, so SetUp
        // still runs on with the failure recorded.
        std::ifstream in(std::string(TW_RESOURCES_DIR).append("/Resources/Prefabs/").append(path).append(".prefab"));
        ASSERT_TRUE(in) << path;
        std::stringstream s;
        s << in.rdbuf();
        resources.Write(Cat({"Prefabs/", path.substr(path.rfind('/') + 1), ".prefab"}), s.str());
    }

    /// Boots with the pools and starts floor 1.
    void StartFloor() {
        // The order matters: booting creates the pool manager, the pools get their sizes, and only
        // then does the scene spawn from them.
        Boot();
        auto* pools = RKGame::PrefabPoolManager::Instance();
        for (int id : {CoinAsset, DoubleCoinAsset, CoinPickupAsset, DiamondPickupAsset, PackageAsset, CounterAsset,
                       ShipAsset, PileAsset, StandAsset, SaleEffect, CollectEffect, GoodsAsset, GearAsset, AdBoxAsset,
                       FreeBoxAsset, BossAsset, PorterAsset}) {
            // Goods, packages and coins appear in bulk, the rest singly.
            const int count = (id == GoodsAsset || id == PackageAsset || id == CoinAsset) ? 100 : 1;
            // Keys and values are parallel lists. A known id keeps its slot and has only its count
            // changed; a second key would leave two entries for one id.
            auto known = std::find(pools->PoolKeys.begin(), pools->PoolKeys.end(), id);
            if (known != pools->PoolKeys.end()) {
                pools->PoolValues[static_cast<size_t>(known - pools->PoolKeys.begin())].Count = count;
                continue;
            }
            pools->PoolKeys.push_back(id);
            RKGame::PrefabPool pool;
            pool.Count = count;
            pools->PoolValues.push_back(std::move(pool));
        }
        MakeScene();
        ASSERT_NE(Counter(), nullptr);
        ASSERT_NE(TheBoss(), nullptr);
        // Out of the arrival lift at once: the ride itself is not what these tests look at.
        TheBoss()->transform()->SetParent(nullptr, true);
        // Play begins before the boss is moved off, so every test starts with him outside all
        // triggers.
        GM().SetGameState(RKGame::GameState::Playing);
        SendBossAway();
    }

    /// Frames of one physics step each, the wall clock moving along.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, 20 ms a frame, so code run in the frame already reads the new
            // time.
            eng::WallClock::Advance(static_cast<int64_t>(kStep * 1000));
            RunFrames(1, kStep);
        }
    }
    // Adding a half rounds to the nearest frame: 0.5 s gives 25 frames, even if the float quotient
    // falls just under 25.
    void StepSeconds(float seconds) { Step(static_cast<int>(seconds / kStep + 0.5f)); }

    // The first live counter, or null; references whose unit is gone are passed over.
    static RKGame::SettlementClerk* Counter() {
        for (const auto& ref : GM().SettlementClerks())
            if (auto* c = ref.get()) return c;
        return nullptr;
    }
    static RKGame::Treasury& Pile() { return *Counter()->treasury.get(); }
    static RKGame::Boss* TheBoss() { return GM().m_boss.get(); }
    // Found by type rather than by building id, so it holds for any layout with one such pile.
    static RKGame::InitCoinPlace* StartPile() {
        for (const auto& ref : GM().buildings())
            if (auto* p = dynamic_cast<RKGame::InitCoinPlace*>(ref.get())) return p;
        return nullptr;
    }
    // The row is dereferenced unchecked, so the id must be one listed in SetUp.
    static const RKGame::DRItem& Row(int itemId) { return *Items().ItemTables->GetDataRow(itemId); }

    // The unit becomes a particular item only through Init with its row. On a failed spawn the
    // test is marked failed but goes on, so callers have to cope with null.
    static RKGame::ResourceItem* MakeItem(int itemId, eng::Vector3 at = {0, 0, 0}) {
        auto* item = dynamic_cast<RKGame::ResourceItem*>(
            Creator().CreateUnit(Row(itemId).ItemAssetId(), nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(item, nullptr);
        if (item) item->Init(Row(itemId));
        return item;
    }
    /// Puts `n` items of `itemId` on the carrier's stack.
    static void Load(RKGame::Porter& porter, int itemId, int n) {
        for (int i = 0; i < n; ++i) {
            auto* item = MakeItem(itemId, porter.transform()->position());
            if (item) {
                EXPECT_TRUE(porter.AddItem(*item));
            }
        }
    }
    RKGame::Porter* MakePorter(eng::Vector3 at) {
        auto* porter = dynamic_cast<RKGame::Porter*>(
            Creator().CreateUnit(PorterAsset, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(porter, nullptr);
        return porter;
    }

    /// The world centre of the collider on `object`'s own node.
    static eng::Vector3 TriggerCentre(eng::Component& on) {
        // The half unit taken off is the height of a carrier's collider centre. A carrier put at
        // the returned point has its body centred in the trigger instead of half a unit too high.
        auto* c = on.GetComponent<eng::Collider>();
        EXPECT_NE(c, nullptr);
        return c ? c->bounds().center - eng::Vector3{0, 0.5f, 0} : on.transform()->position();
    }
    static void Put(eng::Component& unit, eng::Vector3 at) { unit.transform()->set_position(at); }
    static void SendBossAway() { Put(*TheBoss(), {0, 0, -60}); }

    /// Effects of that asset standing under `parent` (they never remove themselves here).
    static int EffectsUnder(eng::Transform* parent) {
        // Looks at direct children only and skips inactive ones.
        int n = 0;
        for (int i = 0; i < parent->childCount(); ++i)
            if (parent->GetChild(i)->GetComponent<RKGame::EffectBase>() &&
                parent->GetChild(i)->gameObject()->activeSelf())
                ++n;
        return n;
    }
    /// Coins of the list that left: flying, or already back in their pool.
    static int Sent(const std::vector<RKGame::SpawnRef<RKGame::ReceiveItem>>& coins) {
        int n = 0;
        // Adds one for an empty reference or a flying coin. Callers must copy the coin list before
        // the collection, since the owner clears its own.
        for (const auto& c : coins) n += !c || c->IsFlying();
        return n;
    }
};

}  // namespace test
