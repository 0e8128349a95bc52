// Gear, car and plane making parts: taking gears from carriers, filling the vehicle part by part, the
// car's drive-off and sale, the plane's sale and reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "SalesFixture.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "world/CameraSetting.h"
#include "world/GearSettlementPart.h"

namespace test {
namespace {

using RKGame::CarMakingPart;
using RKGame::GearSettlementPart;
using RKGame::PlaneMakingPart;
using RKGame::Treasury;
using RKGame::TreasuryTrigger;

// SetUp adds the two vehicle templates to the packaged assets, StartGearFloor then starts the
// floor and gives them pools, and MakeCar or MakePlane takes a part from there. Tests need that
// order. Gears reach a part in one of two ways: Deliver throws them in directly, for tests of the
// filling, while Load and Put use real carriers, for tests of the taking.
class GearParts : public Sales {
protected:
    // These numbers must match the suffixes of the template files copied in SetUp, as the asset
    // rows are built from those names.
    static constexpr int CarAsset = 30401, PlaneAsset = 30402;

    void SetUp() override {
        Sales::SetUp();
        CopyPackaged("World/Buildings/CarMakingPart#30401");
        CopyPackaged("World/Buildings/PlaneMakingPart#30402");
        std::string extra = AssetRows({"CarMakingPart#30401", "PlaneMakingPart#30402"});
        // The new rows go in just before the closing tag, so they stay inside the table. If the
        // tag were absent, insert would throw std::out_of_range and the set-up would fail at once.
        assetTable.insert(assetTable.find("</AssetTable>"), extra);
    }

    void StartGearFloor() {
        StartFloor();
        auto* pools = RKGame::PrefabPoolManager::Instance();
        for (int id : {CarAsset, PlaneAsset}) {
            // PoolKeys and PoolValues are parallel lists, so a key and its pool have to be pushed
            // together to keep the same index.
            pools->PoolKeys.push_back(id);
            RKGame::PrefabPool pool;
            pool.Count = 1;
            pools->PoolValues.push_back(std::move(pool));
        }
        // Gears get a larger pool than the floor's own setting because these tests use many at
        // once: the heaviest one loads 40 onto two carriers.
        for (size_t i = 0; i < pools->PoolKeys.size(); ++i)
            if (pools->PoolKeys[i] == GearAsset) pools->PoolValues[i].Count = 60;
    }

    template <class Part>
    Part* MakePart(int asset, eng::Vector3 at, int buildingId) {
        // The cast checks that the template really carries the wanted part type. If it does not,
        // the failure is recorded and null is returned.
        auto* part = dynamic_cast<Part*>(
            Creator().CreateUnit(asset, GM().buildingRoot.get(), at, {0, 0, 0}, {1, 1, 1}, true, false));
        EXPECT_NE(part, nullptr);
        if (!part) return nullptr;
        // The fixture keeps the data of the part made last; making another part replaces it. Tests
        // that read record therefore see the newest part.
        record = RKGame::BuildingData::Create(buildingId);
        RKGame::BuildingPoolTransform layout;
        layout.AssetId = asset;
        layout.Index = buildingId;
        part->Init(record, layout);
        return part;
    }
    CarMakingPart* MakeCar() { return MakePart<CarMakingPart>(CarAsset, {0, 0, 30}, 40); }
    PlaneMakingPart* MakePlane() { return MakePart<PlaneMakingPart>(PlaneAsset, {0, 0, 30}, 41); }

    /// The money points of a part, in the template's order.
    static std::vector<TreasuryTrigger*> MoneyPoints(GearSettlementPart& part) {
        std::vector<TreasuryTrigger*> points;
        for (auto* t : part.GetComponentsInChildren<TreasuryTrigger>()) points.push_back(t);
        return points;
    }
    static eng::Vector3 Spot(eng::Component& c) { return TriggerCentre(c); }

