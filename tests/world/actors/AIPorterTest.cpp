// AI porters on a real navigation mesh (claims, the fetch-deliver cycle, waiting without a counter,
// upgrades) and the porter pads of the recruitment building (offer order, coins kept across a restart).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "BossFixture.h"
#include "world/actors/AIPorter.h"
#include "data/GameText.h"
#include "data/records/BuildingProxy.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "engine/Transform.h"
#include "world/AiPorterPlatform.h"
#include "world/SettlementClerk.h"

namespace RKGame {
namespace {

constexpr int kShirt = 2, kGear = 4;
constexpr int kPlatform = 20020, kPorter = 20021, kRecruitment = 30501, kCounter = 30101;

class PorterWorld : public test::BossWorld {
protected:
    void SetUp() override {
        BossWorld::SetUp();
        resources.Write("Prefabs/Porter#20021.prefab", Packaged("World/Porters/AIPorter#20021.prefab"));
        resources.Write("Prefabs/Platform#20020.prefab", Packaged("World/Porters/AiPorterPlatform#20020.prefab"));
        resources.Write("Prefabs/Recruitment#30501.prefab", Packaged("World/Buildings/Recruitment#30501.prefab"));
        resources.Write("Prefabs/Counter#30101.prefab",
                        R"({"name": "Counter", "components": [{"type": "SettlementClerk",
            "AiPorterFindPos": ["@Spot1", "@Spot2", "@Spot3"]}],
            "children": [{"name": "Spot1", "transform": {"localPosition": [0, 0, -2]}},
                         {"name": "Spot2", "transform": {"localPosition": [2, 0, -2]}},
                         {"name": "Spot3", "transform": {"localPosition": [4, 0, -2]}}]})");
        std::string extra = test::AssetRows({"Porter#20021", "Platform#20020", "Recruitment#30501", "Counter#30101"});
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
    }

    void Start() {
        BootBoss();
        auto* pools = PrefabPoolManager::Instance();
        for (int id : {kPlatform, kPorter, kRecruitment, kCounter, test::ids::Storage}) {
            pools->PoolKeys.push_back(id);
            PrefabPool pool;
            pool.Count = 3;
            pool.AssetId = id;
            pools->PoolValues.push_back(std::move(pool));
        }
        // Ground around the level's buildings (their root stands at x = 100).
        eng::NavMeshBuildInput in;
        in.groundBoxes.push_back(eng::NavMeshBox::Axis({100, -0.5f, 0}, {60, 1, 60}));
        ASSERT_TRUE(player->Service<eng::NavigationWorld>().Build(in));
    }

    /// A storage of its own holding `count` shirts (none: empty).
    GoodsStorage* Storage(eng::Vector3 at, int count) {
        auto* s = dynamic_cast<GoodsStorage*>(
            Creator().CreateUnit(test::ids::Storage, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(s, nullptr);
        if (!s) return nullptr;
        auto data = BuildingData::Create(500 + static_cast<int>(GM().GoodsStorages().size()), std::vector<int>{count},
                                         std::vector<int>{kShirt});
        s->Init(data, {});
        return s;
    }
    SettlementClerk* Counter(eng::Vector3 at) {
        auto* c = dynamic_cast<SettlementClerk*>(
            Creator().CreateUnit(kCounter, nullptr, at, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(c, nullptr);
        return c;
    }
    /// A porter standing at `at`, set up as its pad does; `hired` unlocks it first.
    AIPorter* Porter(int id, eng::Vector3 at, bool hired = true) {
        if (hired && Porters().GetAiPorterData(id)->IsLock) Porters().UpgardeSuccess(id);
        auto* p = dynamic_cast<AIPorter*>(GM().CreatAIPorter(nullptr));
        EXPECT_NE(p, nullptr);
        if (!p) return nullptr;
        p->transform()->set_position(at);
        p->Agent()->Warp(at);
        p->InitAIPorter(id);
        return p;
    }
    static std::string State(AIPorter& p) {
        gf::Fsm<AIPorter>* fsm = p.AIPorterFsm();
        return fsm ? fsm->CurrentStateName() : std::string();
    }
    static bool InState(AIPorter& p, const char* name) { return State(p).find(name) != std::string::npos; }
    static float Flat(eng::Vector3 a, eng::Vector3 b) { return eng::Vector2::Distance({a.x, a.z}, {b.x, b.z}); }
    /// Gives the porter `n` shirts, as a storage it stands in does.
    void Load(AIPorter& p, int n, int itemId = kShirt) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(p.AddItem(*MakeItem(itemId, p.transform()->position())));
    }
    /// Takes everything off the porter, one item per counter step.
    void Unload(AIPorter& p, ItemCollectType type = ItemCollectType::Stack) {
        for (int guard = 0; p.GetResourceItemsCount() > 0 && guard < 50; ++guard) {
            AdvanceClock(200);
            if (ResourceItem* item = p.ReduceStackItem(type)) item->DoRecycle();
            RunFrames(1, kDt);
        }
    }
};

// ---- porters

TEST_F(PorterWorld, AHiredPorterFetchesFromItsStorageDeliversToItsSpotAndSearchesAgain) {
    Start();
    GoodsStorage* storage = Storage({110, 0, 0}, 6);
    SettlementClerk* counter = Counter({96, 0, 10});
    AIPorter* p = Porter(2, {100, 0, -8});
    ASSERT_TRUE(storage && counter && p);
    RunFrames(2, kDt);
    ASSERT_TRUE(InState(*p, "AiMoveToResoure")) << State(*p);
    EXPECT_EQ(p->goodsStorageFind.get(), storage);
    EXPECT_TRUE(storage->IsAiPorterLocked());
    EXPECT_TRUE(p->Agent()->enabled());

    // It walks the mesh to the storage; it is loaded on the way in and sets out when it has arrived.
    bool loaded = false;
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!loaded && Flat(p->transform()->position(), storage->transform()->position()) < 1.5f) {
                Load(*p, 3);
                loaded = true;
            }
            return InState(*p, "AiMoveToSettlement");
        },
        600, kDt))
        << State(*p);
    EXPECT_TRUE(loaded);
    EXPECT_FALSE(storage->IsAiPorterLocked());
    EXPECT_FALSE(p->goodsStorageFind);

    // Porter 2 waits at the counter's second spot until it is empty.
    const eng::Vector3 spot = counter->GetAIWorkerFindPoint(2);
    ASSERT_TRUE(RunUntil([&] { return InState(*p, "AiWaitSettlement"); }, 900, kDt)) << State(*p);
    EXPECT_LT(Flat(p->transform()->position(), spot), 1.0f);
    RunFrames(30, kDt);
    EXPECT_TRUE(InState(*p, "AiWaitSettlement"));
    Unload(*p);
    RunFrames(3, kDt);
    EXPECT_TRUE(InState(*p, "AiMoveToResoure")) << State(*p);  // the storage still holds goods
    EXPECT_EQ(p->goodsStorageFind.get(), storage);
}

