#pragma once
// A player for the packaged game who only touches the screen: it taps play on the launch page and
// steers the boss with one held finger, picking where to walk from what it sees on the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "actors/Boss.h"
#include "actors/CarryItemHelper.h"
#include "actors/EasyInput.h"
#include "actors/Joystick.h"
#include "data/ProxyManager.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "framework/UIGroup.h"
#include "shell/GameBoot.h"
#include "shell/GameEntry.h"
#include "ui/LaunchPage.h"
#include "ui/UIFloatForm.h"
#include "world/Building.h"
#include "world/GameManager.h"
#include "world/Lift.h"
#include "world/MoneyPickups.h"
#include "world/PriceFloor.h"
#include "world/SettlementClerk.h"
#include "world/Treasury.h"
#include "world/Worker.h"

namespace test {

class PlaythroughDriver : public GameBoot {
protected:
    static constexpr float kDt = 1.0f / 45.0f;
    static constexpr int kFinger = 3;

    /// What the player has seen happen on the road.
    struct Road {
        bool pileCollected = false, truckLeft = false, liftPaid = false;
        int padsPaid = 0, sold = 0, collected = 0;
    };
    Road road;

    void SetUp() override {
        GameBoot::SetUp();
        // The game's cool-downs read the wall clock; it moves with the frames so every run plays the same.
        eng::WallClock::SetFixed(1'750'000'000'000);
    }