    /// Lands `n` gears on the part without a carrier.
    void Deliver(GearSettlementPart& part, int n) {
        // All n gears take off in the same frame and land together, so one wait of a jump's length
        // covers any number. The small extra time lets the landing be handled before the caller
        // checks the result.
        for (int i = 0; i < n; ++i)
            if (auto* gear = MakeItem(GearItem, part.transform()->position())) part.FlyGear(*gear);
        StepSeconds(GearSettlementPart::JumpSeconds + 0.04f);
    }

    static float Alpha(const eng::Ref<eng::MeshRenderer>& ghost) {
        // Only the first material is read, so the result stands for the whole ghost only if its
        // materials fade alike.
        return ghost->materials().front()->GetColor("_Color").a;
    }
    static int Shown(const std::vector<eng::Ref<eng::GameObject>>& parts) {
        return static_cast<int>(
            std::count_if(parts.begin(), parts.end(), [](const auto& p) { return p->activeSelf(); }));
    }
    /// Index of the one ghost shown; -1 for none, -2 for several.
    static int ShownGhost(const GearSettlementPart& part) {
        int at = -1;
        // The first active ghost stores its index and any further one turns the result into -2,
        // where it stays. With ghosts 0 and 3 active it goes from -1 to 0 to -2.
        for (size_t i = 0; i < part.fadeCarParts.size(); ++i)
            if (part.fadeCarParts[i]->gameObject()->activeSelf()) at = at == -1 ? static_cast<int>(i) : -2;
        return at;
    }
    static int Coins() { return Items().ItemCount(1); }
    /// Lets the boss collect a small pile so that he counts as standing in the treasury.
    void StandInside(Treasury& treasury) {
        // The pile of one coin is needed for the boss to be registered. That coin may end up with
        // him, so callers should read Coins() only after this helper.
        treasury.AddCoin(1);
        Put(*TheBoss(), Spot(treasury));
        Step(2);
        ASSERT_TRUE(treasury.isBossInsideTreasury);
    }

    /// Back to its pool, and the boss out of the way.
    void Recycle(GearSettlementPart& part) {
        // Pooled parts are used again, so a test that makes several in a loop calls this at the
        // end of each round. The two steps let the boss's departure take effect before the next
        // part appears at the same place.
        part.DoRecycle();
        SendBossAway();
        Step(2);
    }

