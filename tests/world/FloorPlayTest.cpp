// The packaged floors 2 to 10 as a player meets them: every pad opens in order, goods reach the counters
// and the making parts by the boss's hands and by a hired porter, the lift opens, and each floor's prices
// fit its income.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "world/actors/AIPorter.h"
#include "world/actors/Boss.h"
#include "world/actors/CarryItemHelper.h"
#include "data/DRItem.h"
#include "data/DRRecruitmentConfig.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Transform.h"
#include "engine/navigation/NavMesh.h"
#include "engine/WallClock.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "game/GameBoot.h"
#include "screens/UIMainForm.h"
#include "shell/GameEntry.h"
#include "shell/ResourceExtension.h"
#include "screens/UIFactoryImprovement.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/FactoryImprovement.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/ItemConverter.h"
#include "world/LevelEnvironment.h"
#include "world/Lift.h"
#include "world/PriceFloor.h"
#include "world/ResourceItem.h"
#include "world/SettlementClerk.h"
#include "world/Treasury.h"
#include "world/UnlockPreview.h"
#include "world/Worker.h"

namespace test {
namespace {

using namespace RKGame;

// Runs the booted game in frames of 1/45 second, with the wall clock moving in step, and checks
// the floors' layouts, deliveries and prices. The fixture brings the game to a floor, opens its
// pads through the saved building record and sets the boss down where goods are taken or given.
// One test follows goods through each of floors 2 to 10, one compares colliders on floor 1, and
// one simulates purchases on all ten floors against pace.json. The tests share the game's
// singletons, so a floor must be booted and playing before the helpers that read GM() are used.
constexpr float kDt = 1.0f / 45.0f;

class FloorPlayTest : public GameBoot {
protected:
    // The carriers' give-and-take pace reads the wall clock; here it moves with the frames.
    void SetUp() override {
        GameBoot::SetUp();
        // The clock is pinned here and afterwards moves only through Frames, so the pace doesn't
        // depend on how fast the machine runs the test.
        eng::WallClock::SetFixed(1'750'000'000'000);
    }
    void TearDown() override {
        GameBoot::TearDown();
        // The system clock returns only after the base teardown, so the game shuts down on the
        // same clock it played on.
        eng::WallClock::UseSystem();
    }
    // Advances the wall clock and the player together. A frame is about 22.2 ms but the clock
    // takes whole milliseconds, so the fraction is carried over: four frames advance 22 ms and the
    // fifth 23, about 111 ms for five. Dropping the fraction would let the wall clock fall behind
    // game time.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clockMs_ += kDt * 1000.0;
            const auto whole = static_cast<int64_t>(clockMs_);
            clockMs_ -= static_cast<double>(whole);
            eng::WallClock::Advance(whole);
            if (eng::Player* p = eng::Player::Current()) p->Frame(kDt);
        }
    }
    // Tests the condition before each frame, so one that already holds costs no frames. It is
    // called once more for the result, so a condition that counts things must bear being asked
    // twice about the same frame.
    bool Until(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames && !done(); ++i) Frames(1);
        return done();
    }
    double clockMs_ = 0;

    void BootToLevel(int level) {
        Boot();
        Frames(1);
        GameEntry::Setting()->SetBool("EULA", true);
        ASSERT_TRUE(Until(
            [] {
                // The manager may not exist yet during the boot, so it is checked for null here;
                // GM() dereferences it unchecked and has to wait until this has passed.
                GameManager* gm = GameManager::Instance();
                return gm && gm->mainform.get() && gm->environment();
            },
            900));
        if (level != 1) {
            // EnterNewLevel is given no floor number, so the record is set first; the check below
            // confirms that the manager arrived at that floor.
            ProxyManager::UserProxy()->SetLevel(level);
            GM().EnterNewLevel(false);
        }
        ASSERT_EQ(GM().currentLevelNumber(), level);
        ASSERT_TRUE(Until([] { return GM().gameState() == GameState::Playing; }, 400));
    }
    static GameManager& GM() { return *GameManager::Instance(); }
    static BuildingProxy& Saved() { return *ProxyManager::BuildingProxy(); }
    static Boss& TheBoss() { return *GM().m_boss.get(); }

    /// Pays the first open pad again and again, as a player eventually does; the order is the pads'.
    static std::vector<int> UnlockEverything() {
        std::vector<int> order;
        // The list is read afresh each round because paying a pad can add others. The limit of 64
        // ends the loop if a pad stays at the front; the caller then notices from the length of
        // the order.
        for (int guard = 0; guard < 64 && Saved().UnlockBuildings() && !Saved().UnlockBuildings()->empty(); ++guard) {
            auto pad = Saved().UnlockBuildings()->front();
            // The pad's floor piece is recycled before its building is created, so the paid pad
            // doesn't remain beside what it unlocked.
            for (const auto& u : GM().allElements())
                if (auto* floor = dynamic_cast<PriceFloor*>(u.get());
                    floor && floor->priceFloorPoolTransform.Index == pad->id)
                    floor->DoRecycle();
            order.push_back(pad->id);
            GM().CreateUnlockBuilding(pad);
        }
        return order;
    }

    // Counts only the asked kind, as the stack may hold a mixture; a boss without a stack counts
    // as carrying nothing.
    static int Carried(ItemCollectType kind) {
        int n = 0;
        if (CarryItemHelper* stack = TheBoss().carryItemHelper.get())
            for (ResourceItem* item : stack->resourceItems())
                if (item && item->itemCollectType() == kind) ++n;
        return n;
    }
    // Aims at the first enabled trigger, since a trigger can lie away from its object's origin.
    // Without one, the object's own position is used.
    static eng::Vector3 TriggerCentre(eng::Component& c) {
        for (eng::Collider* col : c.gameObject()->GetComponents<eng::Collider>())
            if (col->isTrigger() && col->enabled()) return col->bounds().center;
        return c.transform()->position();
    }
    /// Puts the boss down at once, as if it had walked there.
    void Teleport(eng::Vector3 at) {
        // The height is dropped because a trigger's centre may hang above the floor; the frames
        // that follow let the game notice the boss's new place.
        GM().GetBossTransform()->set_position({at.x, 0, at.z});
        Frames(3);
    }
    // Finds the first storage with stock whose first resource type is of the wanted kind, judged
    // by its item row. Returns null if none has any, so callers check before walking there.
    static GoodsStorage* StorageHolding(ItemCollectType kind) {
        for (const auto& s : GM().GoodsStorages()) {
            GoodsStorage* storage = s.get();
            if (!storage || storage->ItemCount() == 0) continue;
            const auto& items = storage->buildingData->resourceType();
            auto* rows = GameEntry::DataTable()->GetDataTable<DRItem>();
            if (!items.empty() && rows->GetDataRow(items.front()) &&
                static_cast<ItemCollectType>(rows->GetDataRow(items.front())->Type()) == kind)
                return storage;
        }
        return nullptr;
    }
};

