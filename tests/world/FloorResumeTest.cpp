// The packaged floors: each is built from its layout, every pad of it can be paid, its lines make
// goods that reach their storages, and after a restart the floor comes back with the goods counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "data/records/BuildingProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "framework/SettingComponent.h"
#include "screens/UIMainForm.h"
#include "game/GameBoot.h"
#include "shell/GameEntry.h"
#include "shell/ResourceExtension.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/LevelEnvironment.h"
#include "world/PriceFloor.h"
#include "world/ResourceItem.h"
#include "world/Treasury.h"
#include "world/Worker.h"
#include "data/DRRecruitmentConfig.h"
#include "framework/DataTable.h"

namespace test {
namespace {

using namespace RKGame;

// Each frame is 1/45 s of game time, so the 16 seconds of production in the test below come to
// about 720 frames. The waits are given as a count of such frames too, so a change of this step
// also changes how long they last.
constexpr float kDt = 1.0f / 45.0f;

// Two parallel lists: counts[i] belongs to types[i]. The defaulted comparison goes element by
// element, so the same goods listed in another order count as different.
struct Stock {
    std::vector<int> types, counts;
    bool operator==(const Stock&) const = default;
    // GoogleTest finds this by argument lookup and uses it to show a Stock in a failed comparison.
    // A type without a count prints as -1: types {21, 30} with counts {4} give "{21x4 30x-1 }".
    friend void PrintTo(const Stock& s, std::ostream* os) {
        *os << "{";
        for (size_t i = 0; i < s.types.size(); ++i)
            *os << s.types[i] << "x" << (i < s.counts.size() ? s.counts[i] : -1) << " ";
        *os << "}";
    }
};

// The parameter is the floor number. The static helpers read the running game through GM() and
// Saved(), so BootToFloor has to come first in each test. They return copies rather than live
// objects, which lets a test compare the state before a restart with the state after it.
class FloorResumeTest : public GameBoot, public ::testing::WithParamInterface<int> {
protected:
    /// Boots the packaged game until the floor is up.
    void BootToFloor() {
        // Also serves as the restart when called a second time in one test. The fatal assertion
        // below leaves only this helper, not the test that called it.
        Boot();
        RunFrames(1, kDt);
        // Set after one frame has run and before the wait starts, so the whole wait runs with the
        // flag already true.
        GameEntry::Setting()->SetBool("EULA", true);
        ASSERT_TRUE(RunUntil(
            [] {
                // The three conditions are tested in this order because each needs the one before
                // it: first the manager itself, then its main form, then the environment that the
                // tests read.
                GameManager* gm = GameManager::Instance();
                return gm && gm->mainform.get() && gm->environment();
            },
            900, kDt));
    }
    // Dereferences without a null check, so it may be called only once BootToFloor has seen the
    // instance.
    static GameManager& GM() { return *GameManager::Instance(); }
    static BuildingProxy& Saved() { return *ProxyManager::BuildingProxy(); }

