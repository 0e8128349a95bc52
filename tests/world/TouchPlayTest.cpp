// The packaged game as a player sees and touches it: the joystick under the finger at each screen
// size, dialogs that keep touches off the floor, world labels that read upright from the game camera,
// workers and belts that start afresh when reused on the next floor, and porters that bring gears.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PlaythroughDriver.h"
#include "world/actors/AIPorter.h"
#include "world/actors/Joystick.h"
#include "world/actors/JoystickUI.h"
#include "data/records/BuildingProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Scene.h"
#include "engine/Screen.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "framework/UIGroup.h"
#include "world/AiPorterPlatform.h"
#include "world/GearSettlementPart.h"
#include "world/PriceFloor.h"
#include "world/Worker.h"
#include "screens/UIMainForm.h"

namespace test {
namespace {

using namespace RKGame;
using eng::Vector2;
using eng::Vector3;

class TouchPlayTest : public PlaythroughDriver {
protected:
    void TearDown() override {
        eng::Screen::SetSize(540, 1200);
        PlaythroughDriver::TearDown();
    }

    /// The ring's centre and radius in screen pixels.
    static Vector3 RingOnScreen() {
        JoystickUI* ui = Joystick::Instance()->joystickUI.get();
        eng::RectTransform* ring = ui ? ui->joystickBase.get() : nullptr;
        if (!ring || !ring->gameObject()->activeInHierarchy()) return {-1, -1, 0};
        Vector3 c[4];
        ring->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, (c[2].x - c[0].x) / 2};
    }

    static Vector3 KnobOnScreen() {
        JoystickUI* ui = Joystick::Instance()->joystickUI.get();
        eng::RectTransform* knob = ui ? ui->joystickKnob.get() : nullptr;
        if (!knob) return {-1, -1, 0};
        Vector3 c[4];
        knob->GetWorldCorners(c);
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2, 0};
    }

    /// Unlocks what the floor's pads would, without paying.
    static void UnlockEveryPad() {
        GameManager& gm = GM();
        BuildingProxy* saved = ProxyManager::BuildingProxy();
        for (int guard = 0; guard < 64 && saved->UnlockBuildings() && !saved->UnlockBuildings()->empty(); ++guard) {
            auto pad = saved->UnlockBuildings()->front();
            for (const auto& u : gm.allElements())
                if (auto* floor = dynamic_cast<PriceFloor*>(u.get());
                    floor && floor->priceFloorPoolTransform.Index == pad->id)
                    floor->DoRecycle();
            gm.CreateUnlockBuilding(pad);
        }
    }

    /// Moves straight to `level` as the lift does, and waits until it is played.
    void GoToLevel(int level) {
        ProxyManager::UserProxy()->SetLevel(level);
        GM().EnterNewLevel(false);
        ASSERT_TRUE(Wait([&] { return GM().currentLevelNumber() == level && InPlay(); }, 3000)) << Report();
    }

    void RunSeconds(float seconds) {
        for (int i = 0; i < int(seconds / kDt); ++i) Frame();
    }

    static std::vector<Worker*> Workers() {
        std::vector<Worker*> out;
        for (const auto& b : GM().buildings())
            if (auto* w = dynamic_cast<Worker*>(b.get()); w && w->IsSpawned()) out.push_back(w);
        return out;
    }

    static size_t ItemsOnBelts() {
        size_t n = 0;
        for (const auto& b : GM().ConveyorBelts())
            if (ConveyorBelt* belt = b.get(); belt && belt->IsSpawned()) n += belt->itemsOnBelt.size();
        return n;
    }
};

TEST_F(TouchPlayTest, TheJoystickSitsUnderTheFingerAtEachScreenSizeAndFollowsAResize) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    struct Size {
        int w, h;
    };
    // The portrait window, a tall phone, and the window turned to landscape while playing.
    for (Size s : {Size{540, 1200}, Size{1080, 1920}, Size{1200, 540}}) {
        eng::Screen::SetSize(s.w, s.h);
        Frame();
        const float w = float(s.w), h = float(s.h);
        for (Vector2 finger :
             {Vector2{100, 200}, Vector2{400, h - 300}, Vector2{w / 2, h / 2}, Vector2{w - 2, h - 2}, Vector2{1, 1}}) {
            SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " finger " + std::to_string(int(finger.x)) +
                         "," + std::to_string(int(finger.y)));
            eng::Input::Inject().TouchDown(kFinger, finger);
            Frame();
            const Vector3 ring = RingOnScreen();
            EXPECT_NEAR(ring.x, finger.x, 1.0f);
            EXPECT_NEAR(ring.y, finger.y, 1.0f);
            // As designed on a portrait screen; never wider than 30% of the shorter side.
            if (h > w) {
                EXPECT_NEAR(ring.z, 160.0f * w / 1080.0f, 1.0f);
            }
            EXPECT_LE(2 * ring.z, 0.3f * std::min(w, h) + 1);
            EXPECT_GT(2 * ring.z, 0.1f * std::min(w, h));
            // The knob follows the finger until the ring's edge.
            eng::Input::Inject().TouchMove(kFinger, {finger.x + 0.25f * ring.z, finger.y});
            Frame();
            EXPECT_NEAR(KnobOnScreen().x - ring.x, 0.25f * ring.z, 1.0f);
            eng::Input::Inject().TouchMove(kFinger, {finger.x, finger.y + 3 * ring.z});
            Frame();
            EXPECT_NEAR(KnobOnScreen().y - ring.y, ring.z, 1.0f);
            eng::Input::Inject().TouchUp(kFinger);
            Frame();
            EXPECT_LT(RingOnScreen().x, 0) << "the ring stays after the finger lifts";
        }
    }
}