class FloorPlayByLevel : public FloorPlayTest, public ::testing::WithParamInterface<int> {};

// The steps build on each other: the pads are opened first, then time passes so that storages
// fill, and only then are goods carried. Moving a delivery ahead of the waits would leave
// StorageHolding with nothing to find.
TEST_P(FloorPlayByLevel, EveryPadOpensGoodsReachTheirBuyersAndTheLiftOpens) {
    const int level = GetParam();
    BootToLevel(level);
    // The layout is kept as a copy, so what was built can be compared with it after the floor has
    // changed.
    const LevelConfig layout = GM().currentLevelConfig();
    EXPECT_TRUE(layout.Inconsistencies().empty());
    Lift* lift = GM().goUpLift.get();
    ASSERT_NE(lift, nullptr);
    EXPECT_TRUE(lift->CheckLocking());
    // While locked the lift's pad shows its price with the lock.
    ASSERT_NE(lift->lockedCountUI.get(), nullptr);
    EXPECT_TRUE(lift->lockedCountUI->gameObject()->activeInHierarchy());
    EXPECT_EQ(lift->lockedCountUI->shown(), lift->countUI->shown());
    eng::NavMeshHit hit;  // the porters and the overseer walk on the floor's ground
    ASSERT_NE(eng::NavMesh::World(), nullptr);
    EXPECT_TRUE(eng::NavMesh::World()->hasMesh());
    // Checks that walkable ground lies within half a unit of three places: one near the front, the
    // lift and one at the side.
    for (eng::Vector3 at : {eng::Vector3{0, 0, -8}, lift->transform()->position(), eng::Vector3{9, 0, 1.8f}})
        EXPECT_TRUE(eng::NavMesh::SamplePosition(at, 0.5f, hit)) << at.x << "," << at.z;

    const std::vector<int> order = UnlockEverything();
    // The count catches a pad that never came up or came up twice; the sets below then compare the
    // building ids themselves with the layout's.
    EXPECT_EQ(order.size(), layout.allPriceConfig.size());
    std::set<int> built, every;
    for (const auto& b : GM().buildings())
        if (Building* building = b.get()) built.insert(building->buildingId);
    for (const auto& record : layout.allBuildingConfig) every.insert(record.Index);
    EXPECT_EQ(built, every);
    for (const auto& b : GM().buildings()) {
        if (auto* worker = dynamic_cast<Worker*>(b.get())) {
            EXPECT_TRUE(worker->conveyorBelt) << worker->buildingId;
        }
    }

    // The lift's lock shrinks away and its trigger takes the boss.
    Frames(static_cast<int>(3 / kDt));
    EXPECT_FALSE(lift->CheckLocking());
    ASSERT_TRUE(lift->liftCollider);
    EXPECT_TRUE(lift->liftCollider->enabled());

    // Sixteen more seconds give the workers time to put something in every storage, which the
    // deliveries below draw on.
    Frames(static_cast<int>(16 / kDt));
    for (const auto& s : GM().GoodsStorages()) {
        if (GoodsStorage* storage = s.get()) {
            EXPECT_GT(storage->ItemCount(), 0) << "storage " << storage->buildingId;
        }
    }

    // Goods carried by the boss reach every counter.
    ASSERT_FALSE(GM().SettlementClerks().empty());
    for (const auto& c : GM().SettlementClerks()) {
        SettlementClerk* clerk = c.get();
        ASSERT_NE(clerk, nullptr);
        // Looked up again for each counter, because an earlier round may have emptied the storage
        // used before.
        GoodsStorage* storage = StorageHolding(ItemCollectType::Stack);
        ASSERT_NE(storage, nullptr);
        Teleport(TriggerCentre(*storage));
        ASSERT_TRUE(Until([] { return Carried(ItemCollectType::Stack) > 0; }, 200))
            << "storage " << storage->buildingId;
        // The baseline is read after loading and before stepping to the counter, so the rise comes
        // from this delivery or later sales. A counter without a treasury starts from 0 and then
        // fails the wait, which asks for one.
        const int before = clerk->treasury ? clerk->treasury->SavedAmount() : 0;
        Teleport(TriggerCentre(*clerk));
        EXPECT_TRUE(Until([&] { return clerk->treasury && clerk->treasury->SavedAmount() > before; }, 400))
            << "counter " << clerk->buildingId;
        // The result is ignored on purpose: this only lets the stack drain, for up to 600 frames,
        // so that the next round's load is likely to be a new one.
        Until([] { return Carried(ItemCollectType::Stack) == 0; }, 600);
    }

    // Gears carried by the boss land on every making part.
    for (const auto& p : GM().GearSettlementParts()) {
        GearSettlementPart* part = p.get();
        ASSERT_NE(part, nullptr);
        GoodsStorage* gears = StorageHolding(ItemCollectType::Gear);
        ASSERT_NE(gears, nullptr);
        Teleport(TriggerCentre(*gears));
        ASSERT_TRUE(Until([] { return Carried(ItemCollectType::Gear) > 0; }, 200));
        std::vector<TreasuryTrigger*> zones = part->GetComponentsInChildren<TreasuryTrigger>();
        ASSERT_FALSE(zones.empty());
        Teleport(TriggerCentre(*zones.back()));
        // Either sign will do, since a gear that completes a product may show in the count and not
        // in the percentage.
        EXPECT_TRUE(Until([&] { return part->finishPercent > 0 || part->finishCount > 0; }, 300))
            << "part " << part->buildingId;
        Until([] { return Carried(ItemCollectType::Gear) == 0; }, 600);
    }

    // A hired porter carries on its own while the boss stands aside: on the floor where porters first
    // appear and on the busiest one (the walk is the same on the others).
    if (GM().Recruitment() && (level == 2 || level == 10)) {
        ASSERT_TRUE(Until([] { return !GM().AiPorterPlatforms().empty(); }, 100));
        // The boss is set down 3.5 units in front of the lift, so that it doesn't do the porter's
        // work.
        Teleport(GM().environment()->liftPosition()->position() + eng::Vector3{0, 0, 3.5f});
        AiPorterPlatform* platform = GM().AiPorterPlatforms().front().get();
        ASSERT_NE(platform, nullptr);
        platform->MakeDeal(false);
        // Only a counter or a making part takes goods from a porter's stack.
        int carried = 0, loaded = 0, handedOver = 0;
        // Follows the porter's stack from frame to frame: 0, 2, 1 gives two loaded and one handed
        // over, which ends the wait. The extra call Until makes afterwards adds nothing, because
        // the count is then equal to the one remembered. Before a porter appears the stack reads
        // 0.
        Until(
            [&] {
                AIPorter* porter = platform->AiPorter.get();
                const int now = porter ? porter->GetResourceItemsCount() : 0;
                if (now > carried) loaded += now - carried;
                if (now < carried) handedOver += carried - now;
                carried = now;
                return handedOver > 0;
            },
            static_cast<int>(120 / kDt));
        EXPECT_GT(loaded, 0) << "the porter never loaded on floor " << level;
        EXPECT_GT(handedOver, 0) << "no porter delivery on floor " << level;
    }
}