    // Collects ids into a set, which makes the order of building irrelevant and counts a repeated
    // id once. Null entries in the list are skipped.
    static std::set<int> BuiltIds() {
        std::set<int> ids;
        for (const auto& b : GM().buildings())
            if (Building* building = b.get()) ids.insert(building->buildingId);
        return ids;
    }
    /// Pays every pad as it opens, as a player eventually does.
    static void UnlockEverything() {
        // The list may be null as well as empty, and both mean that nothing is left to pay. It is
        // read again in each round because paying one pad can open others. The limit of 64 rounds
        // ends the loop if the list does not run dry.
        for (int guard = 0; guard < 64 && Saved().UnlockBuildings() && !Saved().UnlockBuildings()->empty(); ++guard) {
            // Held in a local variable because CreateUnlockBuilding below may change the list that
            // front() refers to.
            auto pad = Saved().UnlockBuildings()->front();
            // The pad's tile is found by comparing its Index with the record's id, and it is
            // recycled before its buildings are made. Elements of other kinds fail the cast and
            // are passed over.
            for (const auto& u : GM().allElements())
                if (auto* floor = dynamic_cast<PriceFloor*>(u.get());
                    floor && floor->priceFloorPoolTransform.Index == pad->id)
                    floor->DoRecycle();
            GM().CreateUnlockBuilding(pad);
        }
    }
    // Takes the types and counts from each storage's building data, not from the items on show.
    // The vectors are copied, so the result stays valid after the game has been booted again.
    static std::map<int, Stock> Storages() {
        std::map<int, Stock> out;
        for (const auto& s : GM().GoodsStorages())
            if (GoodsStorage* storage = s.get())
                out[storage->buildingId] = {storage->buildingData->resourceType(),
                                            storage->buildingData->resourceCount()};
        return out;
    }
};

TEST_P(FloorResumeTest, TheFloorBuildsWorksAndResumesWithItsGoods) {
    const int level = GetParam();
    {
        BootToFloor();
        // A fresh boot is expected on floor 1, so only other floors need the jump. The level is
        // stored in the user proxy first and the floor is entered afterwards; the assertion below
        // covers both ways.
        if (level != 1) {
            ProxyManager::UserProxy()->SetLevel(level);
            GM().EnterNewLevel(false);
        }
        ASSERT_EQ(GM().currentLevelNumber(), level);
        const LevelConfig layout = GM().currentLevelConfig();
        EXPECT_TRUE(layout.Inconsistencies().empty());
        // A starts-with test: rfind with position 0 can match only at the very start, so the
        // object's name may carry a suffix after the floor number.
        EXPECT_EQ(GM().environment()->gameObject()->name().rfind(std::string("Floor").append(std::to_string(level)), 0),
                  0u);
        const std::vector<int> init = layout.InitBuildings;
        // Before any pad is paid, exactly the layout's initial buildings stand: a missing one
        // fails as much as an extra one.
        EXPECT_EQ(BuiltIds(), std::set<int>(init.begin(), init.end()));

        // The ride in ends in play by itself: the lift's clip calls back at its end.
        ASSERT_TRUE(RunUntil([] { return GM().gameState() == GameState::Playing; }, 400, kDt));

        UnlockEverything();
        std::set<int> every;
        for (const auto& record : layout.allBuildingConfig) every.insert(record.Index);
        EXPECT_EQ(BuiltIds(), every);
        // Also fails if UnlockEverything stopped at its round limit with pads still open.
        EXPECT_FALSE(Saved().UnlockBuildings() && !Saved().UnlockBuildings()->empty());
        for (const auto& b : GM().buildings()) {
            // Checked before the production run, so a worker without a belt is reported by its
            // building id and not just as an empty storage later on.
            if (auto* worker = dynamic_cast<Worker*>(b.get())) {
                EXPECT_TRUE(worker->conveyorBelt) << worker->buildingId;
            }
        }

        // Every line's goods ride their belt into its storage.
        RunFrames(static_cast<int>(16 / kDt), kDt);
        // No frame runs between this snapshot and the restart, so the counts cannot move on after
        // they were taken.
        const auto before = Storages();
        ASSERT_FALSE(before.empty());
        for (const auto& s : GM().GoodsStorages()) {
            GoodsStorage* storage = s.get();
            ASSERT_NE(storage, nullptr);
            EXPECT_GT(storage->ItemCount(), 0) << "storage " << storage->buildingId;
            // The storage has two ways of counting its goods, and they have to agree here and
            // again after the restart.
            EXPECT_EQ(storage->GetResourceItemsCount(), storage->ItemCount()) << "storage " << storage->buildingId;
        }

        // Only plain values are used from here on: level, every and before. Everything else is
        // fetched afresh through GM(), as pointers taken from the first run must not be used any
        // more.
        BootToFloor();  // a restart on the same user folder
        EXPECT_EQ(ProxyManager::UserProxy()->Level(), level);
        // Asserted with no further wait, unlike the first entry, where the ride had to end before
        // play began.
        EXPECT_EQ(GM().gameState(), GameState::Playing);
        EXPECT_EQ(BuiltIds(), every);
        EXPECT_EQ(Storages(), before);
        for (const auto& s : GM().GoodsStorages()) {
            if (GoodsStorage* storage = s.get()) {
                EXPECT_EQ(storage->ItemCount(), storage->GetResourceItemsCount());
            }
        }
    }
}

// The first floors and the busiest one; FloorPlayTest works every floor without the restart.
INSTANTIATE_TEST_SUITE_P(Floors, FloorResumeTest, ::testing::Values(1, 2, 3, 10));

// The tutorial points at fixed places and reacts to fixed unlock ids; the first floors are laid out for it.
class FloorTutorialTest : public FloorResumeTest {
protected:
    // A missing asset is recorded as a failure and replaced by an empty layout, so the caller gets
    // a valid reference either way.
    static const LevelConfig& Layout(int level) {
        auto* asset = ResourceExtension::LoadAssetSync<LevelConfigAsset>(GameEntry::Resource(),
                                                                         GameManager::LayoutAssetBase + level);
        static const LevelConfig none;
        EXPECT_NE(asset, nullptr) << level;
        return asset ? asset->config : none;
    }
    // Looks a building up by its layout Index. An unknown id adds a failure and yields a default
    // record, so the test goes on. Inside this fixture the name hides the type RKGame::Building.
    static const BuildingPoolTransform& Building(const LevelConfig& c, int id) {
        for (const auto& b : c.allBuildingConfig)
            if (b.Index == id) return b;
        static const BuildingPoolTransform none;
        ADD_FAILURE() << "no building " << id;
        return none;
    }
    static const PriceFloorPoolTransform& Pad(const LevelConfig& c, int id) {
        for (const auto& p : c.allPriceConfig)
            if (p.Index == id) return p;
        static const PriceFloorPoolTransform none;
        ADD_FAILURE() << "no pad " << id;
        return none;
    }
    // Compares x and z only; the height passed in is ignored.
    static void ExpectAt(const PoolTransform& record, eng::Vector3 at) {
        EXPECT_NEAR(record.LocalPos.x, at.x, 1e-4f) << record.Index;
        EXPECT_NEAR(record.LocalPos.z, at.z, 1e-4f) << record.Index;
    }
    /// Whether one of the pad's buildings comes from that template.
    static bool Unlocks(const LevelConfig& c, int padId, int assetId) {
        for (int id : Pad(c, padId).UnlockItems)
            if (Building(c, id).AssetId == assetId) return true;
        return false;
    }
};

TEST_F(FloorTutorialTest, TheFirstFloorsMatchTheGuidesPointsAndIds) {
    BootToFloor();
    const LevelConfig& one = Layout(1);
    ExpectAt(Building(one, one.InitCoinPlaceId), {2.55f, 0, -6.7f});  // step 0: the start pile
    struct GuidePad {
        int id, guideIndex;
        eng::Vector3 at;
    };
    for (const GuidePad& g : {GuidePad{1000, 1, {5, 0, 0.7f}}, GuidePad{1001, 2, {4, 0, 2}}}) {
        const PriceFloorPoolTransform& pad = Pad(one, g.id);
        ExpectAt(pad, g.at);
        eng::GameObject* templ = ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), pad.AssetId);
        ASSERT_NE(templ, nullptr);
        // Stays -1 if the template has neither guide component, which matches no expected index.
        // If it had both, the second lookup would win.
        int index = -1;
        if (auto* guide = templ->GetComponent<PriceFloorGuide>()) index = guide->guideIndex;
        if (auto* guide = templ->GetComponent<PriceFloorGuide2>()) index = guide->guideIndex;
        EXPECT_EQ(index, g.guideIndex) << g.id;
    }
    // The settlement tour of 1001 shows the belt made before it, then the counter.
    EXPECT_TRUE(Unlocks(one, 1000, 30061));
    EXPECT_TRUE(Unlocks(one, 1001, 30101));
    // The factory tour of floor 3.
    EXPECT_TRUE(Unlocks(Layout(3), 1002, 30301));
    for (int level : {1, 2, 3}) {
        const LevelConfig& c = Layout(level);
        // Guards the front() call below, which is undefined on an empty vector.
        ASSERT_FALSE(c.LiftUnlockCondition.empty());
        EXPECT_GT(Pad(c, c.LiftUnlockCondition.front()).Price, 0);
    }
}

