// The user record and the inventory: their operations, events and tracking records.
#include "RecordsFixture.h"

#include "data/InterAdsSetting.h"
#include "shell/Constant.h"

using namespace RKGame;
namespace Ev = RKGame::Constant::Event;

namespace {

using UserRecord = test::Records;

// The flags follow from the stored level while the proxies are created, with no level change
// needed. Level 3 raises the interstitials and the double revenue, and level 4 adds vehicles and
// skins.
TEST_F(UserRecord, StoredLevelRaisesTheUnlockFlagsAtStart) {
    struct Case {
        int level;
        bool interstitials, doubleRevenue, vehicles;
    };
    for (const Case& c : {Case{2, false, false, false}, Case{3, true, true, false}, Case{4, true, true, true}}) {
        // Flags raised for the level before would otherwise still be stored and hide a missing
        // one.
        Setting()->RemoveAllSettings();
        Setting()->SetString("UserProxy", test::Cat({"{\"Level\":", std::to_string(c.level), "}"}));
        // A new manager for each level, so that Init() builds its proxies from the text just set
        // and none remain from the pass before.
        ProxyManager::DestroyInstance();
        ProxyManager::CreateInstance();
        Init();
        EXPECT_EQ(InterAdsSetting::Get(), c.interstitials) << c.level;
        EXPECT_EQ(Setting()->GetBool("kShouldShowInterAds"), c.interstitials) << c.level;
        EXPECT_EQ(Setting()->GetBool("HasUnlockedDoubleRevenue"), c.doubleRevenue) << c.level;
        EXPECT_EQ(Setting()->GetBool("HasUnlockedTransportatioin"), c.vehicles) << c.level;
        EXPECT_EQ(Setting()->GetBool("HasUnlockedSkin"), c.vehicles) << c.level;
    }
}

TEST_F(UserRecord, LevelsDiamondsVehiclesAndSkins) {
    // Level 4 is one short of the unlock level of the first vehicle, so a single step up has to
    // raise the flag for a new vehicle.
    Setting()->SetString("UserProxy", R"({"Level":4})");
    Init();
    Advance(0.6f);
    // Created after Init(), so events posted during the start are not counted.
    test::EventRecorder events({Ev::LevelChange, Ev::DiamondChange});

    const std::string before = Stored("UserProxy");
    User().AddLevel(1);  // row 1 of "Transportation" unlocks at level 5
    EXPECT_EQ(User().Level(), 5);
    EXPECT_TRUE(Setting()->GetBool("HasUnlockNewTransportation"));
    // The event carries the new level, 5, as its first argument, and not the step of 1.
    ASSERT_EQ(events.Count(Ev::LevelChange), 1);
    EXPECT_EQ(std::any_cast<int>(events.posts[0].second.at(0)), 5);
    Advance(0.6f);
    EXPECT_EQ(Stored("UserProxy"), before);  // not written by AddLevel

    // Unlike AddLevel, SetLevel asks for a save, so the store has level 7 after the debounce.
    User().SetLevel(7);
    EXPECT_EQ(std::any_cast<int>(events.posts.back().second.at(0)), 7);
    Advance(0.6f);
    EXPECT_NE(Stored("UserProxy").find(R"("Level":7)"), std::string::npos);

    User().AddDiamond(10);
    User().AddDiamond(-30);
    EXPECT_EQ(User().Diamond(), -20);  // spending has no floor; callers check first
    EXPECT_EQ(events.Count(Ev::DiamondChange), 2);
    auto tracked = Tracked("get_diamond");
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_NE(tracked[1].find("path=path_asset"), std::string::npos);
    // The number keeps its sign, and "add_if" is "0" for spending. The level is the one at the
    // time of the change.
    EXPECT_NE(tracked[1].find(R"({"level":"7","add_if":"0","number":"-30","event":"get_diamond"})"), std::string::npos);

    // Vehicle 0 is owned from the start, although the vehicle table only has rows 1 and 2.
    EXPECT_TRUE(User().HasTransportation(0));
    User().AddTransportation(2);
    // Adding an owned vehicle again has no effect: the stored list below is [0,2] and not [0,2,2].
    User().AddTransportation(2);
    User().UseTransportation(2);
    EXPECT_TRUE(User().IsUsingTransportation(2));
    User().AddSkin(4);
    User().UseSkin(4);
    EXPECT_EQ(User().GetCurrentSkin()->Id(), 4);
    Advance(0.6f);
    EXPECT_NE(Stored("UserProxy").find(R"("PossessTransports":[0,2],"PossesSkins":[0,4],"UsingTransport":2,"UsingSkin":4)"),
              std::string::npos);

    // A skin position past the table falls back to the first row; the store keeps 7 until a save.
    User().UseSkin(7);
    // The write has to run before GetCurrentSkin is called. The table has positions 0 to 4, so
    // that call resets the 7 to 0 in memory without asking for a save.
    Advance(0.6f);
    EXPECT_EQ(User().GetCurrentSkin()->Id(), 0);
    EXPECT_EQ(User().userModel().UsingSkin, 0);
    EXPECT_NE(Stored("UserProxy").find(R"("UsingSkin":7)"), std::string::npos);
}

using Inventory = test::Records;

TEST_F(Inventory, CoinsAndGoods) {
    Init();
    Advance(0.6f);
    test::EventRecorder events({Ev::CurrencyChange});
    // The text with every count at 0, compared again at the end, when clearing must have led back
    // to exactly this state.
    const std::string empty = Stored("ItemProxy");

    EXPECT_FALSE(Items().AddItem(99, 5));  // no such row
    EXPECT_FALSE(Items().UseItem(99, 5));
    // A refused change asks for no save, so a wrong id cannot cause a write.
    EXPECT_FALSE(DataSavingHelper::Instance()->IsPending("ItemProxy"));

    EXPECT_TRUE(Items().AddItem(1, 250));
    EXPECT_EQ(events.Count(Ev::CurrencyChange), 1);
    EXPECT_TRUE(DataSavingHelper::Instance()->IsPending("ItemProxy"));
    EXPECT_TRUE(Items().AddItem(2, 1));
    EXPECT_EQ(events.Count(Ev::CurrencyChange), 1);  // goods post nothing
    EXPECT_TRUE(Items().HasItem(2));
    EXPECT_FALSE(Items().HasItem(3));  // an entry with 0

    // Takes 270 from 250. UseItem does not compare the amount with what is held, so the call
    // succeeds and leaves -20.
    EXPECT_TRUE(Items().UseItem(1, 270));
    EXPECT_EQ(Items().ItemCount(1), -20);
    EXPECT_FALSE(Items().HasItem(1));
    EXPECT_EQ(events.Count(Ev::CurrencyChange), 2);
    auto tracked = Tracked("get_coins");
    // Coins are tracked both when gained and when spent, with the sign in the number.
    ASSERT_EQ(tracked.size(), 2u);
    EXPECT_NE(tracked[0].find(R"("add_if":"1","number":"250")"), std::string::npos);
    EXPECT_NE(tracked[1].find(R"("add_if":"0","number":"-270")"), std::string::npos);

    Items().AddItem(3, 4);
    // Resets the goods, 2 and 3, but leaves the coins at -20 and posts no currency event; that is
    // up to ClearCash.
    Items().ClearItems();
    EXPECT_EQ(Items().ItemCount(1), -20);
    EXPECT_EQ(Items().ItemCount(2), 0);
    EXPECT_EQ(Items().ItemCount(3), 0);
    Items().ClearCash();
    EXPECT_EQ(Items().ItemCount(1), 0);
    // The two coin changes above and ClearCash make three.
    EXPECT_EQ(events.Count(Ev::CurrencyChange), 3);
    Advance(0.6f);
    EXPECT_EQ(Stored("ItemProxy"), empty);
}

// Spending more than is held is legal; a restart must not turn the debt back into nothing.
TEST_F(Inventory, NegativeBalancesSurviveARestart) {
    Init();
    // 20 coins in and 30 out leave -10, which has to be read back as it is and not raised to 0.
    Items().AddItem(1, 20);
    EXPECT_TRUE(Items().UseItem(1, 30));
    User().AddDiamond(-4);
    Advance(0.6f);
    Restart();
    EXPECT_EQ(Items().ItemCount(1), -10);
    EXPECT_EQ(User().Diamond(), -4);
}

TEST_F(Inventory, EntriesTheStoreLacks) {
    // A stored inventory from before rows 2 and 3 existed, without a coin entry.
    Setting()->SetString("ItemProxy", R"({"items":[{"itemId":2,"count":6}]})");
    // The stored text is read here. Rows 1 and 3 get no entry just because the table has them.
    Init();
    test::EventRecorder events({Ev::CurrencyChange});
    // Using an item does not create its entry, so it fails, while AddItem below appends one for
    // the same id.
    EXPECT_FALSE(Items().UseItem(3, 1));  // a row but no entry
    Items().ClearCash();                  // no coin entry: no event, still a save
    EXPECT_EQ(events.Count(Ev::CurrencyChange), 0);
    EXPECT_TRUE(DataSavingHelper::Instance()->IsPending("ItemProxy"));
    EXPECT_TRUE(Items().AddItem(3, 2));  // appended on first use
    // Sets the 6 and the 2 to 0 but keeps both entries. The stored text also shows that ClearCash
    // added no coin entry and that item 3 went to the end of the list.
    Items().ClearStackItems();
    Advance(0.6f);
    EXPECT_EQ(Stored("ItemProxy"), R"({"items":[{"itemId":2,"count":0},{"itemId":3,"count":0}]})");
}

}  // namespace