// The upper end of Range is left out, so this runs floors 2 to 10.
INSTANTIATE_TEST_SUITE_P(Floors, FloorPlayByLevel, ::testing::Range(2, 11));

// Floor 1's stock along the walls blocks the boss, so it must keep off every pad, building and lift
// the floor shows, before and after the pads are paid.
TEST_F(FloorPlayTest, FloorOnesStockStandsClearOfItsPadsBuildingsAndLifts) {
    BootToLevel(1);
    eng::Transform* scenery = GM().environment()->transform();
    eng::Transform* decor = scenery->Find("Decor");
    eng::Transform* walls = scenery->Find("Walls");
    ASSERT_TRUE(decor && walls);
    // Inactive children are included, so stock that is switched off at the moment is compared too.
    const std::vector<eng::Collider*> stock = decor->gameObject()->GetComponentsInChildren<eng::Collider>(true);
    ASSERT_GE(stock.size(), 4u);
    // Climbs the parents from the given transform, which itself counts as under the root if it is
    // the root.
    auto under = [](eng::Transform* t, eng::Transform* root) {
        for (; t; t = t->parent())
            if (t == root) return true;
        return false;
    };
    // Gathers the other colliders anew on each call, because paying the pads replaces units; the
    // stock is gathered once and reused.
    auto check = [&](const char* when) {
        std::vector<eng::Collider*> others;
        for (const auto& u : GM().allElements())
            if (TUnit* unit = u.get())
                for (eng::Collider* c : unit->gameObject()->GetComponentsInChildren<eng::Collider>(true))
                    others.push_back(c);
        // The stock itself would always overlap its own bounds, and it stands along the walls, so
        // both branches are left out.
        for (eng::Collider* c : scenery->gameObject()->GetComponentsInChildren<eng::Collider>(true))
            if (!under(c->transform(), decor) && !under(c->transform(), walls)) others.push_back(c);
        int looked = 0;
        for (eng::Collider* other : others) {
            if (other->gameObject()->GetComponent<BubbleShowArea>()) continue;  // nearness, not ground
            ++looked;
            // Whole bounds are compared, not exact shapes, which asks for a little more room than
            // the shapes alone might need.
            for (eng::Collider* block : stock)
                EXPECT_FALSE(block->bounds().Intersects(other->bounds()))
                    << when << ": " << block->gameObject()->name() << " on " << other->gameObject()->name();
        }
        // Without this, a floor where nothing was gathered would pass with no comparison made.
        EXPECT_GT(looked, 5) << when;
    };
    check("at the start");
    UnlockEverything();
    // The new buildings need time to rise to full size; their bounds would be too small if
    // compared at once.
    Frames(static_cast<int>(3 / kDt));
    check("all built");
}