TEST_F(FloorTutorialTest, TheSecondAndThirdFloorsMatchTheGuidesPointsAndIds) {
    BootToFloor();
    auto templ = [](int asset) {
        return ResourceExtension::LoadAssetSync<eng::GameObject>(GameEntry::Resource(), asset);
    };
    // Does the same search as Unlocks but returns the record, for its position. The pointer leads
    // into the layout passed in, so it is valid only as long as that layout.
    auto buildingOf = [](const LevelConfig& c, int padId, int assetId) -> const BuildingPoolTransform* {
        for (int id : Pad(c, padId).UnlockItems)
            if (Building(c, id).AssetId == assetId) return &Building(c, id);
        return nullptr;
    };
    // UnlockDependence is read forwards here: it lists the pads that padId opens, not the ones it
    // waits for.
    auto opens = [](const LevelConfig& c, int padId, int other) {
        const auto& next = Pad(c, padId).UnlockDependence;
        return std::find(next.begin(), next.end(), other) != next.end();
    };

    // Floor 2: 1003 builds the recruitment; its pointer (building + (1.4, 0, -2)) lands on porter 1's platform.
    const LevelConfig& two = Layout(2);
    const BuildingPoolTransform* recruitment = buildingOf(two, 1003, 30501);
    ASSERT_NE(recruitment, nullptr);
    const DRRecruitmentConfig* porter1 = nullptr;
    // The table is scanned in full because the row is chosen by two columns, floor 2 and porter 1.
    // If none matches, the pointer stays null and the assertion stops the test before it is used.
    for (const DRRecruitmentConfig* row : GameEntry::DataTable()->GetDataTable<DRRecruitmentConfig>()->GetAllDataRows())
        if (row->CardLevelId() == 2 && row->PorterId() == 1) porter1 = row;
    ASSERT_NE(porter1, nullptr);
    EXPECT_NEAR(recruitment->LocalPos.x + 1.4f, porter1->InitPosition().x, 0.3f);
    EXPECT_NEAR(recruitment->LocalPos.z - 2.0f, porter1->InitPosition().z, 0.3f);

    // Floor 3: 1002 (office) opens 1004 (gear line), which opens the car pad 1011 with guide step 8.
    const LevelConfig& three = Layout(3);
    EXPECT_TRUE(opens(three, 1002, 1004));
    EXPECT_TRUE(opens(three, 1004, 1011));
    ExpectAt(Pad(three, 1011), {-9.64f, 0, 4});
    auto* carPad = templ(Pad(three, 1011).AssetId)->GetComponent<PriceFloorGuide2>();
    ASSERT_NE(carPad, nullptr);
    EXPECT_EQ(carPad->guideIndex, 8);
    // Both have to come from the same pad but may be different buildings, hence two flags over one
    // loop. The storage counts only within half a unit of (-11.97, 7.46), so its x must lie
    // between -12.47 and -11.47.
    bool gearWorker = false, gearStorage = false;
    for (int id : Pad(three, 1004).UnlockItems) {
        const BuildingPoolTransform& b = Building(three, id);
        if (auto* worker = templ(b.AssetId)->GetComponent<Worker>(); worker && worker->createItemId == 21)
            gearWorker = true;
        if (b.AssetId == 30071 && std::abs(b.LocalPos.x + 11.97f) < 0.5f && std::abs(b.LocalPos.z - 7.46f) < 0.5f)
            gearStorage = true;
    }
    EXPECT_TRUE(gearWorker);
    EXPECT_TRUE(gearStorage);  // step 10: the boss picks gears there
    const BuildingPoolTransform* car = buildingOf(three, 1011, 30401);
    ASSERT_NE(car, nullptr);
    auto* zone = templ(30401)->GetComponentInChildren<TreasuryTrigger>(true);
    ASSERT_NE(zone, nullptr);
    // The zone is read from the template, so its position is an offset from the template's origin.
    // Adding the building's place in the layout gives the spot on the floor; rotation and scale of
    // the building are not taken into account.
    const eng::Vector3 at = car->LocalPos + zone->transform()->position();
    EXPECT_NEAR(at.x, -20.7f, 0.5f);  // step 11: the gears are put down there
    EXPECT_NEAR(at.z, 6.5f, 0.5f);

    // The lift tour of the first lift condition must not hide the floor's own tours.
    for (int level : {2, 3}) {
        const int first = Layout(level).LiftUnlockCondition.front();
        EXPECT_TRUE(first != 1002 && first != 1003 && first != 1004 && first != 1011) << level;
    }
}

}  // namespace
}  // namespace test
