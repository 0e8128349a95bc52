// The factory-improvement and porter records, and the ad record's video rows.
#include "RecordsFixture.h"

using namespace RKGame;
using Up = RKGame::FactoryUpgradeType;
using Step = RKGame::RecruitmentProxy::RecruitmentUpgradeType;

namespace {

// Builds a stored factory record with n levels whose upgrade counts are all zero, in the JSON form
// that the settings hold.
std::string FactoryList(int n) {
    std::string s = R"({"FactoryLevelDataList":[)";
    for (int i = 0; i < n; ++i) {
        if (i) s += ",";
        s += R"({"LevelWorkerProductSpeed":0,"LevelFlowLineSpeed":0,"LevelGoodsStorage":0,"LevelTempNum1":0,"LevelTempNum2":0})";
    }
    return s + "]}";
}

using FactoryRecord = test::Records;

TEST_F(FactoryRecord, StoredListGrowsToTheHighestConfiguredLevel) {
    struct Case {
        int highestRowLevel;
        size_t entries;
        bool saved;
    };
    // Twenty stored levels grow to 25 when a row asks for it, and that change has to be saved.
    // With 18 as the highest row, the list is not shortened and no save is pending.
    for (const Case& c : {Case{25, 25, true}, Case{18, 20, false}}) {
        Setting()->RemoveAllSettings();
        Setting()->SetString("FlowLineProxy", FactoryList(20));
        factoryUpgrades = {"|1|1|1|1|100|w", test::Cat({"|2|", std::to_string(c.highestRowLevel), "|2|1|100|f"})};
        // The proxies are rebuilt after the settings and rows are in place, so the second case
        // does not see the list of the first.
        ProxyManager::DestroyInstance();
        ProxyManager::CreateInstance();
        Init();
        EXPECT_EQ(Factory().factoryImprovementModel().FactoryLevelDataList.size(), c.entries);
        EXPECT_EQ(DataSavingHelper::Instance()->IsPending("FlowLineProxy"), c.saved);
        // Flushing here keeps a pending save of the first case from showing up in the second,
        // which expects none.
        DataSavingHelper::FlushAll();
    }
}

TEST_F(FactoryRecord, UpgradeCountsPerLevelAndKind) {
    Init();
    // A level without rows of this kind has a maximum of 0, and its current count of 0 already
    // meets it, so it reports as complete.
    EXPECT_EQ(Factory().GetMaxLevel(1, Up::WorkerSpeed), 2);
    EXPECT_EQ(Factory().GetMaxLevel(2, Up::WorkerSpeed), 0);
    EXPECT_TRUE(Factory().IsUpgradeMax(2, Up::WorkerSpeed));  // nothing to buy on level 2

    Factory().SetDataLevelUp(1, Up::WorkerSpeed);
    EXPECT_FALSE(Factory().IsUpgradeMax(1, Up::WorkerSpeed));
    Factory().SetDataLevelUp(1, Up::WorkerSpeed);
    EXPECT_TRUE(Factory().IsUpgradeMax(1, Up::WorkerSpeed));

    Factory().SetDataLevelUp(3, Up::GoodsStorageCapacity);
    // The pause gives the save of the storage upgrade time to go out, so the pending mark checked
    // below belongs to the call with the unknown kind.
    Advance(0.6f);
    Factory().SetDataLevelUp(3, static_cast<Up>(7));  // another kind: nothing but the save
    EXPECT_TRUE(DataSavingHelper::Instance()->IsPending("FlowLineProxy"));
    EXPECT_EQ(Factory().GetFlowLineLevelData(3).LevelGoodsStorage, 1);
    EXPECT_EQ(Factory().GetCurrentUpgradeLevel(3, static_cast<Up>(7)), 0);
    EXPECT_EQ(Factory().GetCurrentUpgradeLevel(1, Up::FlowLineSpeed), 0);

    // Levels outside the list: a valid one grows it, others answer zero and are never stored.
    Setting()->SetString("FlowLineProxy", FactoryList(2));
    ProxyManager::DestroyInstance();
    ProxyManager::CreateInstance();
    Init();
    ASSERT_EQ(Factory().factoryImprovementModel().FactoryLevelDataList.size(), 3u);  // grown to config level 3
    // Level 12 lies above the configured levels, yet it is accepted and the list is filled up from
    // 3 to 12 entries.
    Factory().SetDataLevelUp(12, Up::FlowLineSpeed);
    EXPECT_EQ(Factory().GetCurrentUpgradeLevel(12, Up::FlowLineSpeed), 1);
    EXPECT_EQ(Factory().factoryImprovementModel().FactoryLevelDataList.size(), 12u);
    // These levels are ignored without growing the list. Growth has to stay bounded, or a level
    // such as 5000 would add thousands of entries to the record.
    for (int level : {0, -3, 21, 5000}) {
        Factory().SetDataLevelUp(level, Up::WorkerSpeed);
        EXPECT_EQ(Factory().GetCurrentUpgradeLevel(level, Up::WorkerSpeed), 0) << level;
    }
    EXPECT_EQ(Factory().factoryImprovementModel().FactoryLevelDataList.size(), 12u);
}

using PorterRecord = test::Records;

TEST_F(PorterRecord, HireThenPushCartThenShoes) {
    Init();
    ASSERT_EQ(Porters().recruitmentModel().AiPorterDataList.size(), 3u);
    EXPECT_EQ(Porters().GetCurrentLevelPorterNum(), 3);
    struct Expect {
        Step step;
        int price;
        bool max;
    };
    // Each pass reads the offer for porter 2 and then buys it: first the porter itself, then the
    // capacity step, then the speed step. The fourth offer is the finished state, with price 0 and
    // the type back at Porter.
    const Expect steps[] = {{Step::Porter, 110, false}, {Step::Capacity, 210, false}, {Step::Speed, 310, false},
                            {Step::Porter, 0, true}};
    for (const Expect& e : steps) {
        auto info = Porters().GetUpgardeNextInfo(2);
        EXPECT_EQ(info._RecruitmentUpgradeType, e.step);
        EXPECT_EQ(info.Price, e.price);
        EXPECT_EQ(info.IsMax, e.max);
        Porters().SavePaidPrice(2, 60);
        Porters().UpgardeSuccess(2);
    }
    const auto* d = Porters().GetAiPorterData(2);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsLock);
    // The loop calls UpgardeSuccess once more after the last real step, and both levels must still
    // be 1.
    EXPECT_EQ(d->PushCartLevel, 1);
    EXPECT_EQ(d->ShoesLevel, 1);
    // Four passes each save 60, yet 60 is left and not 240, so the payments do not add up across
    // steps.
    EXPECT_EQ(d->PaidPrice, 60);
    EXPECT_TRUE(Porters().GetAiPorterData(1)->IsLock);
}