TEST_F(TouchPlayTest, TouchesOnAnOpenDialogNeverMoveTheBoss) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    gf::UIGroup* group = GameEntry::UI()->GetUIGroup("Default-0");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->UIFormCount(), 1) << "the main screen";

    // The store button of the main screen opens its dialog over the floor.
    eng::Transform* store = GM().mainform->transform()->Find("RightButtons/StoreButton");
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(TapObject(store->gameObject()));
    ASSERT_TRUE(Wait([&] { return group->UIFormCount() == 2; }, 120)) << Report();
    RunSeconds(1);

    const Vector3 before = TheBoss()->transform()->position();
    for (Vector2 from : {Vector2{100, 200}, Vector2{270, 600}, Vector2{500, 1100}}) {
        eng::Input::Inject().TouchDown(kFinger, from);
        Frame();
        for (int i = 1; i <= 20; ++i) {
            eng::Input::Inject().TouchMove(kFinger, {from.x + 4.0f * float(i), from.y + 3.0f * float(i)});
            Frame();
        }
        EXPECT_FALSE(Joystick::Instance()->IsPressed());
        eng::Input::Inject().TouchUp(kFinger);
        Frame();
    }
    const Vector3 after = TheBoss()->transform()->position();
    EXPECT_NEAR(after.x, before.x, 1e-3f);
    EXPECT_NEAR(after.z, before.z, 1e-3f);
    EXPECT_EQ(group->UIFormCount(), 2) << "the drags closed the dialog";
}

TEST_F(TouchPlayTest, WorldLabelsReadUprightFromTheGameCamera) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    int looked = 0, pads = 0;
    auto lookAtEveryLabel = [&] {
        RunSeconds(1);
        eng::Camera* camera = eng::Camera::main();
        ASSERT_NE(camera, nullptr);
        std::vector<eng::TextLabel3D*> labels;
        std::vector<eng::Scene*> scenes{eng::Player::Current()->persistentScene()};
        for (auto& scene : eng::Player::Current()->scenes()) scenes.push_back(scene.get());
        for (eng::Scene* scene : scenes)
            for (eng::GameObject* root : scene ? scene->GetRootGameObjects() : std::vector<eng::GameObject*>{})
                for (eng::TextLabel3D* l : root->GetComponentsInChildren<eng::TextLabel3D>(false)) labels.push_back(l);
        for (eng::TextLabel3D* label : labels) {
            if (label->text.empty()) continue;
            eng::Transform* t = label->transform();
            SCOPED_TRACE(t->gameObject()->name() + " of " +
                         (t->parent() ? t->parent()->gameObject()->name() : std::string("(root)")) + " '" +
                         label->text + "'");
            const Vector3 at = camera->WorldToScreenPoint(t->position());
            const Vector3 right = camera->WorldToScreenPoint(t->position() + t->right() * 0.1f);
            const Vector3 up = camera->WorldToScreenPoint(t->position() + t->up() * 0.1f);
            const float rx = right.x - at.x, ry = right.y - at.y, ux = up.x - at.x, uy = up.y - at.y;
            // Reads left to right, its top up the screen, and is not seen from behind (mirrored).
            EXPECT_LT(std::abs(std::atan2(ry, rx)), 0.35f) << "reading direction " << rx << "," << ry;
            EXPECT_GT(uy, 0) << "up " << ux << "," << uy;
            EXPECT_GT(rx * uy - ry * ux, 0);
            ++looked;
            if (t->parent() && t->parent()->GetComponent<PriceFloor>()) ++pads;
        }
    };
    // The pads of a fresh floor, then what they unlock; the same on the fourth floor with its parts and porters.
    lookAtEveryLabel();
    UnlockEveryPad();
    lookAtEveryLabel();
    ASSERT_NO_FATAL_FAILURE(GoToLevel(4));
    lookAtEveryLabel();
    UnlockEveryPad();
    lookAtEveryLabel();
    EXPECT_GT(looked, 10);
    EXPECT_GE(pads, 2);
}

