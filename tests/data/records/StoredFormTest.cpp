// The stored texts of the six records, for a new player and a fresh floor, and reading them back.
#include <functional>

#include "RecordsFixture.h"

using namespace RKGame;

namespace {

// Gives `n` factory entries without any upgrade, joined by commas; the caller adds the brackets.
// The order of the members counts, since whole texts are compared.
std::string ZeroFactoryEntries(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        s +=
            R"({"LevelWorkerProductSpeed":0,"LevelFlowLineSpeed":0,"LevelGoodsStorage":0,"LevelTempNum1":0,"LevelTempNum2":0})";
    }
    return s;
}

// Gives the entries of porters that are not hired yet, in the order of `ids` and without the
// enclosing brackets.
std::string LockedPorters(std::initializer_list<int> ids) {
    std::string s;
    for (int id : ids) {
        if (!s.empty()) s += ",";
        s += test::Cat({R"({"PorterId":)", std::to_string(id)});
        s += R"(,"IsLock":true,"PushCartLevel":0,"ShoesLevel":0,"PaidPrice":0,"TempLevel":0})";
    }
    return s;
}

// A floor with three buildings, 300 coins lying at building 9 and two pads open from the start.
// Pad 1003 has a price entry but is not open, which lets the tests tell the floor's full list of
// pads from the open ones.
LevelConfig SampleFloor() {
    LevelConfig c;
    c.InitBuildings = {5, 9, 12};
    c.InitCoinPlaceId = 9;
    c.InitCoin = 300;
    c.InitUnlockFloors = {1001, 1002};
    for (int id : {1001, 1002, 1003}) {
        PriceFloorPoolTransform p;
        p.Index = id;
        c.allPriceConfig.push_back(p);
    }
    return c;
}

// The names under which the six records are stored.
const char* kProxies[] = {"UserProxy", "ItemProxy", "AdProxy", "BuildingProxy", "FlowLineProxy", "RecruitmentProxy"};

using StoredForm = test::Records;

TEST_F(StoredForm, NewPlayerWritesSixRecordsHalfASecondAfterStart) {
    Init();
    // Checked before any frame has run: the ad record does not go through the debounce, while the
    // user record is still absent from the store.
    EXPECT_EQ(OnDisk("AdProxy"), R"({"AdIndex":0})");  // written and flushed at once
    EXPECT_FALSE(Setting()->HasSetting("UserProxy"));

    Advance(0.6f);
    // The whole text is compared, so a member that is renamed, reordered or added shows up here.
    // Saved games are read back by these names.
    EXPECT_EQ(
        Stored("UserProxy"),
        R"({"Level":1,"LevelSuccessPaid":0,"PossessTransports":[0],"PossesSkins":[0],"UsingTransport":0,"UsingSkin":0,"Diamond":0})");
    // The inventory starts with an entry of 0 for each of the three rows in the item table.
    EXPECT_EQ(Stored("ItemProxy"),
              R"({"items":[{"itemId":1,"count":0},{"itemId":2,"count":0},{"itemId":3,"count":0}]})");
    EXPECT_EQ(Stored("AdProxy"), R"({"AdIndex":0})");
    // Null stands for "no floor entered yet" and differs from an empty list, which a floor without
    // buildings has. Each list appears twice, once as a property and once as a field.
    EXPECT_EQ(
        Stored("BuildingProxy"),
        R"({"Buildings":null,"UnlockBuildings":null,"UnlockedItemIds":null,"m_buildings":null,"m_unlockBuildings":null,"m_unlockedItemIds":null})");
    EXPECT_EQ(Stored("FlowLineProxy"), R"({"FactoryLevelDataList":[)" + ZeroFactoryEntries(20) + "]}");
    // Level 1 has three rows in the recruitment table, hence porters 1 to 3.
    EXPECT_EQ(Stored("RecruitmentProxy"), R"({"AiPorterDataList":[)" + LockedPorters({1, 2, 3}) + "]}");
    // The fixture sets the flush gap to 0, so the file has to agree with the store as soon as the
    // writes have run.
    for (const char* key : kProxies) EXPECT_EQ(OnDisk(key), Stored(key)) << key;
    EXPECT_FALSE(Setting()->HasSetting("kShouldShowInterAds"));
}