    std::shared_ptr<RKGame::BuildingData> record;
};

TEST_F(GearParts, TheTemplatesKeepTheirPartsInStep) {
    StartGearFloor();
    // A braced list is evaluated from left to right, so the plane is made second and record holds
    // its data at the end of the test.
    for (GearSettlementPart* part : std::vector<GearSettlementPart*>{MakeCar(), MakePlane()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->needs.size(), part->fadeCarParts.size());
        EXPECT_EQ(part->normalCarParts.size(), part->fadeCarParts.size());
        EXPECT_FALSE(part->aiPorterFindPos.empty());
        EXPECT_FALSE(MoneyPoints(*part).empty());
        // Each money point has to lead back to its own part, as it is through the point that a
        // carrier standing there meets the part.
        for (auto* point : MoneyPoints(*part)) EXPECT_EQ(point->gearSettlementPart.get(), part);
        // Spawned with an empty vehicle.
        EXPECT_TRUE(part->IsCarArrived);
        // An empty vehicle shows the first ghost and no finished part.
        EXPECT_EQ(ShownGhost(*part), 0);
        EXPECT_EQ(Shown(part->normalCarParts), 0);
        EXPECT_TRUE(part->fadeCar->activeSelf());
        EXPECT_TRUE(part->gearBubble->gameObject()->activeSelf());
        // Porters deliver at the template's spots.
        std::set<const eng::Transform*> seen;
        // A call returns just one position, so it is asked 200 times to let every spot turn up.
        // The set ignores repeats, and its size equals the number of spots only if none was left
        // out.
        for (int i = 0; i < 200; ++i) {
            const eng::Vector3 p = part->GetAiPorterFindPos();
            for (const auto& spot : part->aiPorterFindPos)
                if (eng::Vector3::Distance(spot->position(), p) < 1e-4f) seen.insert(spot.get());
        }
        EXPECT_EQ(seen.size(), part->aiPorterFindPos.size());
    }
    EXPECT_EQ(record->resourceCount().size(), 2u);  // the plane's two treasuries
}

TEST_F(GearParts, GearsFillTheGhostsPartByPartUntilTheVehicleIsDone) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    // The table below holds only for five parts of five gears each, so the test stops here if the
    // template says otherwise.
    ASSERT_EQ(car.needs, (std::vector<int>{5, 5, 5, 5, 5}));
    struct Check {
        int delivered;  ///< gears landed in all
        int ghost;      ///< the ghost shown
        float alpha;    ///< of that ghost
        int finished;   ///< finished parts shown
        bool arrived;
    };
    // A ghost's alpha is the share of its part already filled. After 6 gears the first part is
    // finished and the second has 1 of 5, which gives 0.2; after 24 the fifth has 4 of 5, which
    // gives 0.8. The 25th finishes the vehicle, so no ghost is left and IsCarArrived turns false.
    const Check checks[] = {{1, 0, 0.2f, 0, true}, {4, 0, 0.8f, 0, true},  {5, 1, 0.0f, 1, true},
                            {6, 1, 0.2f, 1, true}, {24, 4, 0.8f, 4, true}, {25, -1, 0.0f, 5, false}};
    int landed = 0;
    for (const Check& c : checks) {
        // The table counts gears in all, so only the difference is thrown in: 1, 3, 1, 1, 18 and
        // 1.
        Deliver(car, c.delivered - landed);
        landed = c.delivered;
        EXPECT_EQ(ShownGhost(car), c.ghost) << c.delivered;
        // Without a ghost the index is -1 and there is no alpha to read.
        if (c.ghost >= 0) {
            EXPECT_NEAR(Alpha(car.fadeCarParts[static_cast<size_t>(c.ghost)]), c.alpha, 1e-5f) << c.delivered;
        }
        EXPECT_EQ(Shown(car.normalCarParts), c.finished) << c.delivered;
        EXPECT_EQ(car.IsCarArrived, c.arrived) << c.delivered;
    }
    EXPECT_FALSE(car.fadeCar->activeSelf());
    // A ghost that reached full opacity was hidden in favour of its finished part.
    EXPECT_NEAR(Alpha(car.fadeCarParts[0]), 1.0f, 1e-5f);
}

TEST_F(GearParts, NeedsOfTheTemplateDecideWhenEachPartIsDone) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    car.needs = {1, 3, 2, 1, 4};
    // The reset follows the change of needs so that the filling starts from zero with the new
    // numbers.
    car.ResetCarState();
    // The needs 1, 3, 2, 1, 4 add up to 1, 4, 6, 7 and 11, so the count of finished parts rises
    // exactly at these gears and stays level in between.
    const int finishedAfter[] = {1, 1, 1, 2, 2, 3, 4, 4, 4, 4, 5};  // after gear 1..11
    for (int i = 0; i < 11; ++i) {
        Deliver(car, 1);
        EXPECT_EQ(car.finishCount, finishedAfter[i]) << "gear " << i + 1;
    }
    EXPECT_FALSE(car.IsCarArrived);
}