TEST_F(TouchPlayTest, ReusedWorkersAndBeltsStartAfreshOnTheNextFloor) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    UnlockEveryPad();
    // Left alone, the first floor's workers fall asleep and its full storages pause their belts.
    RunSeconds(150);
    std::set<const Worker*> firstFloor;
    bool slept = false;
    for (Worker* w : Workers()) {
        firstFloor.insert(w);
        slept = slept || w->CurWorkerState() == WorkerState::Sleeping;
    }
    ASSERT_TRUE(slept);

    ASSERT_NO_FATAL_FAILURE(GoToLevel(2));
    UnlockEveryPad();
    Frame();
    std::vector<Worker*> reused;
    for (Worker* w : Workers()) {
        if (firstFloor.count(w)) reused.push_back(w);
        EXPECT_EQ(w->CurWorkerState(), WorkerState::Working);
        if (eng::Animator* a = w->animator.get()) {
            EXPECT_EQ(a->GetInteger("workerState"), int(WorkerState::Working));
        }
    }
    ASSERT_FALSE(reused.empty()) << "no worker of the first floor was taken again";
    for (const auto& b : GM().ConveyorBelts()) {
        if (ConveyorBelt* belt = b.get(); belt && belt->IsSpawned()) {
            EXPECT_FALSE(belt->pausing());
        }
    }

    RunSeconds(100);
    for (Worker* w : reused) {
        ASSERT_EQ(w->CurWorkerState(), WorkerState::Sleeping) << "a reused worker never falls asleep";
        EXPECT_TRUE(w->HitWorker(true));
        EXPECT_NE(w->CurWorkerState(), WorkerState::Sleeping);
    }
    // Full storages stop their lines: the goods riding the belts stay few however long the floor waits.
    RunSeconds(120);
    const size_t early = ItemsOnBelts();
    RunSeconds(200);
    EXPECT_LE(ItemsOnBelts(), 40u);
    EXPECT_LE(ItemsOnBelts(), early + 10) << "goods keep piling onto the belts";
}

TEST_F(TouchPlayTest, AHiredPorterBringsGearsToTheCarPartOnTheFourthFloor) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_NO_FATAL_FAILURE(GoToLevel(4));
    UnlockEveryPad();
    ASSERT_TRUE(Wait([] { return InPlay(); }, 600));
    for (const auto& p : GM().AiPorterPlatforms())
        if (AiPorterPlatform* pad = p.get()) pad->MakeDeal(pad->IsAdOffered());
    for (Worker* w : Workers()) w->workingDuration = -1;  // nobody needs a slap
    ASSERT_FALSE(GM().GearSettlementParts().empty());

    // The boss stands still away from the parts: only porters can bring gears.
    int porterGears = 0;
    for (int i = 0; i < int(240 / kDt) && porterGears == 0; ++i) {
        Frame();
        for (const auto& p : GM().GearSettlementParts())
            if (GearSettlementPart* part = p.get(); part && part->IsSpawned())
                porterGears = std::max(porterGears, part->finishPercent + part->finishCount + part->GearsInFlight());
    }
    EXPECT_GT(porterGears, 0) << Report();
}

TEST_F(TouchPlayTest, ASessionOnTheTenthFloorFitsItsPools) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "six minutes of a full floor take too long with sanitizers";
#endif
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_NO_FATAL_FAILURE(GoToLevel(10));
    // Rich enough to open the whole floor: every pad, every porter, piles of coins in the treasuries.
    ProxyManager::ItemProxy()->AddItem(UnlockItemObject::CoinItemId, 200000);
    PlayUntil([] { return false; }, 6 * 60);
    std::map<std::string, int> grown;
    int total = 0;
    for (const auto& e : logs->entries())
        if (e.message.rfind("Pool too small: ", 0) == 0) {
            ++total;
            ++grown[e.message.substr(16, e.message.find(' ', 16) - 16)];
        }
    std::string seen;
    for (const auto& [name, n] : grown) seen += " " + name + "=" + std::to_string(n);
    EXPECT_EQ(grown.count("Coin"), 0u) << seen;
    // A building or porter more than the start-up pools hold may still be made on the way.
    EXPECT_LE(total, 20) << seen;
    EXPECT_GT(road.padsPaid, 3) << Report();
}

}  // namespace
}  // namespace test