TEST_F(StoredForm, FreshFloorRecord) {
    Init();
    Advance(0.6f);
    // A value other than 0, so that the 0 in the user record below proves that the move to a new
    // floor cleared it.
    User().SetLevelSuccessPaid(700);
    User().AddLevel(1);
    Floor().EnterNewLevel(SampleFloor());
    Advance(0.6f);

    // The coin place, building 9, starts with one slot of item 1 holding 300; the other two have
    // no slots at all.
    const std::string buildings =
        R"([{"id":5,"level":1,"resourceType":[],"resourceCount":[]},{"id":9,"level":1,"resourceType":[1],"resourceCount":[300]},{"id":12,"level":1,"resourceType":[],"resourceCount":[]}])";
    const std::string pads = R"([{"id":1001,"paid":0},{"id":1002,"paid":0}])";
    EXPECT_EQ(Stored("BuildingProxy"), "{\"Buildings\":" + buildings + ",\"UnlockBuildings\":" + pads +
                                           ",\"UnlockedItemIds\":[],\"m_buildings\":" + buildings +
                                           ",\"m_unlockBuildings\":" + pads + ",\"m_unlockedItemIds\":[]}");
    EXPECT_EQ(
        Stored("UserProxy"),
        R"({"Level":2,"LevelSuccessPaid":0,"PossessTransports":[0],"PossesSkins":[0],"UsingTransport":0,"UsingSkin":0,"Diamond":0})");
    // Level 2 has only two rows in the recruitment table, so the list shrinks from three porters
    // to two.
    EXPECT_EQ(Stored("RecruitmentProxy"), R"({"AiPorterDataList":[)" + LockedPorters({1, 2}) + "]}");
    // A new floor leaves the inventory, the ad record and the factory upgrades as they were.
    EXPECT_EQ(Stored("ItemProxy"),
              R"({"items":[{"itemId":1,"count":0},{"itemId":2,"count":0},{"itemId":3,"count":0}]})");
    EXPECT_EQ(Stored("AdProxy"), R"({"AdIndex":0})");
    EXPECT_EQ(Stored("FlowLineProxy"), R"({"FactoryLevelDataList":[)" + ZeroFactoryEntries(20) + "]}");
    // Counts all pads with a price entry, 1003 included, and not just the two that are open.
    ASSERT_EQ(Floor().LevelUnlockItems().size(), 3u);

    const std::string stamp = Stored(BuildingProxy::kLevelStartTimeStamp);
    // Ten digits mean that the time is stored in seconds; milliseconds would take thirteen. The
    // tolerance below leaves room for the time the test itself needs.
    EXPECT_EQ(stamp.size(), 10u);
    EXPECT_NEAR(std::stoll(stamp), TimeUtils::GetTimeStamp(true), 5);

    // One copy of the floor: unlocking a pad takes it out of the stored open pads with the same write.
    std::shared_ptr<UnlockBuildingData> pad = Floor().UnlockBuildings()->front();
    Floor().UnlockBuilding(*pad);
    Advance(0.6f);
    EXPECT_NE(Stored("BuildingProxy").find(R"("UnlockBuildings":[{"id":1002,"paid":0}],"UnlockedItemIds":[1001])"),
              std::string::npos);
    EXPECT_NE(Stored("BuildingProxy").find(R"("m_unlockBuildings":[{"id":1002,"paid":0}],"m_unlockedItemIds":[1001])"),
              std::string::npos);
    // The unlocked pad 1001 also leaves the floor's list of things still to unlock, which goes
    // from 3 to 2.
    EXPECT_EQ(Floor().LevelUnlockItems().size(), 2u);
}