TEST_F(GearParts, TheCarDrivesOffIsSoldAndComesBackOnTime) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    Treasury& till = *car.curTreasury.get();
    Deliver(car, 24);
    // The last gear is thrown by hand because Deliver waits a little beyond the landing, which
    // would shift every time in the table below.
    auto* last = MakeItem(GearItem, car.transform()->position());
    car.FlyGear(*last);
    StepSeconds(GearSettlementPart::JumpSeconds);
    // Steps one frame at a time until the drive-off begins, so that the clock starts at the right
    // frame. The limit keeps a car that never leaves from hanging the test; the assertion then
    // reports it.
    for (int guard = 0; car.IsCarArrived && guard < 10; ++guard) Step();  // the landing frame starts the drive-off
    ASSERT_FALSE(car.IsCarArrived);
    struct Moment {
        float at;      ///< seconds since the last gear landed
        float blockY;  ///< road block's y scale; < 0: between down and up
        float carZ;    ///< car's local z; NaN: not checked
        int pile;      ///< the treasury's saved amount
        bool arrived;
    };
    const float any = std::numeric_limits<float>::quiet_NaN();
    // The sequence to expect: the block sinks, the price is paid between 0.56 and 0.66 s, the
    // block rises again, and the car is far out at z -20 by 2.04 s. By 2.16 s it is back at 2.25
    // and ready to be filled.
    const Moment moments[] = {{0.25f, -1, 2.25f, 0, false},          {0.56f, 0.03f, any, 0, false},
                              {0.66f, 0.03f, any, car.price, false}, {1.25f, -1, any, car.price, false},
                              {1.56f, 1.0f, any, car.price, false},  {2.04f, 1.0f, -20.0f, car.price, false},
                              {2.16f, 1.0f, 2.25f, car.price, true}};
    float t = 0;
    for (const Moment& m : moments) {
        // The times count from the landing, so each round steps only the gap to the previous
        // moment, for example 0.31 s from 0.25 to 0.56.
        StepSeconds(m.at - t);
        t = m.at;
        const float y = car.roadBlock->localScale().y;
        // A block on the move has no exact height to compare, so it only has to be clear of both
        // end positions.
        if (m.blockY < 0) {
            EXPECT_GT(y, 0.05f) << m.at;
            EXPECT_LT(y, 0.98f) << m.at;
        } else {
            EXPECT_NEAR(y, m.blockY, 0.01f) << m.at;
        }
        if (!std::isnan(m.carZ)) {
            EXPECT_NEAR(car.carPoint->localPosition().z, m.carZ, 0.05f) << m.at;
        }
        EXPECT_EQ(till.SavedAmount(), m.pile) << m.at;
        EXPECT_EQ(car.IsCarArrived, m.arrived) << m.at;
    }
    // The animator may still be blending into the state, in which case Open is the next state and
    // not yet the current one.
    EXPECT_EQ(car.doorAnimator->GetCurrentAnimatorStateInfo(0).IsName("Open") ||
                  car.doorAnimator->GetNextAnimatorStateInfo(0).IsName("Open"),
              true);
    // Back home with an empty vehicle.
    const eng::Vector3 home = car.carPoint->localPosition();
    EXPECT_NEAR(home.x, -3.25f, 1e-4f);
    EXPECT_NEAR(home.z, 2.25f, 1e-4f);
    EXPECT_EQ(ShownGhost(car), 0);
    EXPECT_EQ(Shown(car.normalCarParts), 0);
    EXPECT_TRUE(car.fadeCar->activeSelf());
}

TEST_F(GearParts, AFinishedCarPaysThePileOrTheBossStandingInIt) {
    StartGearFloor();
    for (bool bossInside : {false, true}) {
        SCOPED_TRACE(bossInside);
        CarMakingPart& car = *MakeCar();
        Treasury& till = *car.curTreasury.get();
        if (bossInside) StandInside(till);
        // Read after StandInside, so the coin used to place the boss does not count towards the
        // price.
        const int coins = Coins();
        Deliver(car, 25);
        // Long enough for the sale, which the drive-off test finds paid 0.66 s after the last
        // landing, and well before the car comes back.
        StepSeconds(0.8f);
        // The price goes to exactly one place: onto the pile if nobody stands there, or straight
        // to the boss with nothing left on the pile.
        EXPECT_EQ(till.SavedAmount(), bossInside ? 0 : car.price);
        EXPECT_EQ(Coins() - coins, bossInside ? car.price : 0);
        Recycle(car);
    }
}