TEST_F(PorterWorld, PortersClaimStoragesWithGoodsInListOrderAndTheRestRetry) {
    Start();
    struct Case {
        std::vector<int> counts;  // goods of each storage, in creation order
        std::vector<int> claims;  // the storage each porter claims, -1: none
        int lastWithGoods;        // where an unlucky porter heads
    };
    const Case cases[] = {
        {{3, 0, 5}, {0, 2, -1}, 2},
        {{0, 4}, {1, -1, -1}, 1},
        {{2, 2, 2}, {0, 1, 2}, 2},
    };
    for (const Case& c : cases) {
        for (const auto& s : std::vector<eng::Ref<GoodsStorage>>(GM().GoodsStorages()))
            if (s) s->DoRecycle();
        RunFrames(1, kDt);
        std::vector<GoodsStorage*> storages;
        for (size_t i = 0; i < c.counts.size(); ++i) storages.push_back(Storage({110.0f + 6 * i, 0, 10}, c.counts[i]));
        std::vector<AIPorter*> porters;
        for (int id = 1; id <= 3; ++id) porters.push_back(Porter(id, {90.0f + 3 * id, 0, -10}));
        RunFrames(2, kDt);
        for (size_t i = 0; i < porters.size(); ++i) {
            AIPorter& p = *porters[i];
            if (c.claims[i] < 0) {
                EXPECT_TRUE(InState(p, "AiSearchState")) << i << " " << State(p);
                EXPECT_FALSE(p.goodsStorageFind);
                EXPECT_TRUE(p.RetryPending());
                EXPECT_LT(Flat(p.Agent()->destination(), storages[c.lastWithGoods]->transform()->position()), 0.5f);
            } else {
                EXPECT_EQ(p.goodsStorageFind.get(), storages[c.claims[i]]) << i;
                EXPECT_TRUE(storages[c.claims[i]]->IsAiPorterLocked());
            }
        }
        for (size_t j = 0; j < storages.size(); ++j) {
            const bool claimed = std::find(c.claims.begin(), c.claims.end(), static_cast<int>(j)) != c.claims.end();
            EXPECT_EQ(storages[j]->IsAiPorterLocked(), claimed) << j;
        }
        for (auto* p : porters) p->DoRecycle();
        RunFrames(1, kDt);
    }
}