// Runs one floor through a chain of changes and checks for each that it asks for a save by itself,
// that the write waits for the debounce, and that the final state survives a restart.
TEST_F(StoredForm, EachFloorChangeIsWrittenAfterTheDebounceAndReadBack) {
    Init();
    Floor().EnterNewLevel(SampleFloor());
    Advance(0.6f);
    // Looks the building up by position at each use: 0 is building 5, 1 is building 9 and 2 is
    // building 12.
    auto building = [this](size_t i) -> BuildingData& { return *Floor().Buildings()->at(i); };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string written;  ///< in the stored text twice (property and field) once the write ran
    };
    // The order matters, as each case builds on the ones before. Taking 5 goods out needs the 3
    // put in just before and stops at 0, and the unlock removes pad 1001 after its payment,
    // leaving 1002 and the newly added 1003. The last text starts at "nlock" so that it matches
    // both "UnlockBuildings" and "m_unlockBuildings".
    const Case cases[] = {
        {"a count", [&] { Floor().SetResourceCount(building(1), 0, 450); },
         R"({"id":9,"level":1,"resourceType":[1],"resourceCount":[450]})"},
        {"a count past the lists is refused", [&] { Floor().SetResourceCount(building(1), 3, 7); },
         R"("resourceCount":[450])"},
        {"room for a treasury", [&] { Floor().ReserveSlots(building(0), 2, 1); },
         R"({"id":5,"level":1,"resourceType":[1,1],"resourceCount":[0,0]})"},
        {"goods in", [&] { Floor().ChangeResourceCount(building(2), 7, 3); },
         R"({"id":12,"level":1,"resourceType":[7],"resourceCount":[3]})"},
        {"goods out, never below 0", [&] { Floor().ChangeResourceCount(building(2), 7, -5); },
         R"("resourceType":[7],"resourceCount":[0]})"},
        {"a payment", [&] { Floor().SetPaid(*Floor().UnlockBuildings()->front(), 55); }, R"({"id":1001,"paid":55})"},
        {"a new building", [&] { Floor().AddBuilding(BuildingData::Create(30)); },
         R"({"id":30,"level":1,"resourceType":[],"resourceCount":[]}])"},
        {"a new pad", [&] { Floor().AddUnlockBuilding(UnlockBuildingData::Create(1003)); }, R"({"id":1003,"paid":0}])"},
        {"an unlock", [&] { Floor().UnlockBuilding(*Floor().UnlockBuildings()->front()); },
         R"(nlockBuildings":[{"id":1002,"paid":0},{"id":1003,"paid":0}])"},
    };
    // Counts how often `part` occurs in the stored floor. A finished write gives 2, since property
    // and field hold the same data.
    auto written = [this](const std::string& part) {
        const std::string text = Stored("BuildingProxy");
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused change expects a text that is already stored from the case before, so for it
        // the check that nothing is written early would fail and is left out.
        const bool fresh = written(c.written) == 0;
        c.change();
        Advance(0.3f);
        if (fresh) {
            EXPECT_EQ(written(c.written), 0) << "written before the debounce ran out";
        }
        // Together 0.6 s since the change, just past the debounce of 0.5 s.
        Advance(0.3f);
        EXPECT_EQ(written(c.written), 2) << Stored("BuildingProxy");
    }
    // A refused count is not silent: the log names the building and the position asked for.
    EXPECT_TRUE(logs->Contains("BuildingProxy: building 9 has no count 3; nothing is set."));

    Restart();
    // The three buildings of the sample floor and building 30, which was added on the way.
    ASSERT_EQ(Floor().Buildings()->size(), 4u);
    EXPECT_EQ(Floor().Buildings()->at(1)->resourceCount(), std::vector<int>{450});
    EXPECT_EQ(Floor().Buildings()->at(0)->resourceType(), (std::vector<int>{1, 1}));
    EXPECT_EQ(Floor().Buildings()->at(2)->resourceCount(), std::vector<int>{0});
    EXPECT_EQ(Floor().Buildings()->at(3)->id, 30);
    ASSERT_EQ(Floor().UnlockBuildings()->size(), 2u);
    EXPECT_EQ(Floor().UnlockBuildings()->front()->id, 1002);
    // Unlocked and open pads are separate lists, and both have to come back: 1001 was unlocked,
    // 1003 was opened later and not yet unlocked.
    EXPECT_TRUE(Floor().IsUnlocked(1001));
    EXPECT_TRUE(Floor().IsOpen(1003));

    // Forgetting the floor is written too: the next start finds none.
    Floor().ForgetFloor();
    Advance(0.6f);
    // `rfind` with position 0 matches only at the start of the text, so this checks how the record
    // begins.
    EXPECT_EQ(Stored("BuildingProxy").rfind(R"({"Buildings":null,)", 0), 0u);
    Restart();
    EXPECT_FALSE(Floor().Buildings().has_value());
}