TEST_F(GearParts, ACarrierGivesOnlyItsGearsAtItsOwnPace) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    RKGame::Boss& boss = *TheBoss();
    // Goods and gears are loaded in turn, which makes 3 cotton and 6 gears with goods lying
    // between the gears. Giving from the top regardless of kind would therefore show up as missing
    // cotton.
    for (int i = 0; i < 3; ++i) {
        Load(boss, Cotton, 1);
        Load(boss, GearItem, 2);
    }
    StepSeconds(0.5f);
    Put(boss, Spot(*MoneyPoints(car).front()));
    std::vector<int> left;  // gears on the stack after each step
    for (int i = 0; i < 40; ++i) {
        Step();
        int gears = 0;
        for (auto* item : boss.resourceItems()) gears += item->itemCollectType() == RKGame::ItemCollectType::Gear;
        left.push_back(gears);
    }
    EXPECT_EQ(left.back(), 0);
    EXPECT_EQ(boss.ItemCount(), 3);  // the goods stay on the stack
    for (auto* item : boss.resourceItems()) EXPECT_EQ(item->itemId(), Cotton);
    // One gear per 0.1 s at most: no two give-ups within five steps.
    std::vector<int> giveUps;
    // A give-up is a step after which fewer gears are on the stack than before. The index of that
    // step is kept so that the gaps can be measured.
    for (size_t i = 1; i < left.size(); ++i)
        if (left[i] < left[i - 1]) {
            EXPECT_EQ(left[i - 1] - left[i], 1);
            giveUps.push_back(static_cast<int>(i));
        }
    ASSERT_EQ(giveUps.size(), 6u);
    for (size_t i = 1; i < giveUps.size(); ++i) EXPECT_GE(giveUps[i] - giveUps[i - 1], 5);
    StepSeconds(0.5f);
    // With five gears to a part, finished parts times five plus the progress of the current one is
    // the total landed. Six gears make one finished part and one gear in the next.
    EXPECT_EQ(car.finishCount * 5 + car.finishPercent, 6);
}

TEST_F(GearParts, TwoCarriersFillFasterButThePartTakesOneGearPerHold) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    RKGame::Boss& boss = *TheBoss();
    RKGame::Porter& porter = *MakePorter({0, 0, -50});
    Load(boss, GearItem, 12);
    Load(porter, GearItem, 12);
    StepSeconds(0.5f);
    const eng::Vector3 spot = Spot(*MoneyPoints(car).front());
    Put(boss, spot);
    StepSeconds(0.6f);
    // At one gear per 0.1 s, 0.6 s gives about six. The check below allows one either way, as the
    // first gear may fall a little earlier or later.
    const int alone = 12 - boss.ItemCount();
    Put(porter, spot + eng::Vector3{0.5f, 0, 0});
    std::vector<int> takes;  // steps in which a gear was taken
    int carried = boss.ItemCount() + porter.ItemCount();
    // The result is compared with what the boss gave alone in 0.6 s, so these 30 steps should
    // cover about the same time. If kStep changes, the two have to be matched again.
    for (int i = 0; i < 30; ++i) {
        Step();
        const int now = boss.ItemCount() + porter.ItemCount();
        // Both stacks are added up, so a single step may lower the sum by one at most, whichever
        // carrier gave the gear. A rise would mean that a carrier gained something, which must not
        // happen here.
        ASSERT_GE(carried - now, 0);
        EXPECT_LE(carried - now, 1) << i;
        if (now < carried) takes.push_back(i);
        carried = now;
    }
    const int together = static_cast<int>(takes.size());
    EXPECT_GE(alone, 5);
    EXPECT_LE(alone, 7);
    EXPECT_GT(together, alone);
    for (size_t i = 1; i < takes.size(); ++i)
        EXPECT_GE((takes[i] - takes[i - 1]) * kStep, GearSettlementPart::FillHoldSeconds);
}

