/*
 * Follows what happens after a pad is paid: the pad leaves, its buildings rise after a delay, the
 * saved lists change and further pads open. PayInFull drives the normal route, while some tests
 * call CreateUnlockBuilding or OnRewarded directly to repeat a step or feed it bad data. Since the
 * buildings come later than isEnough, tests advance the clock before counting them. Live units and
 * saved records are checked separately.
 */
#include <gtest/gtest.h>

#include "ads/ZNAdManager.h"
#include "shell/Constant.h"
#include "world/PadFixture.h"

namespace test {
namespace {

using namespace RKGame;

class PadUnlockTest : public Pads {
protected:
    void SetUp() override {
        Pads::SetUp();
        StartFloor();
    }
    void PayInFull(PriceFloor& pad) {
        // The 100 spare coins make sure that money is never the reason for a wait. It returns as
        // soon as the pad is paid, before any building stands. A failed ASSERT here leaves only
        // this helper, so the calling test carries on.
        Coins(pad.price + 100);
        pad.TriggerEnter(BossCollider());
        RunUntil([&] { return pad.isEnough; }, 1000, kDt);
        ASSERT_TRUE(pad.isEnough);
    }
};

TEST_F(PadUnlockTest, APaidPadGivesWayToItsBuildingsAndOpensTheNextPads) {
    // Created before paying so that no event of this unlock is missed.
    EventRecorder events({Constant::Event::OnUnlockAnItem, Constant::Event::OnBuildingCreated});
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    PayInFull(*pad);
    EXPECT_TRUE(pad->recyled);
    EXPECT_EQ(PadOf(101), nullptr);
    EXPECT_EQ(BuildingsWithId(3), 0);  // the buildings rise a moment later
    Advance(1.0f);

    EXPECT_EQ(BuildingsWithId(3), 1);
    EXPECT_EQ(SavedBuildingsWithId(3), 1);
    EXPECT_TRUE(Unlocked(101));
    // An unlocked pad moves from the open list to the list of unlocked ids, while the pads it
    // leads to join the open list with nothing paid.
    EXPECT_EQ(SavedPad(101), nullptr);
    ASSERT_NE(SavedPad(102), nullptr);
    ASSERT_NE(SavedPad(103), nullptr);
    EXPECT_EQ(SavedPad(102)->paid, 0);
    ASSERT_NE(PadOf(102), nullptr);
    ASSERT_NE(PadOf(103), nullptr);
    EXPECT_NE(dynamic_cast<AdPriceFloor*>(PadOf(103)), nullptr);
    EXPECT_EQ(PadOf(102)->price, 100);
    ASSERT_EQ(events.Count(Constant::Event::OnUnlockAnItem), 1);
    for (auto& [id, args] : events.posts) {
        if (id == Constant::Event::OnUnlockAnItem) {
            EXPECT_EQ(std::any_cast<int>(args.at(0)), 101);
        }
    }
    const auto tracked = Tracked("line_staff_unlock");
    ASSERT_EQ(tracked.size(), 1u);
    EXPECT_NE(tracked[0].find(R"("ID":"3")"), std::string::npos) << tracked[0];

    // The next pad builds a storage and a belt; the pad it leads back to is already unlocked.
    PayInFull(*PadOf(102));
    Advance(1.0f);
    EXPECT_EQ(BuildingsWithId(1), 1);
    EXPECT_EQ(BuildingsWithId(2), 1);
    // Pad 102 raises two buildings, yet one machine record is expected.
    EXPECT_EQ(Tracked("line_machine_unlock").size(), 1u);
    EXPECT_EQ(PadOf(101), nullptr);
    EXPECT_EQ(SavedPad(101), nullptr);
    // One event each for 101 and 102. A third would mean that the way back from 102 had unlocked
    // 101 again.
    EXPECT_EQ(events.Count(Constant::Event::OnUnlockAnItem), 2);

    // Saved after the unlock: a restart sees the buildings and the open ad pad.
    Advance(1);
    Restart();
    EXPECT_EQ(SavedBuildingsWithId(1), 1);
    EXPECT_EQ(SavedBuildingsWithId(3), 1);
    EXPECT_TRUE(Unlocked(101));
    EXPECT_TRUE(Unlocked(102));
    EXPECT_NE(SavedPad(103), nullptr);
}

TEST_F(PadUnlockTest, UnlockingTheSamePadAgainChangesNothing) {
    PriceFloor* pad = PadOf(101);
    ASSERT_NE(pad, nullptr);
    // Kept before paying, because the pad is recycled on payment and the data is needed for the
    // second call.
    auto saved = pad->unlockBuildingData;
    PayInFull(*pad);
    Advance(1.0f);
    ASSERT_EQ(BuildingsWithId(3), 1);
    // The list sizes are noted once the first unlock is complete, so that any duplicate record
    // added by the repeated calls shows up.
    const size_t records = Floor().Buildings()->size();
    const size_t open = Floor().UnlockBuildings()->size();

    GM().CreateUnlockBuilding(saved);  // a second timer or reward for the same pad
    GM().CheckUnlockDependence(*GM().GetPriceFloorPoolTransform(101));
    Advance(1.0f);
    EXPECT_EQ(BuildingsWithId(3), 1);
    EXPECT_EQ(Floor().Buildings()->size(), records);
    EXPECT_EQ(Floor().UnlockBuildings()->size(), open);
    const auto& ids = *Floor().buildingModel().m_unlockedItemIds;
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 101), 1);
    EXPECT_GE(logs->Count(eng::LogType::Warning), 1);
}