TEST_F(PorterWorld, APorterWithGoodsAndNowhereToDeliverWaitsAndRetriesUntilACounterStands) {
    Start();
    AIPorter* p = Porter(1, {100, 0, -8});
    ASSERT_NE(p, nullptr);
    RunFrames(2, kDt);
    ASSERT_TRUE(InState(*p, "AiSearchState"));
    Load(*p, 2);
    int changes = 0;
    std::string last = State(*p);
    for (int i = 0; i < static_cast<int>(5.0f / kDt); ++i) {
        RunFrames(1, kDt);
        if (State(*p) != last) ++changes, last = State(*p);
    }
    EXPECT_LE(changes, 2) << "bounced between states";
    EXPECT_TRUE(InState(*p, "AiSearchState")) << State(*p);
    EXPECT_TRUE(p->RetryPending());
    EXPECT_EQ(p->GetResourceItemsCount(), 2);

    Counter({96, 0, 10});
    Advance(2.1f);
    EXPECT_TRUE(InState(*p, "AiMoveToSettlement") || InState(*p, "AiWaitSettlement")) << State(*p);

    // Gears go to gear parts only; without one the porter keeps waiting.
    ASSERT_TRUE(RunUntil([&] { return InState(*p, "AiWaitSettlement"); }, 900, kDt)) << State(*p);
    Unload(*p);
    ASSERT_TRUE(RunUntil([&] { return InState(*p, "AiSearchState"); }, 10, kDt)) << State(*p);
    Load(*p, 1, kGear);
    Advance(2.5f);
    EXPECT_TRUE(InState(*p, "AiSearchState")) << State(*p);
    EXPECT_EQ(p->GetResourceItemsCount(), 1);
}

TEST_F(PorterWorld, UpgradesSetSpeedCapacityAndTheUnhiredPorterStaysOff) {
    Start();
    struct Case {
        int steps;  // bought: hire, push cart, shoes
        float speed;
        int capacity;
        bool cart, shoes;
    };
    const Case cases[] = {
        {0, 2, 4, false, false}, {1, 2, 4, false, false}, {2, 2, 8, true, false}, {3, 3, 8, true, true}};
    int id = 1;
    for (const Case& c : cases) {
        const int porterId = id++ > 3 ? 1 : id - 1;
        Porters().ClearRecruitmentProxyData();
        for (int i = 0; i < c.steps; ++i) Porters().UpgardeSuccess(porterId);
        AIPorter* p = Porter(porterId, {100, 0, -8}, false);
        ASSERT_NE(p, nullptr);
        RunFrames(2, kDt);
        EXPECT_FLOAT_EQ(p->Agent()->speed(), c.speed) << c.steps;
        EXPECT_EQ(p->carryItemHelper->capacity(), c.capacity) << c.steps;
        EXPECT_EQ(p->pushCartObj->activeSelf(), c.cart) << c.steps;
        EXPECT_EQ(p->shoesLeftObj->activeSelf(), c.shoes) << c.steps;
        EXPECT_EQ(p->feetSkinObj->activeSelf(), !c.shoes) << c.steps;
        const bool hired = c.steps > 0;
        EXPECT_EQ(InState(*p, "AiWaitLaunchState"), !hired) << c.steps << State(*p);
        EXPECT_EQ(p->GetComponent<eng::Collider>()->enabled(), hired) << c.steps;
        p->DoRecycle();
        RunFrames(1, kDt);
    }

    // Buying the cart while carrying raises the load at once; the stack goes to two columns.
    Porters().ClearRecruitmentProxyData();
    AIPorter* p = Porter(1, {100, 0, -8});
    RunFrames(2, kDt);
    Load(*p, 4);
    EXPECT_FALSE(p->AddItem(*MakeItem(kShirt, p->transform()->position())));
    Porters().UpgardeSuccess(1);
    p->RefreshAiPorterUpgrade();
    EXPECT_EQ(p->carryItemHelper->capacity(), 8);
    Load(*p, 1);
    EXPECT_EQ(p->GetResourceItemsCount(), 5);
}

