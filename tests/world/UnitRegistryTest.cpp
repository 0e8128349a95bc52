/*
 * Drives UnitCreator on a booted game scene and checks which GameManager lists hold a unit from
 * creation, through recycling, to its next life. The fixture begins each TEST_F with an empty
 * registry, since its SetUp clears what the scene's first frame created. Boot gives every pool a
 * single instance, so making the same id again after DoRecycle yields the same pointer, and the
 * tests use that to compare two lives of one object. The last two suites need no scene, because
 * they only read flags from engine type information.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/Constant.h"
#include "tween/TweenEngine.h"
#include "world/ConveyorBelt.h"
#include "world/EffectBase.h"
#include "world/GoodsStorage.h"
#include "world/MoneyPickups.h"
#include "world/SettlementClerk.h"
#include "world/Treasury.h"
#include "world/Worker.h"
#include "world/actors/Overseer.h"
#include "world/actors/Boss.h"
#include "world/PriceFloor.h"
#include "world/WorldFixture.h"

namespace test {
namespace {

using namespace RKGame;

// Compares addresses after an upcast to TUnit, so one helper serves lists of units, buildings,
// storages and belts alike.
template <class L>
bool Lists(const L& list, const TUnit* unit) {
    return std::any_of(list.begin(), list.end(),
                       [unit](auto& r) { return static_cast<const TUnit*>(r.get()) == unit; });
}

class UnitRegistryTest : public World {
protected:
    // The order is fixed: World::SetUp writes the prefabs and the asset table, Boot builds the
    // pools from them, and only then can the scene start a floor that draws on those pools.
    void SetUp() override {
        World::SetUp();
        Boot();
        ASSERT_NE(MakeScene(), nullptr);
        // The scene's first frame starts a floor, which may take units out of the pools. With one
        // instance per pool, they have to be handed back before a test asks for its own.
        GM().ClearRes();
        ASSERT_TRUE(GM().allElements().empty());
    }
    // Fixes the rotation at 90 degrees about y and the scale at 1, which the placement test reads
    // back. With `local` the position is relative to the parent, otherwise it is in world space;
    // `anim` makes the unit grow in from scale zero.
    TUnit* Make(int assetId, eng::Transform* parent = nullptr, eng::Vector3 at = {0, 0, 0}, bool local = false,
                bool anim = false) {
        return Creator().CreateUnit(assetId, parent, at, {0, 90, 0}, {1, 1, 1}, local, anim);
    }
};

TEST_F(UnitRegistryTest, ListsUnitsByKindUntilTheyRecycle) {
    struct Case {
        int assetId;
        bool building, storage, belt;
    };
    // A storage and a belt are buildings as well, so each must appear in two lists besides
    // allElements; the car is in allElements alone.
    for (const Case& c : {Case{ids::Storage, true, true, false}, Case{ids::Belt, true, false, true},
                          Case{ids::Car, false, false, false}}) {
        SCOPED_TRACE(c.assetId);
        TUnit* unit = Make(c.assetId);
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(Lists(GM().allElements(), unit));
        EXPECT_EQ(Lists(GM().buildings(), unit), c.building);
        EXPECT_EQ(Lists(GM().GoodsStorages(), unit), c.storage);
        EXPECT_EQ(Lists(GM().ConveyorBelts(), unit), c.belt);

        int raised = 0;
        unit->AddOnRecycle([&](TUnit&) { ++raised; });
        unit->DoRecycle();
        // Recycling a unit that is already back in its pool must do nothing, so the callback count
        // stays at 1.
        unit->DoRecycle();
        EXPECT_EQ(raised, 1);
        EXPECT_FALSE(unit->IsSpawned());  // back in its pool
        EXPECT_FALSE(Lists(GM().allElements(), unit));
        EXPECT_FALSE(Lists(GM().buildings(), unit));  // a pooled unit is no longer on the floor
        EXPECT_FALSE(Lists(GM().GoodsStorages(), unit) || Lists(GM().ConveyorBelts(), unit));

        TUnit* again = Make(c.assetId);
        ASSERT_EQ(again, unit);  // the same instance, a new life
        EXPECT_FALSE(again->recyled);
        EXPECT_EQ(again->OnRecycleCount(), 1);  // only the registry; the earlier subscriber was forgotten
        // Ends the second life. The callback belonged to the first one, so `raised` must not reach
        // 2.
        again->DoRecycle();
        EXPECT_EQ(raised, 1);
        EXPECT_FALSE(again->IsSpawned());
    }
}

TEST_F(UnitRegistryTest, PlacesInWorldOrLocalSpaceAndGrowsIn) {
    auto* parent = eng::GameObject::Create("Parent")->transform();
    parent->set_position({10, 0, 0});
    // World space: x stays 1 although the parent stands at 10, which makes the local x -9.
    TUnit* world = Make(ids::Storage, parent, {1, 2, 3}, false);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->transform()->parent(), parent);
    EXPECT_NEAR(world->transform()->position().x, 1.0f, 1e-4f);
    // Local space: the same x of 1 is added to the parent's 10, giving 11. The parent is not
    // turned, so the 90 degrees survive unchanged.
    TUnit* local = Make(ids::Belt, parent, {1, 2, 3}, true, true);
    ASSERT_NE(local, nullptr);
    EXPECT_NEAR(local->transform()->position().x, 11.0f, 1e-4f);
    EXPECT_NEAR(local->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(local->transform()->localScale().x, 0.0f);
    float peak = 0;
    // 40 frames of 0.02 s are 0.8 s, enough for the growth to finish. The peak is sampled every
    // frame because the final scale of 1 cannot show that it went higher on the way.
    for (int i = 0; i < 40; ++i) {
        RunFrames(1, 0.02f);
        peak = std::max(peak, local->transform()->localScale().x);
    }
    EXPECT_GT(peak, 1.0f);  // out-back overshoots on the way
    EXPECT_NEAR(local->transform()->localScale().x, 1.0f, 1e-4f);

    EXPECT_EQ(Make(99999), nullptr);
    EXPECT_TRUE(logs->Contains(" CreateUnit error,assetid= 99999"));
}

TEST_F(UnitRegistryTest, BuildingsAreSetUpWiredAndRegisteredBeforeTheyAreAnnounced) {
    // Layout 1: the probe (3) works with the storage (1), which works with the belt (2).
    std::vector<std::string> seen;
    // Notes the building's id with a plus if it is already in buildings() when the event arrives,
    // or a minus if not. The lambda holds a reference to the local `seen`, so the listener has to
    // be removed before the test returns.
    EventManager::Instance().AddEventListener(
        Constant::Event::OnBuildingCreated, EventDelegate(this, "probe-214", [&](const EventArgs& args) {
            auto* b = std::any_cast<Building*>(args.at(0));
            seen.push_back(std::to_string(b->buildingId) + (Lists(GM().buildings(), b) ? "+" : "-"));
        }));
    auto* probe = dynamic_cast<ProbeBuilding*>(Creator().CreateBuilding(BuildingData::Create(3), nullptr, true, false));
    ASSERT_NE(probe, nullptr);
    // Record 3 names building 1, which does not exist yet, so the probe has been set up but keeps
    // listening for new buildings.
    EXPECT_EQ(probe->steps, std::vector<std::string>{"init"});  // waits for its storage
    EXPECT_TRUE(probe->addedEventListener);
    // Layout 1 has two records with index 3, at x 6 and x 9. The local position is compared
    // because the building root stands at x 100.
    EXPECT_EQ(probe->transform()->localPosition().x, 6.0f);  // the first record with index 3

    Building* storage = Creator().CreateBuilding(BuildingData::Create(1), nullptr, true, false);
    Building* belt = Creator().CreateBuilding(BuildingData::Create(2), nullptr, true, true);
    ASSERT_TRUE(storage && belt);
    // Creating the storage completed the probe's list, which called its hook once and ended its
    // listening. The belt that followed added no further step.
    EXPECT_EQ(probe->steps, (std::vector<std::string>{"init", "enough"}));
    EXPECT_FALSE(probe->addedEventListener);
    ASSERT_EQ(storage->relativeBuildings.size(), 1u);
    EXPECT_EQ(storage->relativeBuildings[0].get(), belt);
    EXPECT_TRUE(belt->relativeBuildings.empty());  // [-1]: works with nobody
    EXPECT_FALSE(belt->addedEventListener);
    // The 3 comes from the belt record's LocalScale of 1, 1, 3.
    EXPECT_EQ(dynamic_cast<ConveyorBelt*>(belt)->layoutScale.z, 3.0f);
    EXPECT_EQ(seen, (std::vector<std::string>{"3+", "1+", "2+"}));
    EXPECT_EQ(GM().allElements().size(), 3u);  // the appearance effect is not a unit
    // The delegate carries the same owner and key as the one added, with an empty function in
    // place of the lambda.
    EventManager::Instance().RemoveEventListener(Constant::Event::OnBuildingCreated,
                                                 EventDelegate(this, "probe-214", {}));

    // Layout 1 has no record 42, so nothing is created and the list stays at three.
    EXPECT_EQ(Creator().CreateBuilding(BuildingData::Create(42), nullptr, true, false), nullptr);
    EXPECT_EQ(GM().buildings().size(), 3u);
}

TEST_F(UnitRegistryTest, AnEarlierLifeLeavesNothingBehind) {
    TUnit* unit = Make(ids::Car);
    ASSERT_NE(unit, nullptr);
    int fired = 0;
    // Due after 0.5 s, but the unit is recycled first. The 40 frames run later last 0.8 s, so a
    // timer that outlived the recycling would show up in `fired`.
    unit->Later(0.5f, [&] { ++fired; });
    SpawnRef<TUnit> kept(unit);
    unit->DoRecycle();
    ASSERT_EQ(Make(ids::Car), unit);
    EXPECT_FALSE(kept);  // a reference to the old life reads empty
    RunFrames(40, 0.02f);
    EXPECT_EQ(fired, 0);
    // The new life can still use timers: 10 frames of 0.02 s pass the 0.1 s delay.
    unit->Later(0.1f, [&] { ++fired; });
    RunFrames(10, 0.02f);
    EXPECT_EQ(fired, 1);
}

TEST_F(UnitRegistryTest, ClearingHandsEveryUnitBackEvenWhenOneRecyclesAnother) {
    TUnit* a = Make(ids::Storage);
    TUnit* b = Make(ids::Car);
    ASSERT_TRUE(a && b);
    // Makes the registry change while ClearRes is working through it. If b goes first, a leaves
    // from inside the callback; if a goes first, the callback recycles a unit that is already
    // back. Both orders must end with empty lists.
    b->AddOnRecycle([a](TUnit&) { a->DoRecycle(); });
    GM().ClearRes();
    EXPECT_FALSE(a->IsSpawned());
    EXPECT_FALSE(b->IsSpawned());
    EXPECT_TRUE(GM().allElements().empty());
    EXPECT_TRUE(GM().buildings().empty());
    EXPECT_EQ(GM().Recruitment(), nullptr);
}

TEST_F(UnitRegistryTest, EffectsStartAtTheirParentAndAreNotRegistered) {
    auto* parent = eng::GameObject::Create("Parent")->transform();
    parent->set_position({3, 0, 0});
    EffectBase* effect = Creator().CreateEffect(ids::Effect, parent);
    ASSERT_NE(effect, nullptr);
    // The effect is given no position of its own, so x 3 can only come from the parent.
    EXPECT_NEAR(effect->transform()->position().x, 3.0f, 1e-4f);
    EXPECT_TRUE(GM().allElements().empty());
    EXPECT_EQ(Creator().CreateEffect(ids::Storage, nullptr), nullptr);  // not an effect template
}

// Lasting contacts reach a unit only when it or a base overrides TriggerStay; TUnit's own OnTriggerStay just
// hands on to it, and overrides that call the base still count.
TEST(UnitStayTest, UnitsHearLastingContactsOnlyWhenTheyHandleThem) {
    // Building expects false while GoodsStorage, which derives from it, expects true: the flag
    // belongs to the concrete class, so a base without the handler does not silence a derived one.
    const std::vector<std::pair<const eng::TypeInfo*, bool>> cases = {
        {eng::TypeOf<TUnit>(), false},
        {eng::TypeOf<Coin>(), false},
        {eng::TypeOf<Porter>(), false},
        {eng::TypeOf<Building>(), false},
        {eng::TypeOf<UnlockItemObject>(), true},
        {eng::TypeOf<PriceFloor>(), true},
        {eng::TypeOf<Boss>(), true},
        {eng::TypeOf<GoodsStorage>(), true},
        {eng::TypeOf<SettlementClerk>(), true},
        {eng::TypeOf<ShipSettlementClerk>(), true},
        {eng::TypeOf<TreasuryTrigger>(), true},
    };
    for (const auto& [type, hears] : cases) EXPECT_EQ(type->hearsTriggerStay, hears) << type->name;
}

// The frame loop calls a unit only when it does something there: OnUpdate, or a frame hook of its own.
TEST(UnitFrameHookTest, OnlyUnitsThatDoSomethingEachFrameAreCalled) {
    // ConveyorBelt expects true although its base Building expects false, so the belt must gain
    // the flag through its own class.
    const std::vector<std::pair<const eng::TypeInfo*, bool>> cases = {
        {eng::TypeOf<TUnit>(), false},       {eng::TypeOf<Coin>(), false}, {eng::TypeOf<Building>(), false},
        {eng::TypeOf<Worker>(), true},       {eng::TypeOf<Boss>(), true},  {eng::TypeOf<Overseer>(), true},
        {eng::TypeOf<ConveyorBelt>(), true},
    };
    for (const auto& [type, takes] : cases) EXPECT_EQ(type->takesFrameHooks, takes) << type->name;
}

}  // namespace
}  // namespace test