// A rough clock of each floor, the one tools/floor-layouts/make_floors.py tunes the prices to and
// FloorPaceTest checks against the touch-only bot: whatever is cheapest is bought as soon as the coins
// suffice (coin pads, each porter's hire, cart and shoes, one step in the factory office, the lift once
// it opens); the workers doze off until slapped, and the boss carries only so many goods a second.
// The tool owns the clock's constants and writes them, with its figures, to pace.json; here the clock
// runs on the floors as the game loads them and must come to the tool's figures.
TEST_F(FloorPlayTest, EachFloorsPricesTakeAFewMinutesOfItsIncome) {
    const std::string pacePath = std::string(TW_SOURCE_ROOT) + "/tools/floor-layouts/pace.json";
    std::ifstream paceFile(pacePath);
    ASSERT_TRUE(paceFile) << "cannot read " << pacePath;
    const eng::Json pace = eng::TryParseJson(std::string(std::istreambuf_iterator<char>(paceFile), {}));
    ASSERT_TRUE(pace.is_object() && pace.contains("minutes")) << pacePath << " is not the tool's pace file";
    // A rate that the file lacks reads as 0, which makes the product below 0 and fails there. The
    // start time isn't part of that product and simply counts as 0.
    const float kItemsPerSecond = pace.value("itemsPerSecond", 0.0f), kAwake = pace.value("awake", 0.0f),
                kBossItemsPerSecond = pace.value("bossItemsPerSecond", 0.0f),
                kStartSeconds = pace.value("startSeconds", 0.0f);
    ASSERT_GT(kItemsPerSecond * kAwake * kBossItemsPerSecond, 0) << pacePath << " lacks a rate";
    BootToLevel(1);
    auto* rows = GameEntry::DataTable()->GetDataTable<DRItem>();
    int lastLift = 0;
    // One boot serves all ten floors; floor 1 is already loaded, and the later ones are entered in
    // order so that lift prices can be compared.
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        if (level > 1) {
            ProxyManager::UserProxy()->SetLevel(level);
            GM().EnterNewLevel(false);
        }
        const LevelConfig layout = GM().currentLevelConfig();
        UnlockEverything();
        Frames(static_cast<int>(1.5f / kDt));  // the new buildings rise to their size

        // What a worker's goods are worth once the converters of its belt stand, and what a gear pays.
        std::map<int, Building*> byId;
        // All buildings really stand by now, so the map can answer for any of them; which ones
        // count at a given moment is decided by the simulated set. The pointers are for this floor
        // only and are gathered again on the next.
        for (const auto& b : GM().buildings())
            if (Building* building = b.get()) byId[building->buildingId] = building;
        float gearPay = 0;
        for (const auto& p : GM().GearSettlementParts())
            if (GearSettlementPart* part = p.get()) {
                // A part's price is spread over all the gears it needs: a price of 60 with needs
                // of 2, 3 and 1 pays 10 a gear. The best-paying part sets the figure for the
                // floor.
                int needs = 0;
                for (int n : part->needs) needs += n;
                if (needs > 0) gearPay = std::max(gearPay, static_cast<float>(part->price) / static_cast<float>(needs));
            }
        // Starts from what the worker makes and swaps it for the result of each standing converter
        // on its belt. Converters are tried in rising building id, the map's order, not by their
        // place along the belt.
        auto value = [&](const Worker& worker, const std::set<int>& standing) {
            int item = worker.createItemId;
            const eng::Transform* belt = worker.conveyorBelt ? worker.conveyorBelt->transform() : nullptr;
            for (const auto& [id, b] : byId) {
                auto* converter = dynamic_cast<ItemConverter*>(b);
                if (!converter || !belt || !standing.count(id)) continue;
                // In the belt's own space the same limits work however the belt is turned; a
                // converter outside them belongs to another belt.
                const eng::Vector3 local = belt->InverseTransformPoint(converter->transform()->position());
                const DRItem* row = rows->GetDataRow(item);
                if (std::abs(local.x) < 0.6f && std::abs(local.z) < 0.5f && row && row->TransformItemId() > 0)
                    item = row->TransformItemId();
            }
            const DRItem* row = rows->GetDataRow(item);
            if (!row) return 0.0f;
            return static_cast<ItemCollectType>(row->Type()) == ItemCollectType::Gear
                       ? gearPay
                       : static_cast<float>(row->Price());
        };
        // A worker earns only if its belt stands too and its goods have an outlet: a making part
        // for gears, a counter for the rest. Which outlet applies follows from what the worker
        // makes, before any conversion.
        auto ratePerSecond = [&](const std::set<int>& standing) {
            bool counter = false, part = false;
            for (int id : standing) {
                // An id without a building yields a null pointer from the map, and the cast leaves
                // it null, so it counts as neither kind.
                counter |= dynamic_cast<SettlementClerk*>(byId[id]) != nullptr;
                part |= dynamic_cast<GearSettlementPart*>(byId[id]) != nullptr;
            }
            float sum = 0;
            int selling = 0;
            for (int id : standing)
                if (auto* worker = dynamic_cast<Worker*>(byId[id]);
                    worker && worker->conveyorBelt && standing.count(worker->conveyorBelt->buildingId)) {
                    const float v = value(*worker, standing);
                    const DRItem* row = rows->GetDataRow(worker->createItemId);
                    const bool gear = row && static_cast<ItemCollectType>(row->Type()) == ItemCollectType::Gear;
                    if (gear ? part : counter) {
                        sum += v;
                        ++selling;
                    }
                }
            // An awake worker's items, as long as the boss keeps up.
            return selling ? sum * std::min(kItemsPerSecond * kAwake, kBossItemsPerSecond / static_cast<float>(selling))
                           : 0.0f;
        };
        auto stands = [&](const std::set<int>& standing, auto isKind) {
            return std::any_of(standing.begin(), standing.end(), [&](int id) { return isKind(byId[id]); });
        };
        std::vector<std::vector<int>> porterSteps;  // each porter's hire, cart and shoes prices still for sale
        for (const DRRecruitmentConfig* row :
             GameEntry::DataTable()->GetDataTable<DRRecruitmentConfig>()->GetAllDataRows())
            if (row->CardLevelId() == level)
                porterSteps.push_back({row->ShoesPrice(), row->PushcartPrice(), row->UnlockPrice()});
        std::optional<int> upgrade;
        // Keeps the cheapest first step of the three kinds. If none has a price the optional stays
        // empty, and the office is treated as bought from the start.
        for (FactoryUpgradeType type : {FactoryUpgradeType::WorkerSpeed, FactoryUpgradeType::FlowLineSpeed,
                                        FactoryUpgradeType::GoodsStorageCapacity})
            if (const auto price = UIFactoryImprovement::NextStepPrice(level, type, 0);
                price && (!upgrade || *price < *upgrade))
                upgrade = price;

        // The simulation starts from the floor's first buildings although the world already has
        // them all; from here on, only this set says what is earning.
        std::set<int> standing(layout.InitBuildings.begin(), layout.InitBuildings.end());
        // The pointer leads into the layout copy, which outlives the purchases of this floor.
        auto padOf = [&](int id) -> const PriceFloorPoolTransform* {
            for (const auto& p : layout.allPriceConfig)
                if (p.Index == id) return &p;
            return nullptr;
        };
        std::vector<int> open;  // ad pads are left: the bot never watches
        auto offer = [&](const std::vector<int>& ids) {
            for (int id : ids)
                if (const PriceFloorPoolTransform* pad = padOf(id); pad && pad->Price > 0) open.push_back(id);
        };
        offer(layout.InitUnlockFloors);
        std::set<int> paid;
        std::vector<std::vector<int>> porters;
        bool officeBought = !upgrade, liftPaid = false;
        double coins = layout.InitCoin, seconds = kStartSeconds;
        // Each round buys the one cheapest thing on sale, and time passes only when the coins fall
        // short. Buying the lift ends the floor, even with dearer pads still open.
        while (!liftPaid) {
            enum Kind { Pad, Porter, Office, TheLift } kind = Pad;
            int price = std::numeric_limits<int>::max(), which = -1;
            auto consider = [&](Kind k, int p, int key) {
                // The comparison is strict, so at equal prices the first one considered wins:
                // pads, then porters, the office and the lift.
                if (p < price) std::tie(kind, price, which) = std::tuple(k, p, key);
            };
            for (int id : open) consider(Pad, padOf(id)->Price, id);
            for (size_t n = 0; n < porters.size(); ++n)
                if (!porters[n].empty()) consider(Porter, porters[n].back(), int(n));
            if (!officeBought && stands(standing, [](Building* b) { return dynamic_cast<FactoryImprovement*>(b); }))
                consider(Office, *upgrade, 0);
            // An empty condition list counts as met, putting the lift on sale from the first
            // round. A condition naming a pad that is never offered would keep it off sale for
            // good.
            if (std::all_of(layout.LiftUnlockCondition.begin(), layout.LiftUnlockCondition.end(),
                            [&](int id) { return paid.count(id) != 0; }))
                consider(TheLift, layout.SuccessItemCount, 0);
            ASSERT_NE(which, -1) << "nothing left to buy before the lift";
            if (coins < price) {
                const float rate = ratePerSecond(standing);
                // A rate of 0 would mean waiting for ever and dividing by zero, so the floor fails
                // here instead.
                ASSERT_GT(rate, 0) << "a price cannot be earned before anything sells";
                // With 30 coins, a price of 80 and 5 coins a second, this adds 10 seconds and
                // leaves exactly the price to spend.
                seconds += (price - coins) / rate;
                coins = price;
            }
            coins -= price;
            switch (kind) {
                case Pad: {
                    const PriceFloorPoolTransform* pad = padOf(which);
                    // A paid pad leaves the list, its buildings begin to count for income, and the
                    // pads that depend on it come up for sale.
                    std::erase(open, which);
                    paid.insert(which);
                    standing.insert(pad->UnlockItems.begin(), pad->UnlockItems.end());
                    offer(pad->UnlockDependence);
                    // The steps are copied in once, when a recruitment building first stands.
                    // Bought-out porters remain as empty lists, so this outer list doesn't become
                    // empty again and the prices aren't offered twice.
                    if (porters.empty() &&
                        stands(standing, [](Building* b) { return dynamic_cast<RKGame::Recruitment*>(b); }))
                        porters = porterSteps;
                    break;
                }
                case Porter: porters[size_t(which)].pop_back(); break;
                case Office: officeBought = true; break;
                case TheLift: liftPaid = true; break;
            }
        }
        const double minutes = seconds / 60.0;
        std::printf("[ estimate ] floor %d: about %.1f min\n", level, minutes);
        // A floor absent from the file gives a null value, which the next check reports by number.
        const eng::Json& told = pace["minutes"].value(std::to_string(level), eng::Json());
        ASSERT_TRUE(told.is_number()) << pacePath << " has no figure for floor " << level;
        // The tolerance of 0.05 minutes is 3 seconds, enough for rounding but not for a changed
        // price or layout of any weight.
        EXPECT_NEAR(minutes, told.get<double>(), 0.05) << "the game's floor and the tool's layout disagree";
        // These bounds hold whatever the tool says, so a floor can't become too short or too long
        // just because both figures moved together.
        EXPECT_GE(minutes, 3.0) << "rate " << ratePerSecond(standing) << " coins a second";
        EXPECT_LE(minutes, 12.0) << "rate " << ratePerSecond(standing) << " coins a second";
        EXPECT_GT(layout.SuccessItemCount, lastLift) << "the lift's price grows floor by floor";
        lastLift = layout.SuccessItemCount;
    }
}

}  // namespace
}  // namespace test
