// The tutorial on the packaged floors: which reports end a step, the pointer each step shows, the
// camera tours on the first unlocks of a kind, and the pointer at the lift while it can be paid.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "framework/SettingComponent.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "game/GameBoot.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIMainForm.h"
#include "screens/UINormalGuide.h"
#include "world/AiPorterPlatform.h"
#include "world/FactoryImprovement.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/Lift.h"
#include "world/MoneyPickups.h"
#include "world/NewUserGuideManager.h"
#include "world/PriceFloor.h"
#include "world/SettlementClerk.h"

namespace test {
namespace {

using namespace RKGame;

// Boots the game on a chosen floor and drives the tutorial through reported steps, unlocked pads,
// raised events and coin changes. The results are read back from the step index, the pointers held
// by the guide form, the camera target with the game state, and the tracking records in the log.
// BootToFloor comes first in each test, because the other helpers reach straight into the live
// singletons. Camera tours are filmed frame by frame into a list of shots and compared with the
// expected list. All waiting is counted in frames of this fixed length, so times in the tests are
// game seconds.
constexpr float kDt = 0.02f;

/// One stretch of a tour: where the camera looked, in which state, from when.
struct Shot {
    const eng::Transform* target;
    GameState state;
    // Seconds since the film began, not the absolute game time.
    float from;
};

class TutorialTest : public GameBoot {
protected:
    // Waits until the game has loaded a floor, moves to `level` if the record stands elsewhere,
    // and returns once play is on. It may be called again within a test to act as a restart on the
    // same user folder.
    void BootToFloor(int level = 1) {
        Boot();
        RunFrames(1, kDt);
        GameEntry::Setting()->SetBool("EULA", true);
        ASSERT_TRUE(RunUntil(
            [] {
                // Tests the instance before using it, as it may not exist yet in the first frames;
                // GM() would dereference it unchecked.
                GameManager* gm = GameManager::Instance();
                return gm && gm->mainform.get() && gm->environment() && Form();
            },
            900, kDt));
        if (GM().currentLevelNumber() != level) {
            // The record is changed first, since EnterNewLevel is not told the floor number here.
            ProxyManager::UserProxy()->SetLevel(level);
            GM().EnterNewLevel(false);
            ASSERT_EQ(GM().currentLevelNumber(), level);
        }
        ASSERT_TRUE(RunUntil([] { return GM().gameState() == GameState::Playing; }, 600, kDt));
        RunFrames(30, kDt);  // past the restored pointer's delay
    }
    static GameManager& GM() { return *GameManager::Instance(); }
    static NewUserGuideManager& Guide() { return *NewUserGuideManager::Instance(); }
    // BootToFloor waits until this is not null; the pointer helpers below use the result without a
    // test.
    static UINormalGuide* Form() {
        return UIComponentExtend::GetUIForm<UINormalGuide>(GameEntry::UI(), UIFormType::UINormalGuide);
    }
    static int Step() { return Guide().currentGuideIndex(); }
    static void SetStep(int step) { Guide().set_currentGuideIndex(step); }

    /// The step pointers shown (the lift's and the sleeping worker's left out).
    static std::vector<int> StepPointers() {
        std::vector<int> keys;
        for (int k : Form()->DicGuidePoints.Keys())
            if (k >= 0 && k <= static_cast<int>(GuideType::CarMakingPartPlaceGear)) keys.push_back(k);
        return keys;
    }
    /// As if the player had come this far: the step and only its pointer.
    static void StartAtStep(int step) {
        // Clears all step pointers first, so that whatever SetGuide shows afterwards is the only
        // one left.
        for (int k = 0; k <= static_cast<int>(GuideType::CarMakingPartPlaceGear); ++k)
            UINormalGuide::RemoveGuidePointS(k);
        SetStep(step);
        Guide().SetGuide();
    }
    // Compares x and z only; the height of the pointer is not checked.
    static void ExpectPointer(int key, eng::Vector3 at) {
        std::optional<eng::Vector3> p = Form()->DicGuidePoints.Get(key);
        ASSERT_TRUE(p) << "pointer " << key;
        EXPECT_NEAR(p->x, at.x, 1e-3f) << key;
        EXPECT_NEAR(p->z, at.z, 1e-3f) << key;
    }
    // Expected pointer places are written in the building root's local space and turned into world
    // space here.
    static eng::Vector3 AtRoot(eng::Vector3 local) { return GM().buildingRoot->TransformPoint(local); }