TEST_F(StoredForm, FloorWithoutInitialBuildings) {
    Init();
    LevelConfig c = SampleFloor();
    // A single -1 among the ids means that the floor has no initial buildings, so 5 and 12 are not
    // created either. The list then exists and is empty, unlike the missing list of a player
    // without a floor.
    c.InitBuildings = {5, -1, 12};
    Floor().EnterNewLevel(c);
    ASSERT_TRUE(Floor().Buildings().has_value());
    EXPECT_TRUE(Floor().Buildings()->empty());
}

TEST_F(StoredForm, RestartReadsEveryRecordBackUnchanged) {
    Init();
    // Moves from level 1 to 3, which has recruitment rows for porters 1 to 3, so the porter calls
    // below find their ids. AddLevel asks for no save itself; the level is stored with the save
    // that the diamonds ask for.
    User().AddLevel(2);
    Floor().EnterNewLevel(SampleFloor());
    User().AddDiamond(40);
    User().AddSkin(3);
    User().UseSkin(3);
    Items().AddItem(1, 250);
    Items().AddItem(3, 7);
    Factory().SetDataLevelUp(3, FactoryUpgradeType::GoodsStorageCapacity);
    Porters().UpgardeSuccess(2);
    Porters().SavePaidPrice(1, 90);
    Floor().SetPaid(*Floor().UnlockBuildings()->front(), 55);
    ProxyManager::AdProxy()->SetAdIndex(4);
    Advance(0.6f);
    std::map<std::string, std::string> before;
    // Taken from the file and not from the store's memory, because the file is what the next start
    // reads.
    for (const char* key : kProxies) before[key] = OnDisk(key);

    Restart();
    EXPECT_EQ(User().Level(), 3);
    EXPECT_FALSE(User().IsNewUser());
    ASSERT_TRUE(Floor().Buildings().has_value());
    EXPECT_EQ(Floor().Buildings()->size(), 3u);
    // Writing every record again gives the same texts: nothing was lost or changed on the way in.
    User().Save();
    Items().Save();
    Floor().Save();
    Factory().Save();
    Porters().Save();
    DataSavingHelper::FlushAll();
    for (const char* key : kProxies) EXPECT_EQ(OnDisk(key), before[key]) << key;
}

TEST_F(StoredForm, DamagedRecordIsKeptAsideAndTheRecordStartsNew) {
    Init();
    // The saves asked for at the start have to run first; one still waiting could overwrite the
    // damaged texts set below.
    Advance(0.6f);
    const std::string fresh = Stored("RecruitmentProxy");
    struct Case {
        const char* key;
        std::string text;
    };
    // Each text fails in its own way: the first is not valid JSON, and the others are valid but
    // have a wrong type at a member, at the top, or where a list is expected.
    const std::vector<Case> cases = {
        {"UserProxy", "{\"Level\":4,"},                               // cut short
        {"ItemProxy", R"({"items":[{"itemId":1,"count":"lots"}]})"},  // a member of the wrong kind
        {"BuildingProxy", "[1,2,3]"},                                 // not an object
        {"RecruitmentProxy", R"({"AiPorterDataList":{"PorterId":1}})"},
    };
    for (auto& c : cases) Setting()->SetString(c.key, c.text);
    // SetString only changes the store; the restarted player reads the file, so the texts have to
    // be written out.
    Setting()->Save();

    // Cleared so that the messages found below come from the restart and not from an earlier
    // start.
    logs->Clear();
    Restart();
    for (auto& c : cases) {
        // The unreadable text is kept unchanged under the record's key with ".Damaged" added, so
        // the default record written later does not destroy it.
        EXPECT_EQ(Stored(test::Cat({c.key, ".Damaged"})), c.text) << c.key;
        EXPECT_TRUE(logs->Contains(test::Cat({"Saved record '", c.key, "' could not be read"}))) << c.key;
    }
    EXPECT_EQ(User().Level(), 1);
    EXPECT_TRUE(User().IsNewUser());
    EXPECT_EQ(Items().Model().items.size(), 3u);
    EXPECT_FALSE(Floor().Buildings().has_value());
    Advance(0.6f);
    // The record starts over like a new player's and is saved again under its own key, replacing
    // the damaged text there.
    EXPECT_EQ(Stored("RecruitmentProxy"), fresh);
    EXPECT_EQ(Stored("UserProxy").rfind("{\"Level\":1,", 0), 0u);
}

