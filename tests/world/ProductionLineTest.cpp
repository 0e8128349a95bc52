/*
 * Exercises a production line: belts that carry goods, stations whose workers tire and are slapped
 * awake, converters, and goods that vary their look. Pausing a belt idles its working workers and
 * resuming it sets them going again, so many tests drive both sides by hand and compare states and
 * speeds after each step. Upgrade levels come from the shared Factory() data and outlast a single
 * belt or worker. Several tests despawn an object and take it from the pool again, because what
 * was left from an earlier life must not leak into the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "engine/Material.h"
#include "engine/render/Renderer.h"
#include "engine/PrefabLoader.h"
#include "engine/animation/Animator.h"
#include "framework/SettingComponent.h"
#include "screens/UINormalGuide.h"
#include "world/LineFixture.h"

namespace test {
namespace {

using namespace RKGame;
using S = WorkerState;

class ProductionLineTest : public Line {
protected:
    // Calls OnUpdate on this worker alone, so belts and other workers see no time pass. The small
    // margin in the loop's limit keeps rounding in the running sum from adding an extra step: 5
    // seconds at 0.25 gives exactly 20 calls.
    static void Tick(Worker& w, float seconds, float dt = 0.25f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) w.OnUpdate(dt);
    }
    static void Toggle(ConveyorBelt& b) { b.PauseWorking(!b.pausing()); }
};

TEST_F(ProductionLineTest, TransitionsFollowTheTableAndNeedABelt) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    struct Case {
        S from, to;
        bool allowed;
    };
    // Working reaches SpeedUp only by way of Idling or Sleeping, and Sleeping cannot go straight
    // back to Working. A refused change leaves the state as it was.
    for (const Case& c :
         {Case{S::Working, S::Idling, true}, Case{S::Working, S::Sleeping, true}, Case{S::Working, S::SpeedUp, false},
          Case{S::Idling, S::Working, true}, Case{S::Idling, S::SpeedUp, true}, Case{S::Idling, S::Sleeping, false},
          Case{S::Sleeping, S::SpeedUp, true}, Case{S::Sleeping, S::Idling, true}, Case{S::Sleeping, S::Working, false},
          Case{S::SpeedUp, S::Working, true}, Case{S::SpeedUp, S::Idling, true},
          Case{S::SpeedUp, S::Sleeping, false}}) {
        SCOPED_TRACE(static_cast<int>(c.from) * 10 + static_cast<int>(c.to));
        // Writes the field directly, because ChangeWorkingState would refuse some of the starting
        // states this table needs.
        w->curWorkerState = c.from;
        EXPECT_EQ(w->CheckCanTransform(c.to), c.allowed);
        w->ChangeWorkingState(c.to);
        EXPECT_EQ(w->CurWorkerState(), c.allowed ? c.to : c.from);
    }
    // Without a belt even Working to Idling is refused, although the table allows it.
    auto* loose = MakeStation(nullptr);
    loose->ChangeWorkingState(S::Idling);
    EXPECT_EQ(loose->CurWorkerState(), S::Working);
    loose->OnCuttingFinish();  // no belt: makes nothing
    EXPECT_TRUE(belt->itemsOnBelt.empty());
}

TEST_F(ProductionLineTest, WorkerSleepsIsSlappedAwakeAndSpeedsUpForItsWholeSpell) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    ASSERT_TRUE(w->box);
    EXPECT_FLOAT_EQ(w->workingSpeed, 1.0f);
    EXPECT_FALSE(w->HitWorker(true));  // awake: nothing changes
    // The worker is still awake at 5 seconds and asleep one step later, at 5.25. The speed-up
    // below ends in the same way, lasting through 2 seconds and gone at 2.25.
    Tick(*w, 5.0f);
    EXPECT_EQ(w->CurWorkerState(), S::Working);
    Tick(*w, 0.25f);
    EXPECT_EQ(w->CurWorkerState(), S::Sleeping);
    EXPECT_FALSE(w->box->gameObject()->activeSelf());

    // Asleep through a pause and a resume.
    belt->PauseWorking(true);
    EXPECT_EQ(w->CurWorkerState(), S::Sleeping);
    belt->PauseWorking(false);
    EXPECT_EQ(w->CurWorkerState(), S::Sleeping);

    // Slapped while paused it idles; paused time does not count against the speed-up.
    belt->PauseWorking(true);
    // The slap counts, hence the true result, but a worker on a paused belt cannot speed up yet.
    // It idles, and the speed-up begins when the belt resumes.
    EXPECT_TRUE(w->HitWorker(false));
    EXPECT_EQ(w->CurWorkerState(), S::Idling);
    // Ten paused seconds are far more than the speed-up lasts, so finding its full length left
    // after the resume proves that the pause used none of it.
    Tick(*w, 10.0f);
    belt->PauseWorking(false);
    EXPECT_EQ(w->CurWorkerState(), S::SpeedUp);
    EXPECT_FLOAT_EQ(w->workingSpeed, 2.0f);
    Tick(*w, 2.0f);
    EXPECT_EQ(w->CurWorkerState(), S::SpeedUp);
    Tick(*w, 0.25f);
    EXPECT_EQ(w->CurWorkerState(), S::Working);
    EXPECT_FLOAT_EQ(w->workingSpeed, 1.0f);

    // A pause idles a working worker; resuming long after the speed-up gives plain work.
    belt->PauseWorking(true);
    EXPECT_EQ(w->CurWorkerState(), S::Idling);
    belt->PauseWorking(false);
    EXPECT_EQ(w->CurWorkerState(), S::Working);

    // A negative duration means the worker never tires: 60 seconds are 240 updates, well past the
    // usual 5 seconds.
    w->workingDuration = -1;
    Tick(*w, 60.0f);
    EXPECT_EQ(w->CurWorkerState(), S::Working);
}

TEST_F(ProductionLineTest, UpgradesRaiseWorkerSpeedFromItsFixedBase) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    Factory().SetDataLevelUp(User().Level(), FactoryUpgradeType::WorkerSpeed);
    Factory().SetDataLevelUp(User().Level(), FactoryUpgradeType::WorkerSpeed);
    ASSERT_EQ(Factory().GetCurrentUpgradeLevel(User().Level(), FactoryUpgradeType::WorkerSpeed), 2);
    // Refreshing repeatedly must not pile the bonus up. Two upgrades give 1.1 however often the
    // speed is worked out, unlike the belt, whose speed feeds on its last value.
    for (int i = 0; i < 3; ++i) w->FreshSpeed(false);
    EXPECT_FLOAT_EQ(w->workingSpeed, 1.1f);
    w->curWorkerState = S::Sleeping;
    EXPECT_TRUE(w->HitWorker(false));
    // The speed-up adds 1 to the upgraded speed and does not double it: 1.1 becomes 2.1, not 2.2.
    EXPECT_FLOAT_EQ(w->workingSpeed, 2.1f);
    // Passing true stops the worker outright, even in the middle of a speed-up.
    w->FreshSpeed(true);
    EXPECT_FLOAT_EQ(w->workingSpeed, 0.0f);
}

TEST_F(ProductionLineTest, ABoxFromAnEarlierLifeIsLeftAlone) {
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* w = MakeStation(belt);
    TUnit* box = w->box.get();
    ASSERT_NE(box, nullptr);
    // The box goes back to the pool behind the worker's back, so the worker's reference now
    // belongs to a life that has ended.
    PrefabPoolManager::Instance()->Despawn(box);
    auto* again = Make<GoodsInitBox>(Box);
    // The rest of the test depends on this: with a different instance, the worker could not touch
    // the new box even if it trusted its old reference.
    ASSERT_EQ(again, box);  // the same instance, handed out anew
    again->gameObject()->SetActive(true);
    w->ChangeWorkingState(S::Sleeping);  // would hide its box
    EXPECT_TRUE(again->gameObject()->activeSelf());
    w->Init(BuildingData::Create(7), BuildingPoolTransform{});  // would recycle its previous box
    EXPECT_TRUE(again->IsSpawned());
}

TEST_F(ProductionLineTest, BeltSpeedBuildsOnItsLastValue) {
    struct Case {
        int level;
        std::vector<float> speeds;  // after spawn, then after each toggle
    };
    // At level 2 each speed is 1 plus a tenth of the one before: 1 gives 1.1, then 1.11, then
    // 1.111. At level 0 there is no bonus, so the speed stays at 1.
    for (const Case& c : {Case{0, {1, 1, 1, 1}}, Case{2, {1.1f, 1.11f, 1.111f, 1.1111f}}}) {
        SCOPED_TRACE(c.level);
        // Levels are only ever raised here and carry over to the next case, so the cases must be
        // listed in rising order of level.
        while (Factory().GetCurrentUpgradeLevel(User().Level(), FactoryUpgradeType::FlowLineSpeed) < c.level)
            Factory().SetDataLevelUp(User().Level(), FactoryUpgradeType::FlowLineSpeed);
        auto* belt = Make<ConveyorBelt>(ids::Belt);
        EXPECT_NEAR(belt->CurrentSpeed, c.speeds[0], 1e-5f);
        for (size_t i = 1; i < c.speeds.size(); ++i) {
            Toggle(*belt);
            EXPECT_NEAR(belt->CurrentSpeed, c.speeds[i], 1e-5f);
            // Pausing zeroes workingSpeed only. CurrentSpeed keeps its value, and it is worked out
            // anew on a pause as well as on a resume.
            EXPECT_EQ(belt->workingSpeed, belt->pausing() ? 0.0f : belt->CurrentSpeed);
        }
        PrefabPoolManager::Instance()->Despawn(belt);
    }
}

TEST_F(ProductionLineTest, TheBeltTextureTilesToItsLengthAndScrollsOnlyWhileRunning) {
    auto* rail = Make<ConveyorBelt>(Rail);
    eng::MeshRenderer* r = rail->beltRenderer.get();
    ASSERT_NE(r, nullptr);
    r->set_sharedMaterials({std::make_shared<eng::Material>("belt")});
    // The material was set after this belt had spawned, so the belt needs a second life to pick it
    // up. The pool must return the same instance, or r would point at another belt's renderer.
    PrefabPoolManager::Instance()->Despawn(rail);
    ASSERT_EQ(Make<ConveyorBelt>(Rail), rail);  // its next life scrolls the material
    rail->InitScale({1, 1, 3});
    auto mat = r->material();
    // The texture repeats twice per unit of length, so a z scale of 3 gives 6 tiles.
    EXPECT_FLOAT_EQ(mat->GetTextureScale("_MainTex").y, 6.0f);

    RunFrames(10);
    const float moved = mat->GetTextureOffset("_MainTex").y;
    EXPECT_LT(moved, 0.0f);
    rail->PauseWorking(true);
    RunFrames(10);
    EXPECT_FLOAT_EQ(mat->GetTextureOffset("_MainTex").y, moved);
    rail->PauseWorking(false);
    RunFrames(10);
    // Still lower than before the pause: scrolling goes on from where it stopped and in the same
    // direction.
    EXPECT_LT(mat->GetTextureOffset("_MainTex").y, moved);
}

TEST_F(ProductionLineTest, ItemsJoinRideAndChangeBelts) {
    auto* a = Make<ConveyorBelt>(ids::Belt);
    // The belt's line runs at x 0 and height 0.75, so this item is only 0.005 away from its place.
    auto* near = Make<ResourceItem>(Goods, {0, 0.755f, 2});
    a->PutOnBelt(*near);
    EXPECT_EQ(near->conveyorBelt(), a);  // within 0.01: at once

    // This one starts 1 to the side and 0.75 below the line. It has to travel there first, and the
    // belt does not carry it until it arrives.
    auto* far = Make<ResourceItem>(Goods, {1, 0, 4});
    a->PutOnBelt(*far);
    EXPECT_FALSE(a->Carries(*far));
    RunFrames(30);
    ASSERT_TRUE(a->Carries(*far));
    EXPECT_NEAR(far->transform()->position().x, 0, 1e-4f);
    EXPECT_NEAR(far->transform()->position().y, 0.75f, 1e-4f);

    const float z = near->transform()->position().z;
    a->PauseWorking(true);
    a->OnUpdate(1.0f);
    EXPECT_FLOAT_EQ(near->transform()->position().z, z);
    a->PauseWorking(false);
    a->OnUpdate(1.0f);
    // One second of running moves the item along z by exactly CurrentSpeed, whereas the same
    // update on the paused belt moved it by nothing.
    EXPECT_NEAR(near->transform()->position().z, z + a->CurrentSpeed, 1e-4f);

    auto* b = Make<ConveyorBelt>(ids::Belt);
    b->TriggerEnter(*near->GetComponent<eng::Collider>());
    // The old belt lets go as soon as the new one is touched, but the item joins the new belt only
    // after moving over. In between, neither carries it.
    EXPECT_FALSE(a->Carries(*near));
    RunFrames(30);
    EXPECT_TRUE(b->Carries(*near));

    // Index 0 is already a valid storage slot, so it marks the item as held and the second belt
    // must not take it.
    far->indexInProducer = 0;  // held by a storage: stays put
    b->TriggerEnter(*far->GetComponent<eng::Collider>());
    EXPECT_TRUE(a->Carries(*far));
}

TEST_F(ProductionLineTest, AConverterTurnsOnlyLooseConvertibleItems) {
    auto* converter = eng::GameObject::Create("Converter")->AddComponent<ItemConverter>();
    auto* belt = Make<ConveyorBelt>(ids::Belt);
    auto* raw = MakeGoods({0, 0.75f, 3}, 8);
    belt->PutOnBelt(*raw);
    ASSERT_TRUE(belt->Carries(*raw));
    // Item 8 turns into item 6. The new item takes over the old one's place on the belt at z 3,
    // and the old one is recycled.
    TUnit* made = converter->Convert(*raw);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dynamic_cast<ResourceItem*>(made)->itemId(), 6);
    EXPECT_TRUE(belt->Carries(*made));
    EXPECT_FALSE(belt->Carries(*raw));
    EXPECT_TRUE(raw->recyled);
    EXPECT_NEAR(made->transform()->position().z, 3, 1e-4f);

    // Item 5 has nothing to turn into, so the converter returns null and leaves it alone. The
    // stored item below is of the convertible kind 8 and is refused only because a storage holds
    // it.
    auto* plain = MakeGoods({}, 5);
    EXPECT_EQ(converter->Convert(*plain), nullptr);
    EXPECT_FALSE(plain->recyled);
    auto* stored = MakeGoods({}, 8);
    stored->indexInProducer = 0;
    EXPECT_EQ(converter->Convert(*stored), nullptr);
    EXPECT_FALSE(stored->recyled);
}

TEST_F(ProductionLineTest, SleepingEmployeesAreCountedAcrossTheFloorAndWokenOneByOne) {
    MakeScene();
    ASSERT_FALSE(GM().ConveyorBelts().empty());
    ConveyorBelt* belt = GM().ConveyorBelts().front().get();
    auto* a = dynamic_cast<Employee*>(MakeStation(belt, Napper));
    auto* b = dynamic_cast<Employee*>(MakeStation(belt, Napper));
    ASSERT_TRUE(a && b);
    // The flag has to be unset beforehand, or finding it set after the first nap would prove
    // nothing.
    EXPECT_FALSE(GameEntry::Setting()->GetBool(UINormalGuide::FirstWokerSleepGuideKey, false));
    Tick(*a, 5.5f);
    EXPECT_EQ(Employee::SleepingWorkerCount(), 1);
    // The first worker ever to fall asleep is pointed out, once per install.
    EXPECT_TRUE(GameEntry::Setting()->GetBool(UINormalGuide::FirstWokerSleepGuideKey, false));
    Tick(*b, 5.5f);
    EXPECT_EQ(Employee::SleepingWorkerCount(), 2);
    ASSERT_TRUE(a->zzzEffect);
    ASSERT_TRUE(b->zzzEffect);
    // Each sleeper owns its effect; with a shared one, waking a would also clear the sign over b,
    // who is still asleep.
    EXPECT_NE(a->zzzEffect.get(), b->zzzEffect.get());

    EXPECT_TRUE(a->HitWorker(true));
    EXPECT_FALSE(a->zzzEffect);
    EXPECT_EQ(Employee::SleepingWorkerCount(), 1);
    // Leaving the floor while asleep must end the nap too, or the count would keep a worker who is
    // no longer there.
    PrefabPoolManager::Instance()->Despawn(b);
    EXPECT_FALSE(b->zzzEffect);
    EXPECT_EQ(Employee::SleepingWorkerCount(), 0);
}

// Goods that vary their look each time they are handed out.
TEST_F(ProductionLineTest, GoodsVariantsPickTheirLookAtRandom) {
    auto build = [](const char* text) {
        auto prefab = eng::PrefabLoader::ParsePrefab(text, "variant.prefab");
        EXPECT_TRUE(prefab);
        eng::GameObject* go = eng::Instantiate(*prefab->root());
        go->SetActive(true);
        return go;
    };
    auto* pools = PrefabPoolManager::Instance();
    // The palettes are copied out of temporary objects, so they stay valid as references for the
    // colours checked below.
    const std::vector<eng::Color> lipstick = Lipstick().lipsticksColor, bean = MBean().lipsticksColor;
    ASSERT_EQ(lipstick.size(), 5u);
    EXPECT_NEAR(lipstick[0].r, 0.58431375f, 1e-6f);
    EXPECT_NEAR(bean[4].g, 174 / 255.0f, 1e-6f);
    auto inPalette = [](const std::vector<eng::Color>& palette, eng::Color c) {
        return std::any_of(palette.begin(), palette.end(), [&](eng::Color p) { return p == c; });
    };

    // Gear A is stretched to 3 in y while B is not, so a height of 1 for whichever is picked shows
    // that the scale does not enter into it.
    eng::GameObject* gear =
        build(R"({"name": "Gear", "components": [{"type": "Gear", "gears": ["@A", "@B"]}], "children": [
        {"name": "A", "active": false, "transform": {"localScale": [1, 3, 1]}, "components": [{"type": "MeshFilter", "mesh": "Cube"}]},
        {"name": "B", "active": false, "components": [{"type": "MeshFilter", "mesh": "Sphere"}]}]})");
    eng::GameObject* stick = build(R"({"name": "Stick", "components": [{"type": "Lipstick"}], "children": [{"name": "M",
        "components": [{"type": "MeshFilter", "mesh": "Cube"}, {"type": "MeshRenderer", "sharedMaterials": [{"name": "a"}, {"name": "b"}]}]}]})");
    eng::GameObject* beanGo =
        build(R"({"name": "Bean", "components": [{"type": "MBean"}, {"type": "MeshFilter", "mesh": "Cube"},
        {"type": "MeshRenderer", "sharedMaterials": [{"name": "a"}, {"name": "b"}]}]})");
    eng::GameObject* toy =
        build(R"({"name": "Toy", "components": [{"type": "PokemonMiddle", "pokemons": ["@A", "@B", "@C"]}],
        "children": [{"name": "A", "active": false}, {"name": "B", "active": false}, {"name": "C", "active": false}]})");
    // Taken before the first spawn, these are the shared materials that later lives are compared
    // with.
    auto stickMats = stick->GetComponentInChildren<eng::MeshRenderer>()->sharedMaterials();
    auto beanMats = beanGo->GetComponent<eng::MeshRenderer>()->sharedMaterials();

    // The picks are random, so the checks hold for whichever one comes up. Twelve lives on the
    // same objects also show that a new pick puts the previous one away.
    for (int life = 0; life < 12; ++life) {
        SCOPED_TRACE(life);
        for (eng::GameObject* go : {gear, stick, beanGo, toy}) go->GetComponent<ResourceItem>()->OnSpawn(*pools);

        auto* g = gear->GetComponent<Gear>();
        ASSERT_TRUE(g->currentGear);
        EXPECT_EQ(gear->transform()->Find("A")->gameObject()->activeSelf() +
                      gear->transform()->Find("B")->gameObject()->activeSelf(),
                  1);
        EXPECT_FLOAT_EQ(g->GetItemHeight(), 1.0f);  // unscaled bounds of either unit mesh

        auto now = stick->GetComponentInChildren<eng::MeshRenderer>()->sharedMaterials();
        EXPECT_EQ(now[0], stickMats[0]);  // the first stays shared
        // A different pointer means the recoloured slot has a material of its own, so the tint
        // does not spread to other objects using the shared one.
        EXPECT_NE(now[1], stickMats[1]);
        EXPECT_TRUE(inPalette(lipstick, now[1]->GetColor("_Color")));
        auto beanNow = beanGo->GetComponent<eng::MeshRenderer>()->sharedMaterials();
        // The bean works the other way round from the lipstick: its first slot takes the colour
        // and its second stays shared.
        EXPECT_TRUE(inPalette(bean, beanNow[0]->GetColor("_Color")));
        EXPECT_EQ(beanNow[1], beanMats[1]);

        int shown = 0;
        for (const char* n : {"A", "B", "C"}) shown += toy->transform()->Find(n)->gameObject()->activeSelf();
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(ProductionLineTest, AWalkingManagerAnswersItsAnimationEvents) {
    auto prefab = eng::PrefabLoader::ParsePrefab(R"({"name": "Manager", "components": [
        {"type": "Animator", "controller": {"parameters": [{"name": "Walking", "type": "Bool"}], "layers": [{"states": [
          {"name": "Walk", "clip": "Walk", "length": 1, "loop": true,
           "events": [{"time": 0.2, "function": "StartWalking"}, {"time": 0.6, "function": "StopWalking"}]}]}]}},
        {"type": "ManagerWalkingEvent", "animator": "@"}]})",
                                                 "manager.prefab");
    ASSERT_TRUE(prefab);
    eng::GameObject* go = eng::Instantiate(*prefab->root());
    go->SetActive(true);
    auto* animator = go->GetComponent<eng::Animator>();
    RunFrames(1, 0.01f);
    // The events sit at 0.2 and 0.6 of a one-second clip. Counting at most 0.01 from the frame
    // before, this step ends near 0.3, past the first event only. The next ends near 0.7, past the
    // second but short of the loop, which would lead to StartWalking again.
    animator->Advance(0.3f);
    EXPECT_TRUE(animator->GetBool("Walking"));
    animator->Advance(0.4f);
    EXPECT_FALSE(animator->GetBool("Walking"));
}

}  // namespace
}  // namespace test