    /// Pays the open pad of that id as the boss would, and lets its buildings come.
    static void Unlock(int padId) {
        BuildingProxy& saved = *ProxyManager::BuildingProxy();
        ASSERT_TRUE(saved.UnlockBuildings());
        // Holds its own share of the pad's data, so the data stays valid whatever the unlock does
        // to the saved list.
        std::shared_ptr<UnlockBuildingData> data;
        for (const auto& pad : *saved.UnlockBuildings())
            if (pad && pad->id == padId) data = pad;
        ASSERT_TRUE(data) << "pad " << padId << " is not open";
        // Takes away the price floor standing for this pad, because the building is created
        // directly below and nobody pays on the pad.
        for (const auto& u : GM().allElements())
            if (auto* floor = dynamic_cast<PriceFloor*>(u.get());
                floor && floor->priceFloorPoolTransform.Index == padId)
                floor->DoRecycle();
        GM().CreateUnlockBuilding(data);
    }
    /// Runs `seconds` and notes each change of camera target or state; `each` sees every frame.
    std::vector<Shot> Film(float seconds, const std::function<void(float)>& each = {}) {
        std::vector<Shot> shots;
        const float start = eng::Time::time();
        auto note = [&] {
            if (each) each(eng::Time::time() - start);
            const eng::Transform* target = GM().cameraTarget.get();
            const GameState state = GM().gameState();
            // Adds a shot only when the target or the state differs from the last one, so a camera
            // resting for two seconds gives one entry, not a hundred.
            if (shots.empty() || shots.back().target != target || shots.back().state != state)
                shots.push_back({target, state, eng::Time::time() - start});
        };
        // Noted once before any frame runs, so the first shot starts at 0 and shows what the
        // unlock itself has set.
        note();
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            RunFrames(1, kDt);
            note();
        }
        return shots;
    }
    static void ExpectShots(const std::vector<Shot>& shots, const std::vector<Shot>& expected) {
        // Stops here on a different count, so the loop never reads past the end of `expected`.
        ASSERT_EQ(shots.size(), expected.size());
        for (size_t i = 0; i < shots.size(); ++i) {
            EXPECT_EQ(shots[i].target, expected[i].target) << "shot " << i;
            EXPECT_EQ(shots[i].state, expected[i].state) << "shot " << i;
            // Four frames of 0.02 s allow a drift of 0.08 s.
            EXPECT_NEAR(shots[i].from, expected[i].from, 4 * kDt) << "shot " << i;
        }
    }
    /// The "num" of each tutorial tracking record so far.
    std::vector<int> NoviceNums() const {
        std::vector<int> nums;
        // The quote before the digits is optional: both "num":3 and "num": "3" give 3.
        static const std::regex num(R"re("num"\s*:\s*"?(\d+))re");
        for (const auto& e : logs->entries()) {
            // The comma closes the event name, so a longer name with the same beginning does not
            // match.
            if (e.message.rfind("【RECORD】", 0) != 0 || e.message.find("event=novice_level_1,") == std::string::npos)
                continue;
            std::smatch m;
            if (std::regex_search(e.message, m, num)) nums.push_back(std::stoi(m[1]));
        }
        return nums;
    }
    int Tracked(const std::string& event) const {
        int n = 0;
        // The whole condition is a bool, adding 1 for a matching record and 0 otherwise.
        for (const auto& e : logs->entries())
            n += e.message.rfind("【RECORD】", 0) == 0 && e.message.find("event=" + event + ",") != std::string::npos;
        return n;
    }
    /// When the step last changed during a film, in seconds from its start; -1 if it did not.
    static std::function<void(float)> StepWatch(float& changedAt) {
        // The returned function writes to `changedAt` by reference, so that variable must outlive
        // the film. Resetting it to -1 makes a step that never moves fail a later time check.
        changedAt = -1;
        // `last` is kept inside the lambda between calls, hence mutable. Its -1 marks the first
        // call, so the step the film starts on is not taken for a change.
        return [&changedAt, last = -1](float t) mutable {
            const int step = Step();
            if (last >= 0 && step != last) changedAt = t;
            last = step;
        };
    }
    static int Count(const std::vector<int>& v, int x) { return static_cast<int>(std::count(v.begin(), v.end(), x)); }
};

TEST_F(TutorialTest, OnlyTheCurrentStepEndsAndTheStepSurvivesARestart) {
    BootToFloor();
    ASSERT_EQ(Step(), 0);
    EXPECT_EQ(StepPointers(), std::vector<int>{0});
    ExpectPointer(0, AtRoot({2.55f, 0, -6.7f}));

    struct Report {
        int index, stepAfter;
    };
    // Read as one run from step 0: reports 1 and 4 are ignored, 0 leads to step 1, a second 0 and
    // an early 2 change nothing, 1 leads to step 2, and 6 is ignored again.
    for (const Report& r :
         {Report{1, 0}, Report{4, 0}, Report{0, 1}, Report{0, 1}, Report{2, 1}, Report{1, 2}, Report{6, 2}}) {
        Guide().NextGuide(r.index);
        EXPECT_EQ(Step(), r.stepAfter) << "after NextGuide(" << r.index << ")";
    }
    EXPECT_EQ(StepPointers(), std::vector<int>{2});
    ExpectPointer(2, AtRoot({4, 0, 2}));
    const auto tracked = NoviceNums();
    // The repeated and early reports must add no records of their own, so each number appears
    // once.
    EXPECT_EQ(Count(tracked, 2), 1);
    EXPECT_EQ(Count(tracked, 3), 1);

    BootToFloor();  // the same user folder
    EXPECT_EQ(Step(), 2);
    EXPECT_EQ(StepPointers(), std::vector<int>{2});  // restored, not tracked again
    EXPECT_EQ(Count(NoviceNums(), 3), 1);
}

TEST_F(TutorialTest, TheStartPileEndsTheFirstStepOnlyOnTheFirstFloor) {
    for (int level : {2, 1}) {
        BootToFloor(level);
        // Sets the step by hand, so the second pass does not depend on what the first one left in
        // the record.
        SetStep(0);
        InitCoinPlace* pile = nullptr;
        for (const auto& b : GM().buildings())
            if (auto* p = dynamic_cast<InitCoinPlace*>(b.get())) pile = p;
        ASSERT_NE(pile, nullptr);
        // Calls the trigger directly with the boss's collider, so the boss need not walk to the
        // pile.
        pile->TriggerEnter(*GM().bossUnit()->GetComponent<eng::Collider>());
        EXPECT_EQ(Step(), level == 1 ? 1 : 0) << "level " << level;
    }
}

TEST_F(TutorialTest, EachStepShowsItsPointerAndRemovesTheOneBefore) {
    BootToFloor();  // floor 1 has neither a recruitment building nor a factory office
    struct Row {
        int step;
        std::vector<int> pointers;
    };
    // An empty list demands both that the previous pointer is gone and that no new one appears.
    // Pointer keys are not step numbers: step 8 shows key 5, step 10 key 6 and step 11 key 7.
    const std::vector<Row> rows = {{1, {1}}, {2, {2}}, {3, {}}, {4, {}},   {5, {}},   {6, {}},
                                   {7, {}},  {8, {5}}, {9, {}}, {10, {6}}, {11, {7}}, {12, {}}};
    ASSERT_EQ(Step(), 0);
    for (const Row& row : rows) {
        // Ends the step before the row's own, so the rows must stay in order without gaps:
        // NextGuide(7) leads to step 8.
        Guide().NextGuide(row.step - 1);
        ASSERT_EQ(Step(), row.step);
        EXPECT_EQ(StepPointers(), row.pointers) << "step " << row.step;
        if (row.step == 1) ExpectPointer(1, AtRoot({5, 0, 0.7f}));
        if (row.step == 8) ExpectPointer(5, AtRoot({-9.64f, 0, 4}));
        if (row.step == 10) ExpectPointer(6, AtRoot({-11.97f, 0, 7.46f}));
        if (row.step == 11) ExpectPointer(7, AtRoot({-20.7f, 0, 6.5f}));
    }
}

TEST_F(TutorialTest, TheSettlementAndLiftToursOfTheFirstFloor) {
    BootToFloor();
    Unlock(1000);
    RunFrames(5, kDt);
    EXPECT_EQ(GM().gameState(), GameState::Playing);  // no tour for a production line
    ASSERT_FALSE(GM().ConveyorBelts().empty());
    // Fetched before pad 1001 is unlocked, so it is a belt that was there before the tour it
    // opens.
    const eng::Transform* belt = GM().ConveyorBelts().back()->transform();

    Unlock(1001);
    SettlementClerk* clerk = Guide().settlementClerk.get();
    ASSERT_NE(clerk, nullptr);
    ASSERT_TRUE(clerk->guideCameraTargetPoint);
    const eng::Transform* boss = GM().GetBossTransform();
    bool truckHidden = false;  // the counter's guide animation hides the truck while the camera comes
    auto watchTruck = [&](float t) {
        // The camera reaches the counter at 2 s; the flag latches, so one frame with the truck
        // hidden within the next 0.3 s is enough.
        if (t > 2 && t < 2.3f) truckHidden = truckHidden || !clerk->Truck->gameObject()->activeSelf();
    };
    // The belt is in view from 0 to 2 s and the counter from 2 to 5 s. Filming to 6 s lets an
    // unexpected extra shot show up in the count.
    ExpectShots(Film(6, watchTruck), {{belt, GameState::Guide, 0},
                                      {clerk->guideCameraTargetPoint.get(), GameState::Guide, 2},
                                      {boss, GameState::Playing, 5}});
    EXPECT_TRUE(truckHidden);

    // 1006 is the lift's first condition.
    ASSERT_EQ(GM().currentLevelConfig().LiftUnlockCondition.front(), 1006);
    Unlock(1006);
    ExpectShots(Film(4), {{GM().goUpLift->transform(), GameState::Guide, 0}, {boss, GameState::Playing, 3}});
    const auto tracked = NoviceNums();
    EXPECT_EQ(Count(tracked, 4), 1);
    EXPECT_EQ(Count(tracked, 6), 1);
}

TEST_F(TutorialTest, TheRecruitmentTourShowsTheBuildingAndItsPointer) {
    BootToFloor(2);
    StartAtStep(3);
    Unlock(1000);
    Unlock(1001);
    Unlock(1003);
    Recruitment* recruitment = GM().Recruitment();
    ASSERT_NE(recruitment, nullptr);
    const eng::Transform* boss = GM().GetBossTransform();
    // StepWatch overwrites this 0 with -1 before the film runs.
    float stepAt = 0;
    ExpectShots(
        Film(6.5f, StepWatch(stepAt)),
        {{boss, GameState::Guide, 0}, {recruitment->transform(), GameState::Guide, 2}, {boss, GameState::Playing, 6}});
    EXPECT_NEAR(stepAt, 3, 4 * kDt);  // as the building shows itself
    EXPECT_EQ(Step(), 4);
    EXPECT_TRUE(Guide().IsGuidingToRecruitment());
    EXPECT_EQ(StepPointers(), std::vector<int>{3});
    ExpectPointer(3, recruitment->transform()->TransformPoint({1.4f, 0, -2}));

    // Leaving floor 2 without hiring ends the step.
    GM().EnterNewLevel(true);
    EXPECT_EQ(Step(), 5);
    EXPECT_EQ(StepPointers(), std::vector<int>{});
}

TEST_F(TutorialTest, TheThirdFloorsToursAndTheJumpOnTheGearLine) {
    BootToFloor(3);
    StartAtStep(5);
    Unlock(1000);
    Unlock(1001);
    Unlock(1002);
    FactoryImprovement* office = GM().FactoryImprovement();
    ASSERT_NE(office, nullptr);
    EXPECT_NEAR(office->parent->localScale().x, 0, 1e-4f);  // hidden until the camera is there
    RunFrames(static_cast<int>(3.1f / kDt), kDt);
    EXPECT_EQ(GM().cameraTarget.get(), office->transform());
    EXPECT_EQ(Step(), 6);
    ExpectPointer(4, office->transform()->TransformPoint({0, 0, -3.5f}));
    // Together with the first wait this makes about 6.2 s, just past the 6 s at which the filmed
    // tours of this length hand back to the boss.
    RunFrames(static_cast<int>(3.1f / kDt), kDt);
    EXPECT_EQ(GM().gameState(), GameState::Playing);
    EXPECT_NEAR(office->parent->localScale().x, 1, 1e-3f);

    // The gear line moves the step to 8, wherever it stood before 8.
    Unlock(1004);
    EXPECT_EQ(Step(), 8);
    EXPECT_EQ(StepPointers(), std::vector<int>{5});
    // Moves the step from 8 to 9, so the tour below has one step left to reach 10.
    Guide().NextGuide(8);  // the car pad's unlock bubble

    Unlock(1011);
    CarMakingPart* part = GM().CarMakingPart();
    ASSERT_NE(part, nullptr);
    const eng::Transform* boss = GM().GetBossTransform();
    float stepAt = 0;
    ExpectShots(Film(6.5f, StepWatch(stepAt)),
                {{boss, GameState::Guide, 0}, {part->transform(), GameState::Guide, 2}, {boss, GameState::Playing, 6}});
    EXPECT_NEAR(stepAt, 6, 4 * kDt);  // once the camera is back
    EXPECT_EQ(Step(), 10);
    EXPECT_EQ(StepPointers(), std::vector<int>{6});
}

TEST_F(TutorialTest, TheGearLineJumpNeverMovesTheStepBack) {
    BootToFloor(3);
    Unlock(1000);
    Unlock(1001);
    Unlock(1002);
    // Lets the office tour finish, so that its own step change cannot fall among the cases below.
    RunFrames(static_cast<int>(6.5f / kDt), kDt);
    struct Case {
        int before, after;
    };
    // Steps 3 and 7 both jump to 8, while 10 is already past it and stays.
    for (const Case& c : {Case{3, 8}, Case{7, 8}, Case{10, 10}}) {
        SetStep(c.before);
        // Raises only the event, with the pad's id as its argument; no gear line is built, so the
        // same unlock can be repeated for each case.
        EventManager::Instance().NotifyEvent(Constant::Event::OnUnlockAnItem, EventArgs{std::any(1004)});
        EXPECT_EQ(Step(), c.after) << "from " << c.before;
    }
}

TEST_F(TutorialTest, TheLiftPointerShowsWhileTheCoinsPayTheRest) {
    BootToFloor();
    ItemProxy& items = *ProxyManager::ItemProxy();
    UserProxy& user = *ProxyManager::UserProxy();
    // What is still to be paid: the level's price less the part already paid.
    const int need = GM().currentLevelConfig().SuccessItemCount - user.LevelSuccessPaid();
    auto liftPointer = [&] { return Form()->DicGuidePoints.Get(static_cast<int>(GuideType::EnoughCoinToLift)); };
    auto setCoins = [&](int n) {
        // Clearing first makes `n` the exact total rather than an addition to the coins held.
        items.ClearCash();
        items.AddItem(ItemProxy::kCoinId, n);
    };

    // Twice the price is in hand, so a missing pointer can only come from the locked lift.
    setCoins(need * 2);
    EXPECT_FALSE(liftPointer()) << "locked";
    setCoins(0);

    Unlock(1000);
    Unlock(1001);
    Unlock(1006);
    RunFrames(static_cast<int>(4.5f / kDt), kDt);  // the lift opens and the lift tour ends
    ASSERT_FALSE(GM().goUpLift->isLocking);
    // Exactly the rest is enough; no coin to spare is needed.
    setCoins(need);
    std::optional<eng::Vector3> at = liftPointer();
    ASSERT_TRUE(at);
    const eng::Vector3 inside = GM().goUpLift->Inside()->position();
    EXPECT_NEAR(at->x, inside.x, 1e-3f);
    EXPECT_NEAR(at->z, inside.z, 1e-3f);
    EXPECT_EQ(Tracked("pass_guide_show"), 1);

    // One coin short of the rest, and the pointer goes at once, without a call to
    // CheckGuideToLift.
    items.UseItem(ItemProxy::kCoinId, 1);
    EXPECT_FALSE(liftPointer());

    // Paid in part: the coins only need to cover the rest.
    user.SetLevelSuccessPaid(1);
    Guide().CheckGuideToLift();
    EXPECT_TRUE(liftPointer());
    user.SetLevelSuccessPaid(0);

    // The last level has nowhere to go.
    user.SetLevel(user.LevelCount());
    Guide().CheckGuideToLift();
    EXPECT_FALSE(liftPointer());
    // The coins now come to twice the need less one, and the pointer must still stay away after a
    // currency change as well as after the direct check.
    items.AddItem(ItemProxy::kCoinId, need);
    EXPECT_FALSE(liftPointer());
    // Puts the record back on the first floor after the borrowed last level.
    user.SetLevel(1);
}

TEST_F(TutorialTest, ADestroyedManagerStopsListening) {
    BootToFloor();
    EventManager& bus = EventManager::Instance();
    gf::EventComponent& framework = *GameEntry::Event();
    const int ids[] = {Constant::Event::OnBuildingCreated, Constant::Event::OnUnlockAnItem,
                       Constant::Event::CurrencyChange};
    // Counts the listeners of three game events and of the framework's form-opened event, in a
    // fixed order so both lists compare by index.
    auto counts = [&] {
        std::vector<size_t> n;
        for (int id : ids) n.push_back(bus.ListenerCount(id));
        n.push_back(framework.Count(gf::OpenUIFormSuccessEventArgs::EventId));
        return n;
    };
    ASSERT_TRUE(NewUserGuideManager::HasInstance());
    const auto before = counts();
    NewUserGuideManager::DestoryInstance();
    RunFrames(2, kDt);
    const auto after = counts();
    // Exactly one listener fewer on each, rather than none, since others may listen to the same
    // events.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(after[i] + 1, before[i]) << "subscription " << i;

    // Nothing answers for the gone manager.
    bus.NotifyEvent(Constant::Event::OnUnlockAnItem, EventArgs{std::any(1001)});
    bus.NotifyEvent(Constant::Event::CurrencyChange, EventManager::EmptyArgs());
    // Asks HasInstance rather than Instance, so the check itself cannot bring a manager into
    // being.
    EXPECT_FALSE(NewUserGuideManager::HasInstance());
    // Unlocking pad 1001 starts a camera tour in the settlement test; with the manager gone, its
    // event must leave play running.
    EXPECT_EQ(GM().gameState(), GameState::Playing);
}

}  // namespace
}  // namespace test