// ---- porter pads

class PorterPadTest : public PorterWorld {
protected:
    void SetUp() override {
        PorterWorld::SetUp();
        // level 1: porter 1 hires for coins, its cart by ad, its shoes for coins; porter 2 hires by ad.
        recruitment = {"|1|1|1|100|-1|300|94,0,-12|0,90,0", "|2|1|2|-1|210|310|100,0,-12|0,0,0",
                       "|3|2|1|400|500|600|0,0,0|0,0,0"};
    }
    Recruitment* MakeRecruitment() {
        auto* r = dynamic_cast<Recruitment*>(
            Creator().CreateUnit(kRecruitment, nullptr, {100, 0, -12}, {0, 0, 0}, {1, 1, 1}, false, false));
        EXPECT_NE(r, nullptr);
        Advance(1.0f);  // the pads, then their porters
        return r;
    }
    static AiPorterPlatform* Pad(Recruitment& r, int id) {
        for (auto& p : r.aiPorterPlatforms)
            if (p && p->AiPorterPlatformId == id) return p.get();
        return nullptr;
    }
    static eng::Collider& BossCollider() { return *GM().bossUnit()->GetComponent<eng::Collider>(); }
    void Coins(int n) {
        Items().ClearCash();
        if (n > 0) Items().AddItem(1, n);
    }
};

TEST_F(PorterPadTest, PadsOfferEachStepInOrderAndCoinsPaidStayAcrossARestart) {
    Start();
    Recruitment* r = MakeRecruitment();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->aiPorterPlatforms.size(), 2u);
    AiPorterPlatform* pad = Pad(*r, 1);
    ASSERT_NE(pad, nullptr);
    EXPECT_LT(Flat(pad->transform()->position(), {94, 0, -12}), 0.01f);
    EXPECT_EQ(pad->nameLabel1->text, GameText::Format(GameText::PorterName, 1));
    // Both labels carry the name; only the first stands above the pad, the second lies painted on it.
    EXPECT_EQ(pad->nameLabel2->text, pad->nameLabel1->text);
    EXPECT_LT(std::abs(pad->nameLabel1->transform()->forward().y), 0.1f);
    EXPECT_GT(std::abs(pad->nameLabel2->transform()->forward().y), 0.9f);
    ASSERT_NE(pad->AiPorter.get(), nullptr);
    EXPECT_TRUE(InState(*pad->AiPorter, "AiWaitLaunchState"));

    // Hiring costs coins: only the price pad is offered and standing on the platform starts nothing.
    EXPECT_TRUE(pad->IsPriceOffered());
    EXPECT_FALSE(pad->IsAdOffered());
    EXPECT_FALSE(pad->trigger->enabled());
    AiPorterPlatformPriceFloor* coins = pad->aiPorterPlatformPriceFloor.get();
    EXPECT_EQ(coins->price, 100);
    // Its price shows, lying face up and reading upright however the pad is turned.
    ASSERT_NE(coins->countUI.get(), nullptr);
    EXPECT_EQ(coins->countUI->shown(), "100");
    Advance(0.5f);
    const eng::Quaternion want = eng::Quaternion::Euler(PriceFloor::LabelEuler);
    for (eng::Vector3 v : {eng::Vector3::forward(), eng::Vector3::up()})
        EXPECT_LT(eng::Vector3::Distance(coins->countUI->transform()->rotation() * v, want * v), 1e-3f);
    // Porter 2 is hired by ad only.
    EXPECT_TRUE(Pad(*r, 2)->IsAdOffered());
    EXPECT_FALSE(Pad(*r, 2)->IsPriceOffered());

    // Paying part of the price and leaving keeps it as the porter's paid price, also after a restart.
    Coins(30);
    coins->TriggerEnter(BossCollider());
    ASSERT_TRUE(RunUntil([&] { return coins->paid >= 30; }, 600, kDt));
    coins->TriggerExit(BossCollider());
    EXPECT_EQ(Porters().GetAiPorterData(1)->PaidPrice, 30);
    ASSERT_NE(coins->ringMaterial, nullptr);
    EXPECT_NEAR(coins->ringMaterial->GetFloat("_Angle"), 30.0f / 100 * 360, 0.01f);
    Advance(1);
    Restart();
    EXPECT_EQ(Porters().GetAiPorterData(1)->PaidPrice, 30);
    EXPECT_TRUE(Porters().GetAiPorterData(1)->IsLock);
}