    /// One frame of kDt, with the wall clock moved on by as much.
    void Frame() {
        clockMs_ += kDt * 1000.0;
        const auto whole = static_cast<int64_t>(clockMs_);
        clockMs_ -= double(whole);
        eng::WallClock::Advance(whole);
        player->Frame(kDt);
    }
    bool Wait(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    void TapAt(eng::Vector2 pixel) {
        eng::Input::Inject().TouchDown(kFinger, pixel);
        Frame();
        eng::Input::Inject().TouchUp(kFinger);
        Frame();
    }

    enum class Goal { None, Pile, Pad, Lift, Storage, Counter, Treasury, Worker };

    static RKGame::GameManager& GM() { return *RKGame::GameManager::Instance(); }
    static RKGame::Boss* TheBoss() {
        RKGame::GameManager* gm = RKGame::GameManager::Instance();
        return gm ? gm->m_boss.get() : nullptr;
    }
    static int Coins() { return RKGame::ProxyManager::ItemProxy()->ItemCount(RKGame::UnlockItemObject::CoinItemId); }
    static int Unlocked() {
        RKGame::BuildingProxy* saved = RKGame::ProxyManager::BuildingProxy();
        return saved && saved->buildingModel().m_unlockedItemIds ? int(saved->buildingModel().m_unlockedItemIds->size()) : 0;
    }

    static RKGame::LaunchPage* Page() {
        gf::UIComponent* ui = RKGame::GameEntry::UI();
        gf::UIForm* form = ui ? ui->GetUIForm("Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab") : nullptr;
        return form ? dynamic_cast<RKGame::LaunchPage*>(form->Logic()) : nullptr;
    }
    static eng::GameObject* PlayButton() {
        RKGame::LaunchPage* page = Page();
        eng::Transform* t = page ? page->transform()->Find("FirstLaunch/PlayButton") : nullptr;
        return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
    }

    /// Starts the game on the test's user folder and taps play on the launch page.
    void LaunchAndTapPlay() {
        ReleaseFinger();
        Boot();
        // A first launch waits for the agreement and the play button; a returning player goes straight on.
        ASSERT_TRUE(Wait([] { return PlayButton() != nullptr || (Page() && Page()->LoadingBegun()); }, 900));
        if (eng::GameObject* play = PlayButton()) {
            auto* rect = dynamic_cast<eng::RectTransform*>(play->transform());
            ASSERT_NE(rect, nullptr);
            eng::Vector3 c[4];
            rect->GetWorldCorners(c);
            TapAt({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
            ASSERT_TRUE(Page() && Page()->LoadingBegun());
        }
        ASSERT_TRUE(Wait([] {
            RKGame::GameManager* gm = RKGame::GameManager::Instance();
            return gm && gm->gameState() == RKGame::GameState::Playing && TheBoss() && gm->environment() && gm->floatForm.get();
        }, 2000));
        stuckFrames_ = 0;
        lastCoins_ = Coins();
    }

    /// Plays until `done` holds, at most `maxSeconds` of game time.
    bool PlayUntil(const std::function<bool()>& done, float maxSeconds = 20 * 60.0f) {
        const int frames = static_cast<int>(maxSeconds / kDt);
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                ReleaseFinger();
                return true;
            }
            Step();
        }
        ReleaseFinger();
        return done();
    }

    std::string Report() const {
        std::string out = "pile ";
        out.append(road.pileCollected ? "yes" : "no").append(", pads ").append(std::to_string(road.padsPaid));
        out.append(", sold ").append(std::to_string(road.sold)).append(", truck ").append(road.truckLeft ? "yes" : "no");
        out.append(", collected ").append(std::to_string(road.collected)).append(", coins ").append(std::to_string(Coins()));
        out.append(", goal ").append(std::to_string(int(goal_)));
        if (RKGame::Boss* boss = TheBoss()) {
            const eng::Vector3 p = boss->transform()->position();
            out.append(", boss at ").append(std::to_string(p.x)).append(",").append(std::to_string(p.z));
            out.append(" target ").append(std::to_string(target_.x)).append(",").append(std::to_string(target_.z));
            out.append(" carrying ").append(std::to_string(boss->carryItemHelper ? boss->carryItemHelper->Count() : -1));
        }
        if (RKGame::GameManager* gm = RKGame::GameManager::Instance())
            out.append(", level ").append(std::to_string(gm->currentLevelNumber()))
                .append(", state ").append(std::to_string(int(gm->gameState())));
        if (RKGame::GameManager* gm = RKGame::GameManager::Instance()) {
            for (const auto& s : gm->GoodsStorages())
                if (auto* st = s.get()) out.append("\nstorage ").append(std::to_string(st->buildingId)).append(": ").append(std::to_string(st->ItemCount()));
            for (const auto& b : gm->buildings())
                if (auto* w = dynamic_cast<RKGame::Worker*>(b.get()))
                    out.append("\nworker ").append(std::to_string(w->buildingId)).append(" state ").append(std::to_string(int(w->CurWorkerState())));
            for (const auto& u : gm->allElements())
                if (auto* pad = dynamic_cast<RKGame::UnlockItemObject*>(u.get()); pad && pad->gameObject()->activeInHierarchy())
                    out.append("\npad ").append(pad->gameObject()->name()).append(" ").append(std::to_string(pad->paid)).append("/").append(std::to_string(pad->price));
            if (auto* lift = gm->goUpLift.get())
                out.append("\nlift ").append(std::to_string(lift->paid)).append("/").append(std::to_string(lift->price)).append(lift->isLocking ? " locked" : "");
        }
        if (eng::EventSystem* es = eng::EventSystem::current()) {
            eng::PointerEventData data;
            data.position = {eng::Screen::width() * 0.5f, eng::Screen::height() * 0.4f};
            std::vector<eng::RaycastResult> hits;
            es->RaycastAll(data, hits);
            for (const auto& h : hits)
                if (h.gameObject) out.append("\nunder the finger: ").append(h.gameObject->name());
        }
        if (RKGame::Joystick::HasInstance()) {
            RKGame::Joystick* j = RKGame::Joystick::Instance();
            out.append("\njoystick pressed ").append(std::to_string(j->IsPressed()));
            if (RKGame::EasyInput::HasInstance())
                out.append(" registered ").append(std::to_string(RKGame::EasyInput::Instance()->IsRegistered(j)));
        }
        for (const gf::UIForm* form : OpenDialogs()) out.append("\nopen: ").append(form->UIFormAssetName());
        for (const auto& e : logs->entries())
            if (e.type != eng::LogType::Log) out.append("\n").append(e.message);
        return out;
    }

    /// Forms over the floor that keep touches from the joystick.
    static std::vector<gf::UIForm*> OpenDialogs() {
        gf::UIComponent* ui = RKGame::GameEntry::UI();
        gf::UIGroup* group = ui ? ui->GetUIGroup("Default-0") : nullptr;
        return group ? group->GetAllUIForms() : std::vector<gf::UIForm*>{};
    }

private:
    /// The centre of the first trigger on the object, or its position.
    static eng::Vector3 TriggerCentre(eng::Component* c) {
        for (eng::Collider* col : c->gameObject()->GetComponents<eng::Collider>())
            if (col->isTrigger && col->enabled()) return col->bounds().center;
        return c->transform()->position();
    }

    void Decide() {
        using namespace RKGame;
        GameManager& gm = GM();
        Boss* boss = TheBoss();
        const int coins = Coins();
        const int carried = boss && boss->carryItemHelper ? boss->carryItemHelper->Count() : 0;
        goal_ = Goal::None;
        auto choose = [&](Goal g, eng::Component* at) {
            goal_ = g;
            target_ = TriggerCentre(at);
        };

        InitCoinPlace* pile = nullptr;
        PriceFloor* cheapest = nullptr;
        int cheapestLeft = std::numeric_limits<int>::max();
        for (const auto& ref : gm.allElements()) {
            TUnit* u = ref.get();
            if (!u || !u->gameObject()->activeInHierarchy()) continue;
            if (auto* p = dynamic_cast<InitCoinPlace*>(u); p && !p->coins.empty()) pile = p;
            auto* pad = dynamic_cast<PriceFloor*>(u);
            if (pad && !dynamic_cast<AdPriceFloor*>(pad) && !pad->isEnough && pad->price > 0 &&
                pad->price - pad->paid < cheapestLeft) {
                cheapest = pad;
                cheapestLeft = pad->price - pad->paid;
            }
        }
        if (pile) {
            hadPile_ = true;
            return choose(Goal::Pile, pile);
        }
        if (hadPile_) road.pileCollected = true;

        Lift* lift = gm.goUpLift.get();
        const bool liftOpen = lift && !lift->isLocking && !lift->isEnough && lift->liftCollider &&
                              lift->liftCollider->enabled();
        if (liftOpen && coins >= lift->price - lift->paid) return choose(Goal::Lift, lift);
        if (cheapest && coins >= cheapestLeft) return choose(Goal::Pad, cheapest);

        SettlementClerk* counter = nullptr;
        for (const auto& c : gm.SettlementClerks())
            if (SettlementClerk* clerk = c.get(); clerk && clerk->gameObject()->activeInHierarchy()) counter = clerk;
        GoodsStorage* fullest = nullptr;
        for (const auto& s : gm.GoodsStorages())
            if (GoodsStorage* st = s.get(); st && st->ItemCount() > 0 && (!fullest || st->ItemCount() > fullest->ItemCount()))
                fullest = st;
        const bool stackFull = boss && boss->carryItemHelper && boss->carryItemHelper->IsFull();
        if (counter && carried > 0 && (stackFull || !fullest || goal_ == Goal::Counter || lastGoal_ == Goal::Counter))
            return choose(Goal::Counter, counter);
        for (const auto& b : gm.buildings())
            if (auto* worker = dynamic_cast<Worker*>(b.get());
                worker && worker->gameObject()->activeInHierarchy() && worker->CurWorkerState() == WorkerState::Sleeping) {
                goal_ = Goal::Worker;
                target_ = worker->transform()->position();
                return;
            }
        // The pile is collected on walking in: leave and come back for what came in since.
        Treasury* treasury = counter ? counter->treasury.get() : nullptr;
        const int banked = treasury ? treasury->SavedAmount() : 0;
        const int wanted = liftOpen ? lift->price - lift->paid : cheapest ? cheapestLeft : 0;
        if (lastGoal_ == Goal::Treasury && boss && Near(boss, target_) && ++treasuryDwell_ > 4) treasuryRest_ = 15;
        if (treasuryRest_ > 0) {
            --treasuryRest_;
            treasuryDwell_ = 0;
        } else if (treasury && banked > 0 && (coins + banked >= wanted || !fullest)) {
            return choose(Goal::Treasury, treasury);
        }
        if (fullest && counter && !stackFull) return choose(Goal::Storage, fullest);
        if (counter && carried > 0) return choose(Goal::Counter, counter);
    }

    static bool Near(RKGame::Boss* boss, eng::Vector3 at) {
        const eng::Vector3 p = boss->transform()->position();
        return std::hypot(p.x - at.x, p.z - at.z) < 0.6f;
    }

    void Observe() {
        using namespace RKGame;
        GameManager& gm = GM();
        for (const auto& c : gm.SettlementClerks())
            if (SettlementClerk* clerk = c.get(); clerk && !clerk->IsCarArrived) road.truckLeft = true;
        Boss* boss = TheBoss();
        const int carried = boss && boss->carryItemHelper ? boss->carryItemHelper->Count() : 0;
        if (lastGoal_ == Goal::Counter && carried < lastCarried_) road.sold += lastCarried_ - carried;
        const int coins = Coins();
        if (lastGoal_ == Goal::Treasury && coins > lastCoins_) road.collected += coins - lastCoins_;
        road.padsPaid = Unlocked();
        if (Lift* lift = gm.goUpLift.get(); lift && lift->isEnough) road.liftPaid = true;
        lastCarried_ = carried;
        lastCoins_ = coins;
    }

    void Step() {
        using namespace RKGame;
        GameManager* gm = GameManager::Instance();
        Boss* boss = TheBoss();
        if (!gm || !boss || gm->gameState() != GameState::Playing) {
            ReleaseFinger();
            Frame();
            return;
        }
        Observe();
        if (frame_++ % 10 == 0) Decide();
        lastGoal_ = goal_;
        if (goal_ == Goal::None) {
            ReleaseFinger();
            Frame();
            return;
        }
        const eng::Vector3 at = boss->transform()->position();
        eng::Vector2 d{target_.x - at.x, target_.z - at.z};
        const float len = std::hypot(d.x, d.y);
        // Close enough: stand on it while it works (paying, selling, picking up).
        if (len < 0.4f) {
            ReleaseFinger();
            Frame();
            return;
        }
        // Walked into something: side-step for a moment.
        if (std::hypot(at.x - lastAt_.x, at.z - lastAt_.z) < 0.01f && fingerDown_) ++stuckFrames_;
        else stuckFrames_ = std::max(0, stuckFrames_ - 1);
        lastAt_ = at;
        if (stuckFrames_ > 20) {
            sidestep_ = 25;
            stuckFrames_ = 0;
        }
        if (sidestep_ > 0) {
            --sidestep_;
            d = {-d.y, d.x};
        }
        const eng::Vector2 mid{eng::Screen::width() * 0.5f, eng::Screen::height() * 0.4f};
        if (!fingerDown_) {
            eng::Input::Inject().TouchDown(kFinger, mid);
            fingerDown_ = true;
            Frame();
        }
        const float n = std::hypot(d.x, d.y);
        eng::Input::Inject().TouchMove(kFinger, {mid.x + d.x / n * 120, mid.y + d.y / n * 120});
        Frame();
    }

    void ReleaseFinger() {
        if (!fingerDown_) return;
        fingerDown_ = false;
        if (player) {
            eng::Input::Inject().TouchUp(kFinger);
            Frame();
        }
    }

    Goal goal_ = Goal::None, lastGoal_ = Goal::None;
    double clockMs_ = 0;
    eng::Vector3 target_{}, lastAt_{};
    bool fingerDown_ = false, hadPile_ = false;
    int treasuryDwell_ = 0, treasuryRest_ = 0;
    int frame_ = 0, stuckFrames_ = 0, sidestep_ = 0, lastCarried_ = 0, lastCoins_ = 0;
};

}  // namespace test