TEST_F(PorterRecord, ListOfAnotherLevel) {
    // Two porters saved on level 2, read on level 3.
    Setting()->SetString("UserProxy", R"({"Level":3})");
    // The second entry omits its lock and price, which the loader has to accept.
    Setting()->SetString("RecruitmentProxy",
                         R"({"AiPorterDataList":[{"PorterId":1,"IsLock":false,"PaidPrice":30},{"PorterId":2}]})");
    Init();
    const auto* stored = Porters().GetAiPorterData(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->IsLock);  // the level-2 entry until a rebuild
    // The stored entry and the configuration can belong to different levels at this point: the
    // lock state is from the old list, while the price of 700 is already that of level 3.
    EXPECT_EQ(Porters().GetDRPorterConfig(1)->UnlockPrice(), 700);

    const auto* third = Porters().GetAiPorterData(3);  // past the list: rebuilt for level 3
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->PorterId, 3);
    EXPECT_EQ(Porters().recruitmentModel().AiPorterDataList.size(), 3u);
    // The rebuild replaces the old entries, so porter 1 loses the unlocked state it had above.
    EXPECT_TRUE(Porters().GetAiPorterData(1)->IsLock);

    // Ids the rebuilt list lacks have no entry; changing them changes nothing.
    for (int id : {0, -1, 9}) {
        EXPECT_EQ(Porters().GetAiPorterData(id), nullptr) << id;
        Porters().UpgardeSuccess(id);
        Porters().SavePaidPrice(id, 99);
    }
    // Checking each entry shows that the calls with unknown ids did not fall through to another
    // porter.
    for (auto& e : Porters().recruitmentModel().AiPorterDataList) {
        EXPECT_TRUE(e.IsLock);
        EXPECT_EQ(e.PaidPrice, 0);
    }
    EXPECT_EQ(Porters().GetDRPorterConfig(9)->Id(), 1);  // no row of the level: the first row
}

TEST_F(PorterRecord, EmptyTableOffersNothing) {
    // The rows have to be removed before Init. The stored porter stays in the record, but it has
    // no configuration to go with it.
    recruitment.clear();
    Setting()->SetString("RecruitmentProxy", R"({"AiPorterDataList":[{"PorterId":1}]})");
    Init();
    EXPECT_EQ(Porters().GetDRPorterConfig(1), nullptr);
    EXPECT_EQ(Porters().GetCurrentLevelPorterNum(), 0);
    // Without rows the offer reads as finished with price 0, so a caller that checks IsMax has
    // nothing to sell.
    auto info = Porters().GetUpgardeNextInfo(1);
    EXPECT_TRUE(info.IsMax);
    EXPECT_EQ(info.Price, 0);
    // Clearing rebuilds the list from the table, and with no rows the result is empty.
    Porters().ClearRecruitmentProxyData();
    EXPECT_TRUE(Porters().recruitmentModel().AiPorterDataList.empty());
    EXPECT_EQ(Porters().GetAiPorterData(1), nullptr);
}

using AdRecord = test::Records;

TEST_F(AdRecord, WritesAtOnceAndKeepsPlatformOneVideos) {
    Init();
    ProxyManager::AdProxy()->SetAdIndex(3);
    // No time is advanced between the setter and this check, so the value must be written by the
    // setter itself, unlike the factory record, whose saves stay pending for a while.
    EXPECT_EQ(OnDisk("AdProxy"), R"({"AdIndex":3})");
    auto* ads = ProxyManager::AdProxy();
    ASSERT_EQ(ads->VideoConfigs.size(), 1u);
    EXPECT_EQ(ads->VideoConfigs[0]->UID(), 11);

    // The second entry has no address and is still accepted. After the update, the count is that
    // of the two received entries.
    ads->OnRemoteConfig(R"([{"Id":5,"UID":50,"Plaform":1,"Url":"http://v.example/5.mp4"},{"Id":6,"UID":60,"Plaform":1}])");
    ASSERT_EQ(ads->VideoConfigs.size(), 2u);
    EXPECT_EQ(ads->VideoConfigs[1]->UID(), 60);
    EXPECT_TRUE(logs->Contains("======== Video Config Update Success!! "));
    // The inputs are broken JSON, an object where a list is expected, an Id that is not a number,
    // and a text containing the bar that separates table columns. In each case the two videos from
    // the last good update must stay.
    for (const char* bad : {"{", R"({"Id":1})", R"([{"Id":"x"}])", R"([{"Id":1,"Url":"a|b"}])"}) {
        ads->OnRemoteConfig(bad);
        EXPECT_EQ(ads->VideoConfigs.size(), 2u) << bad;
    }
}

}  // namespace