TEST_F(GearParts, NoGearIsTakenBeyondWhatTheVehicleStillNeeds) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    RKGame::Boss& boss = *TheBoss();
    RKGame::Porter& porter = *MakePorter({0, 0, -50});
    Load(boss, GearItem, 20);
    Load(porter, GearItem, 20);
    StepSeconds(0.5f);
    const eng::Vector3 spot = Spot(*MoneyPoints(car).front());
    Put(boss, spot);
    Put(porter, spot + eng::Vector3{0.5f, 0, 0});
    int maxFlying = 0;
    for (int guard = 0; car.IsCarArrived && guard < 500; ++guard) {
        Step();
        maxFlying = std::max(maxFlying, car.GearsInFlight());
        // Gears in the air have not landed yet but are already spoken for. If 23 of 25 have
        // landed, no more than two may be flying, or the surplus would arrive at a finished
        // vehicle.
        ASSERT_LE(car.GearsInFlight(), car.RemainingNeed());
    }
    // Shows that several gears really were in the air together; with one at a time the limit above
    // would hardly be tested.
    EXPECT_GE(maxFlying, 2);
    // Exactly the 25 gears the car needed left the stacks; the rest wait for the next car.
    EXPECT_EQ(boss.ItemCount() + porter.ItemCount(), 40 - 25);
    // Falls inside the drive-off, which takes a little over 2 s, so both carriers still stand on
    // the point but must keep their 15 gears. The further second below goes past the car's return.
    StepSeconds(1.5f);
    EXPECT_EQ(boss.ItemCount() + porter.ItemCount(), 40 - 25);
    EXPECT_EQ(car.GearsInFlight(), 0);
    // After the reset the next car takes them.
    StepSeconds(1.0f);
    EXPECT_TRUE(car.IsCarArrived);
    EXPECT_LT(boss.ItemCount() + porter.ItemCount(), 40 - 25);
}

TEST_F(GearParts, APlanePaysWhereTheBossLastEnteredAndResetsAfterItsFlight) {
    struct Case {
        std::vector<int> entered;  ///< money points the boss walks onto, in order
        int paid;                  ///< the treasury that gets the pile
    };
    // With no visit the first treasury is paid. The pairs {1, 0} and {0, 1} show that the last
    // point entered decides, not the first one or the lower index.
    const Case cases[] = {{{}, 0}, {{1}, 1}, {{1, 0}, 0}, {{0, 1}, 1}};
    StartGearFloor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.size());
        PlaneMakingPart& plane = *MakePlane();
        const auto points = MoneyPoints(plane);
        ASSERT_EQ(points.size(), 2u);
        ASSERT_EQ(plane.treasuries.size(), 2u);
        for (int i : c.entered) {
            Put(*TheBoss(), Spot(*points[static_cast<size_t>(i)]));
            // Two steps let the entry register, then the boss is sent off again. He must not be
            // standing there at the sale, since the test expects the price to lie on the pile.
            Step(2);
            SendBossAway();
            Step(2);
        }
        Deliver(plane, 25);
        EXPECT_FALSE(plane.IsCarArrived);
        for (size_t i = 0; i < plane.treasuries.size(); ++i)
            EXPECT_EQ(plane.treasuries[i]->SavedAmount(), static_cast<int>(i) == c.paid ? plane.price : 0) << i;
        // The saved counts follow the order of the treasuries, so the amount must sit at the same
        // index as the pile that was paid.
        EXPECT_EQ(record->resourceCount()[static_cast<size_t>(c.paid)], plane.price);
        // Only the end of the flight puts a new helicopter up.
        StepSeconds(1.0f);
        // The plane is paid for at once but stays away for its flight: still gone after 1 s, back
        // after 3.2 s. The wind effect is on only while it flies.
        EXPECT_FALSE(plane.IsCarArrived);
        EXPECT_TRUE(plane.helicopter->wind->gameObject()->activeSelf());
        StepSeconds(2.2f);
        EXPECT_TRUE(plane.IsCarArrived);
        EXPECT_EQ(ShownGhost(plane), 0);
        EXPECT_FALSE(plane.helicopter->wind->gameObject()->activeSelf());
        Recycle(plane);
    }
}

TEST_F(GearParts, HideAndUnlockShowScaleTheModel) {
    StartGearFloor();
    CarMakingPart& car = *MakeCar();
    car.Hide();
    EXPECT_NEAR(car.parent->localScale().x, 0.0f, 1e-6f);
    car.PlayUnlockEffect();
    // The unlock animation has to be over by now: the model grows from zero to full scale, and the
    // bubble must end at its tilt of 38.8 degrees.
    StepSeconds(0.6f);
    EXPECT_NEAR(car.parent->localScale().y, 1.0f, 1e-4f);
    EXPECT_NEAR(car.gearBubble->transform()->eulerAngles().x, 38.8f, 1e-3f);
}

}  // namespace
}  // namespace test