TEST_F(StoredForm, NumbersOutsideTheirFieldMakeTheRecordDamaged) {
    Init();
    struct Case {
        const char* key;
        const char* text;
    };
    // 4294967299 is 2^32 + 3, so cutting it to 32 bits would give a believable level 3.
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer can hold. 3.7 is refused
    // and not rounded, since it is no whole number.
    const Case cases[] = {
        {"UserProxy", R"({"Level":1e30})"},
        {"UserProxy", R"({"Level":3.7})"},
        {"UserProxy", R"({"Level":4294967299})"},  // would wrap to 3
        {"ItemProxy", R"({"items":[{"itemId":1,"count":1e10}]})"},
        {"ItemProxy", R"({"items":[{"itemId":1,"count":9223372036854775808}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Several cases share a key. Without this, a copy set aside by an earlier case would still
        // be there when the restart is checked.
        Setting()->RemoveSetting(test::Cat({c.key, ".Damaged"}));
        Setting()->SetString(c.key, c.text);
        Setting()->Save();
        logs->Clear();
        Restart();
        EXPECT_EQ(Stored(test::Cat({c.key, ".Damaged"})), c.text);
        EXPECT_TRUE(logs->Contains(test::Cat({"Saved record '", c.key, "' could not be read"})));
        EXPECT_EQ(User().Level(), 1);
        EXPECT_EQ(Items().Model().items.size(), 3u);
    }
    // What counts is the value and not how it is written: 3.0 is parsed as a float but loses
    // nothing as an integer, so it is accepted.
    Setting()->SetString("UserProxy", R"({"Level":3.0})");  // a whole number written as a float
    Setting()->Save();
    Restart();
    EXPECT_EQ(User().Level(), 3);
}

// These texts are readable, so nothing is set aside. Each value is brought into its range on its
// own while the rest of the record is kept.
TEST_F(StoredForm, StoredValuesAreBoundedBeforeUse) {
    Init();
    Setting()->SetString("UserProxy", R"({"Level":99,"LevelSuccessPaid":-5,"UsingSkin":-2,"Diamond":-10})");
    Setting()->SetString("ItemProxy", R"({"items":[{"itemId":1,"count":-40},{"itemId":2,"count":3}]})");
    Setting()->SetString(
        "BuildingProxy",
        R"({"m_buildings":[null,{"id":4,"level":1,"resourceType":[1,2],"resourceCount":[-3]}],"m_unlockBuildings":[{"id":7,"paid":-1}]})");
    Setting()->Save();
    Restart();
    // Level 99 is lowered to 20, the last of the 20 level rows that the fixture fills in.
    EXPECT_EQ(User().Level(), 20);  // the last row of "Level"
    EXPECT_EQ(User().LevelSuccessPaid(), 0);
    EXPECT_EQ(User().Diamond(), -10);  // balances may be negative: kept, or a restart would pay the player
    EXPECT_EQ(User().GetCurrentSkin()->Id(), 0);
    // The stored text has no such member; the list is filled with entry 0, as a new player has it.
    EXPECT_EQ(User().userModel().PossessTransports, std::vector<int>{0});  // completed in memory
    EXPECT_EQ(Items().ItemCount(1), -40);
    EXPECT_EQ(Items().ItemCount(2), 3);
    // The null entry is dropped, which leaves building 4. Only the "m_" lists were given, and they
    // are enough to read the floor.
    ASSERT_EQ(Floor().Buildings()->size(), 1u);
    // Two types but one count: -3 is raised to 0 and the missing second count is added as 0, so
    // both lists have the same length.
    EXPECT_EQ(Floor().Buildings()->front()->resourceCount(), (std::vector<int>{0, 0}));
    EXPECT_EQ(Floor().UnlockBuildings()->front()->paid, 0);

    // The lower end of the range: level 0 is raised to 1.
    Setting()->SetString("UserProxy", R"({"Level":0})");
    Setting()->Save();
    Restart();
    EXPECT_EQ(User().Level(), 1);
}

}  // namespace
