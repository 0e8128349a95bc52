/*
 * Drives the level start-up from saved player data to a playable floor, and then its changes: the
 * next floor, play states, camera, skins and vehicles. Tests set the level table before Boot,
 * change the player, floor and settings records between Boot and Start, and let Start build the
 * scene. A floor found in the save resumes in Playing, while a freshly built one waits in Prepare
 * for the lift ride. The event recorder counts how often a floor is announced, which is how a
 * rebuild that announces twice would show.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "framework/SettingComponent.h"
#include "shell/Constant.h"
#include "world/PlayerBuffHelper.h"
#include "world/PriceFloor.h"
#include "world/WorldFixture.h"

namespace test {
namespace {

using namespace RKGame;

class LevelDriverTest : public World {
protected:
    /// Boots first unless the test already did, to set up the player record.
    void Start() {
        if (!RKGame::PrefabPoolManager::Instance()) Boot();
        // Created before the scene, because building the scene already announces the floor and a
        // later recorder would miss it.
        recorder = std::make_unique<EventRecorder>(std::vector<int>{Constant::Event::GameManagerInitiated});
        ASSERT_NE(MakeScene(), nullptr);
    }
    void TearDown() override {
        // The recorder goes first, while the world it listens to still exists.
        recorder.reset();
        World::TearDown();
    }
    static std::vector<int> SavedIds() {
        std::vector<int> out;
        // A floor that was never saved has no building list and gives an empty result.
        for (auto& b : Floor().Buildings().value_or(BuildingList{})) out.push_back(b->id);
        return out;
    }
    int Ready() const { return recorder->Count(Constant::Event::GameManagerInitiated); }
    // Replaces the saved floor with the given ids, all unlocked. The loop keeps taking the front
    // entry and ends because UnlockBuilding shortens the list.
    void SaveFloor(std::vector<int> ids) {
        Floor().ForgetFloor();
        for (int id : ids) Floor().AddBuilding(BuildingData::Create(id));
        while (Floor().UnlockBuildings() && !Floor().UnlockBuildings()->empty())
            Floor().UnlockBuilding(*Floor().UnlockBuildings()->front());
    }
    // The lift's parent, whose scale shows (1) or hides (0) the lift.
    eng::Transform* Housing() const { return GM().environment()->lift->parent.get(); }
    bool BossColliderOn() const { return GM().bossUnit()->GetComponent<eng::Collider>()->enabled(); }

    // Saves a player on level 3 with building 1, starts with the given level rows and expects a
    // lower level to be played. The player record then says level 2 in memory while the disk still
    // says 3.
    void ExpectFallback(std::vector<std::string> rows, const char* logged, int expected = 2) {
        levels = std::move(rows);
        Boot();
        User().SetLevel(3);
        SaveFloor({1});
        Floor().SaveBoth();
        User().Save();
        DataSavingHelper::FlushAll();
        // Taken after the flush and before the scene is built, so it holds the floor as the player
        // left it.
        const std::string storedFloor = Stored("BuildingProxy");
        Start();
        EXPECT_EQ(User().Level(), expected);
        EXPECT_EQ(GM().currentLevelNumber(), expected);
        EXPECT_EQ(GM().gameState(), GameState::Prepare);  // the floor saved on level 3 is not this one
        EXPECT_EQ(Ready(), 1);
        EXPECT_NE(GM().environment(), nullptr);
        EXPECT_TRUE(logs->Contains(logged));
        // A packaging fault is not the player's progress: the record keeps level 3 and its floor.
        Advance(2);
        // Saves are forced on purpose: if the substitute level or its fresh floor could be
        // written, this is where it would replace the player's progress.
        User().Save();
        DataSavingHelper::FlushAll();
        EXPECT_EQ(eng::Json::parse(OnDisk("UserProxy"))["Level"], 3);
        EXPECT_EQ(OnDisk("BuildingProxy"), storedFloor);
    }

    std::unique_ptr<EventRecorder> recorder;
};

TEST_F(LevelDriverTest, ANewPlayerRidesInToAFreshFloor) {
    Start();
    EXPECT_EQ(GM().gameState(), GameState::Prepare);
    EXPECT_EQ(Ready(), 1);
    EXPECT_EQ(Tracked("novice_level_1").size(), 1u);
    EXPECT_EQ(SavedIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Floor().Buildings()->at(2)->resourceCount(), std::vector<int>{30});  // the start pile
    EXPECT_EQ(GM().buildings().size(), 3u);
    EXPECT_EQ(GM().GoodsStorages().size(), 1u);
    int pads = 0;
    for (auto& u : GM().allElements())
        if (auto* pad = dynamic_cast<PriceFloor*>(u.get())) pads += pad->priceFloorPoolTransform.Price == 40;
    // Adding the comparison counts pads priced 40, so a pad with another price does not satisfy
    // the check.
    EXPECT_EQ(pads, 1);

    // The boss rides in the cabin, shown at depth -10, and the camera follows the lift.
    eng::Transform* boss = GM().GetBossTransform();
    ASSERT_NE(boss, nullptr);
    ASSERT_NE(boss->parent(), nullptr);
    EXPECT_EQ(boss->parent()->gameObject()->name(), "Cabin");
    EXPECT_EQ(boss->parent()->localPosition().z, -10.0f);
    EXPECT_EQ(Housing()->localScale().x, 1.0f);
    EXPECT_EQ(GM().cameraTarget.get(), GM().environment()->liftPosition());
    EXPECT_FALSE(BossColliderOn());

    // Called by hand in place of the end of the ride up.
    GM().environment()->lift->OnFinishComeUp();
    // 3.3 s until play, then the lift shrinks away over several frames rather than vanishing.
    int shrinking = 0;
    // 200 frames of 0.02 s make 4 s. Play begins after 3.3 s, which leaves about 35 frames for the
    // shrinking. A lift that vanished at once would give no frame with a scale between 0.05 and
    // 0.95.
    for (int frame = 0; frame < 200; ++frame) {
        RunFrames(1, 0.02f);
        const float scale = Housing()->localScale().x;
        shrinking += scale > 0.05f && scale < 0.95f;
    }
    EXPECT_GE(shrinking, 5);
    EXPECT_EQ(GM().gameState(), GameState::Playing);
    EXPECT_EQ(boss->parent(), nullptr);
    EXPECT_NEAR(boss->position().z, GM().environment()->lift->outside->position().z, 1e-3f);
    EXPECT_NEAR(Housing()->localScale().x, 0.0f, 1e-4f);
    EXPECT_TRUE(BossColliderOn());
    EXPECT_EQ(Ready(), 1);
}

TEST_F(LevelDriverTest, ASavedFloorResumesWhereItWas) {
    Boot();
    SaveFloor({1, 2});
    // The coins are added before Start, so finding 70 afterwards shows that resuming leaves the
    // purse alone. Entering a new floor empties it.
    Items().AddItem(ItemProxy::kCoinId, 70);
    Start();
    EXPECT_EQ(GM().gameState(), GameState::Playing);
    EXPECT_EQ(Ready(), 1);
    EXPECT_EQ(Items().ItemCount(ItemProxy::kCoinId), 70);
    // Two buildings, not the three of a fresh floor: the save decides what stands here, not the
    // layout's starting list.
    EXPECT_EQ(GM().buildings().size(), 2u);
    EXPECT_EQ(Housing()->localScale().x, 0.0f);
    const eng::Vector3 at = GM().GetBossTransform()->position();
    EXPECT_NEAR(at.x, 101.0f, 1e-4f);  // PlayerInitPosition under the building root at x 100
    EXPECT_NEAR(at.z, 2.0f, 1e-4f);
    EXPECT_TRUE(Tracked("novice_level_1").empty());
}

// A saved floor that no longer fits its layout is built afresh; a layout that names a record it lacks
// is built without it. Either way the floor is announced once.
TEST_F(LevelDriverTest, SavedDataThatNoLongerFitsRebuildsOnce) {
    Boot();
    SaveFloor({1, 99});
    Start();
    EXPECT_EQ(Ready(), 1);
    EXPECT_EQ(GM().gameState(), GameState::Prepare);
    EXPECT_EQ(SavedIds(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(GM().buildings().size(), 3u);
    EXPECT_EQ(GM().allElements().size(), 5u);  // three buildings, the pad and one boss
    EXPECT_TRUE(logs->Contains("the saved floor does not match layout 11001"));
}

TEST_F(LevelDriverTest, AMissingRecordOfTheLayoutItselfIsSkipped) {
    Boot();
    User().SetLevel(2);
    Start();
    EXPECT_EQ(Ready(), 1);
    // The saved list keeps id 77 although no building could be made for it, so it is longer than
    // the list of live buildings.
    EXPECT_EQ(SavedIds(), (std::vector<int>{5, 77}));
    EXPECT_EQ(GM().buildings().size(), 1u);
    EXPECT_TRUE(logs->Contains("layout 11002 has no building 77; skipped"));
    EXPECT_TRUE(logs->Contains("has no record for building 77 of InitBuildings"));
}

// A saved level without its row, layout or scenery is played on the nearest lower floor that has all three.
TEST_F(LevelDriverTest, AFloorWithoutItsLayoutFallsBackToOneThatCan) {
    ExpectFallback({"|1|12001", "|2|12001", "|3|12001"}, "level 3 cannot be built; level 2 is played instead");
}
TEST_F(LevelDriverTest, AFloorWithoutItsRowFallsBackToOneThatCan) {
    ExpectFallback({"|1|12001", "|2|12001"}, "level 3 cannot be built; level 2 is played instead");
}
TEST_F(LevelDriverTest, AFloorWithoutItsSceneryFallsBackToOneThatCan) {
    // Level 3 has no layout and level 2 names scenery 12999, which does not exist, so the search
    // passes over both and ends at level 1.
    levels = {"|1|12001", "|2|12999", "|3|12001"};
    ExpectFallback(levels, "no scenery 12999 for level 2", 1);
}

TEST_F(LevelDriverTest, TheNextFloorReplacesTheLastAndTheLastRepeats) {
    levels = {"|1|12001", "|2|12001"};
    Start();
    Items().AddItem(ItemProxy::kCoinId, 55);
    // From level 1 this moves to level 2. The second call below finds no third row, so it builds
    // level 2 again and the level number stays.
    GM().EnterNewLevel(true);
    EXPECT_EQ(User().Level(), 2);
    EXPECT_EQ(GM().buildings().size(), 1u);
    EXPECT_EQ(Items().ItemCount(ItemProxy::kCoinId), 0);
    EXPECT_EQ(Ready(), 2);
    EXPECT_TRUE(Setting()->GetBool(GameManager::HasBoxOfDiamondsInNewFloor));
    GM().EnterNewLevel(true);
    EXPECT_EQ(User().Level(), 2);
    EXPECT_EQ(GM().buildings().size(), 1u);
    EXPECT_EQ(GM().allElements().size(), 2u);  // the building and the boss: the old floor is gone
    // The old scenery gets two frames to leave the building root before its children are counted.
    RunFrames(2);
    int sceneries = 0;
    for (int i = 0; i < GM().buildingRoot->childCount(); ++i)
        sceneries += GM().buildingRoot->GetChild(i)->GetComponent<LevelEnvironment>() != nullptr;
    EXPECT_EQ(sceneries, 1);
}

TEST_F(LevelDriverTest, ThePaidLastLiftMovesOnWhenTheTableGrew) {
    levels = {"|1|12001", "|2|12001"};
    Boot();
    SaveFloor({1});
    // The player has paid for the lift of what was the last floor. With a second row in the table,
    // Start spends the flag, moves to level 2 and begins a fresh floor there.
    Setting()->SetBool(GameManager::HasUnlockedLiftInTheLastLevel, true);
    Start();
    EXPECT_EQ(User().Level(), 2);
    EXPECT_FALSE(Setting()->GetBool(GameManager::HasUnlockedLiftInTheLastLevel));
    EXPECT_EQ(GM().gameState(), GameState::Prepare);
}

TEST_F(LevelDriverTest, ThePaidLastLiftWaitsWhileTheTableHasNotGrown) {
    levels = {"|1|12001"};
    Boot();
    SaveFloor({1});
    Setting()->SetBool(GameManager::HasUnlockedLiftInTheLastLevel, true);
    Start();
    EXPECT_EQ(User().Level(), 1);
    // The flag must survive, or the paid lift would be lost once another floor is added.
    EXPECT_TRUE(Setting()->GetBool(GameManager::HasUnlockedLiftInTheLastLevel));
    EXPECT_EQ(GM().gameState(), GameState::Playing);
}

TEST_F(LevelDriverTest, TheCameraCoversEightPercentOfTheWayEachStep) {
    Boot();
    SaveFloor({1});
    Start();
    eng::Transform* cam = GM().mainCamera->transform();
    eng::Transform* boss = GM().GetBossTransform();
    EXPECT_NEAR(cam->position().y, 10.0f, 1e-4f);  // placed on the boss with the preset
    EXPECT_NEAR(cam->eulerAngles().x, 50.0f, 1e-3f);
    boss->set_position(boss->position() + eng::Vector3{10, 0, 0});
    const float goal = boss->position().x;
    float gap = goal - cam->position().x;
    // The ratio of successive gaps is compared, not positions: 8 percent covered leaves 0.92. From
    // a gap of 10 the three steps leave 9.2, 8.464 and about 7.787.
    for (int step = 0; step < 3; ++step) {
        RunFrames(1, 0.02f);
        const float now = goal - cam->position().x;
        EXPECT_NEAR(now / gap, 0.92f, 1e-3f);
        gap = now;
    }
}

TEST_F(LevelDriverTest, TheStateOfPlayActsOnTheBossAndTheCamera) {
    Boot();
    SaveFloor({1});
    Start();
    struct Case {
        GameState state;
        bool collider;
        bool followsBoss;
    };
    // The saved floor starts in Playing, so Success first has to switch the collider off, Playing
    // on again and Prepare off. The camera stays on the boss in Success and Playing and leaves him
    // in the other two.
    for (const Case& c : {Case{GameState::Success, false, true}, Case{GameState::Playing, true, true},
                          Case{GameState::Prepare, false, false}, Case{GameState::Guide, false, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        GM().SetGameState(c.state);
        EXPECT_EQ(GM().gameState(), c.state);
        EXPECT_EQ(BossColliderOn(), c.collider);
        EXPECT_EQ(GM().cameraTarget.get() == GM().GetBossTransform(), c.followsBoss);
    }
}

TEST_F(LevelDriverTest, ASkinOrVehicleChangeRebuildsTheBossWhereHeStands) {
    Boot();
    SaveFloor({1});
    Start();
    // Moved away from the start position, so a boss rebuilt there instead of on the spot would be
    // noticed.
    GM().GetBossTransform()->set_position({7, 0, 3});
    User().AddSkin(1);
    User().UseSkin(1);
    // Fetched again through the manager, because the skin change replaces the boss unit and
    // pointers to the old one no longer apply.
    ASSERT_NE(GM().bossUnit(), nullptr);
    EXPECT_NEAR(GM().GetBossTransform()->position().x, 7.0f, 1e-4f);
    EXPECT_EQ(GM().playerBuffHelper->CarryCapacity(), 23);

    User().UseTransportation(1);
    ASSERT_NE(GM().transportation(), nullptr);
    // While he rides, the boss's transform is the vehicle's, so the camera and position checks
    // follow the vehicle. Capacity rises from 23 with the skin to 28 with the vehicle.
    EXPECT_EQ(GM().GetBossTransform(), GM().transportation()->transform());
    EXPECT_NEAR(GM().GetBossTransform()->position().x, 7.0f, 1e-4f);
    EXPECT_EQ(GM().playerBuffHelper->CarryCapacity(), 28);
    EXPECT_EQ(GM().cameraTarget.get(), GM().GetBossTransform());

    // Kept because the manager forgets the vehicle in the next call, and its recycling could not
    // be checked otherwise.
    TUnit* car = GM().transportation();
    User().UseTransportation(9);  // no such row: the old vehicle goes, no new one comes
    EXPECT_FALSE(car->IsSpawned());
    EXPECT_EQ(GM().transportation(), nullptr);
    EXPECT_EQ(GM().GetBossTransform(), GM().bossUnit()->transform());
}

}  // namespace
}  // namespace test