TEST_F(PadUnlockTest, RecordsMissingFromTheLayoutAreLoggedAndSkipped) {
    PriceFloor* pad = Open(104);  // builds 3 and 99 (no record), opens 555 (no record)
    ASSERT_NE(pad, nullptr);
    PayInFull(*pad);
    Advance(1.0f);
    EXPECT_EQ(BuildingsWithId(3), 1);
    EXPECT_EQ(SavedBuildingsWithId(3), 1);
    EXPECT_EQ(SavedBuildingsWithId(99), 0);  // a saved floor must keep matching its layout
    EXPECT_EQ(SavedPad(555), nullptr);
    EXPECT_TRUE(Unlocked(104));
    // At least one error for building 99 and one for pad 555; the valid building 3 must still
    // rise.
    EXPECT_GE(logs->Count(eng::LogType::Error), 2);

    auto gone = UnlockBuildingData::Create(4242);  // a pad no layout knows
    Floor().AddUnlockBuilding(gone);
    GM().CreateUnlockBuilding(gone);
    // A null record has to be passed over without a crash.
    GM().CreateUnlockBuilding(nullptr);
    EXPECT_FALSE(Unlocked(4242));
}

TEST_F(PadUnlockTest, TheAdPadFillsItsRingThenUnlocksOnlyOnTheReward) {
    // Pad 103 is not open at the start, so 101 has to be paid first.
    PayInFull(*PadOf(101));
    Advance(1.0f);
    auto* pad = dynamic_cast<AdPriceFloor*>(PadOf(103));
    ASSERT_NE(pad, nullptr);
    EXPECT_FLOAT_EQ(pad->angle(), 0);

    // Leaving during the fill empties the ring.
    pad->TriggerEnter(BossCollider());
    // Long enough for the ring to start filling but not to finish.
    Advance(0.8f);
    EXPECT_GT(pad->angle(), 0);
    pad->TriggerExit(BossCollider());
    EXPECT_FLOAT_EQ(pad->angle(), 0);

    // A full ring asks for the ad; an ad that does not pay leaves the pad as it was.
    pad->TriggerEnter(BossCollider());
    Advance(2.0f);
    EXPECT_FALSE(pad->isEnough);
    EXPECT_FALSE(pad->recyled);
    EXPECT_EQ(pad->unlockBuildingData->paid, 0);

    // The reward is reported twice on purpose: building 6 must still appear once, both live and in
    // the save.
    pad->OnRewarded();
    pad->OnRewarded();
    Advance(1.0f);
    EXPECT_EQ(BuildingsWithId(6), 1);
    EXPECT_EQ(SavedBuildingsWithId(6), 1);
    EXPECT_TRUE(Unlocked(103));
}

TEST_F(PadUnlockTest, LevelTwoUnlocksSwitchFeaturesOn) {
    struct Case {
        int level;
        int pad;
        bool interstitials, doubleRevenue, vehicles;
    };
    // Pad 1001 turns on interstitials and double revenue at level 2 but neither at level 3, so the
    // pad id alone does not decide. Pad 1002 turns on vehicles only.
    for (const Case& c :
         {Case{2, 1001, true, true, false}, Case{3, 1001, false, false, false}, Case{2, 1002, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " pad " << c.pad);
        // All three switches start off in each case, so one that reads true was set by this unlock
        // and not by the case before.
        Setting()->SetBool(ZNAdManager::kShouldShowInterAds, false);
        Setting()->SetBool(Constant::Setting::HasUnlockedDoubleRevenue, false);
        Setting()->SetBool(Constant::Setting::HasUnlockedTransportatioin, false);
        User().SetLevel(c.level);
        auto data = UnlockBuildingData::Create(c.pad);
        Floor().AddUnlockBuilding(data);
        GM().CreateUnlockBuilding(data);
        // Read without advancing the clock: the switches must change within the call itself,
        // unlike the buildings.
        EXPECT_EQ(ZNAdManager::ShouldShowInterAds(), c.interstitials);
        EXPECT_EQ(Setting()->GetBool(Constant::Setting::HasUnlockedDoubleRevenue), c.doubleRevenue);
        EXPECT_EQ(Setting()->GetBool(Constant::Setting::HasUnlockedTransportatioin), c.vehicles);
        Floor().EnterNewLevel(GM().currentLevelConfig());
    }
}

}  // namespace
}  // namespace test