TEST_F(PorterPadTest, BuyingStepsWithCoinsAndAdsHiresUpgradesAndEndsAtTheMaximum) {
    Start();
    Recruitment* r = MakeRecruitment();
    AiPorterPlatform* pad = Pad(*r, 1);
    ASSERT_NE(pad, nullptr);
    Porters().SavePaidPrice(1, 30);
    pad->FreshView();
    AiPorterPlatformPriceFloor* coins = pad->aiPorterPlatformPriceFloor.get();
    EXPECT_EQ(coins->paid, 30);

    // The rest of the hiring price: the porter starts working, the pad shows nothing until the boss left.
    Coins(500);
    coins->TriggerEnter(BossCollider());
    ASSERT_TRUE(RunUntil([&] { return !Porters().GetAiPorterData(1)->IsLock; }, 900, kDt));
    EXPECT_EQ(Items().ItemCount(1), 430);
    EXPECT_EQ(Porters().GetAiPorterData(1)->PaidPrice, 0);
    EXPECT_TRUE(pad->isMakeDealSuccessRecord);
    EXPECT_FALSE(pad->IsAdOffered());
    EXPECT_FALSE(pad->IsPriceOffered());
    RunFrames(2, kDt);
    EXPECT_FALSE(InState(*pad->AiPorter, "AiWaitLaunchState"));
    coins->TriggerExit(BossCollider());
    pad->TriggerExit(BossCollider());
    Advance(0.5f);
    EXPECT_FALSE(pad->IsAdOffered());
    Advance(0.6f);

    // The push cart is by ad: the ring fills only while the boss stays.
    ASSERT_TRUE(pad->IsAdOffered());
    EXPECT_FALSE(pad->IsPriceOffered());
    EXPECT_TRUE(pad->trigger->enabled());
    EXPECT_TRUE(pad->CapacityConObj->activeSelf());
    pad->TriggerEnter(BossCollider());
    Advance(0.5f);
    EXPECT_GT(pad->adAngle(), 0.0f);
    pad->TriggerExit(BossCollider());
    EXPECT_EQ(pad->adAngle(), 0.0f);
    Advance(1.0f);
    EXPECT_EQ(Porters().GetAiPorterData(1)->PushCartLevel, 0);
    EXPECT_EQ(AiPorterPlatform::AdPlacement(RecruitmentProxy::RecruitmentUpgradeType::Capacity),
              std::string("tarnwick_porter_capacity_R"));
    pad->MakeDeal(true);
    pad->MakeDeal(true);  // a second reward buys nothing more
    EXPECT_EQ(Porters().GetAiPorterData(1)->PushCartLevel, 1);
    EXPECT_EQ(Porters().GetAiPorterData(1)->ShoesLevel, 0);
    EXPECT_EQ(pad->AiPorter->carryItemHelper->capacity(), 8);
    pad->TriggerExit(BossCollider());
    Advance(1.1f);

    // Shoes for coins, then nothing more is offered.
    ASSERT_TRUE(pad->IsPriceOffered());
    EXPECT_EQ(coins->price, 300);
    EXPECT_TRUE(pad->ShoesConObj->activeSelf());
    coins->TriggerEnter(BossCollider());
    ASSERT_TRUE(RunUntil([&] { return Porters().GetAiPorterData(1)->ShoesLevel == 1; }, 900, kDt));
    EXPECT_FLOAT_EQ(pad->AiPorter->Agent()->speed(), 3.0f);
    coins->TriggerExit(BossCollider());
    pad->TriggerExit(BossCollider());
    Advance(1.1f);
    EXPECT_FALSE(pad->IsAdOffered());
    EXPECT_FALSE(pad->IsPriceOffered());
    EXPECT_FALSE(pad->trigger->enabled());

    // Leaving the floor sends the porters back.
    r->RecruitmentRecycle();
    RunFrames(1, kDt);
    for (auto& p : r->aiPorterPlatforms) EXPECT_FALSE(p->AiPorter && p->AiPorter->IsSpawned());
}

TEST_F(PorterPadTest, ALevelWithoutRowsGetsNoPads) {
    recruitment = {"|3|2|1|400|500|600|0,0,0|0,0,0"};
    Start();
    Recruitment* r = MakeRecruitment();
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->aiPorterPlatforms.empty());
}

}  // namespace
}  // namespace RKGame
