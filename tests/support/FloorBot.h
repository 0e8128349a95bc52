/*
 * Plays through injected touches and reads the game's own objects to decide where to go. PlayUntil
 * repeats Step until a condition holds; Step deals with an open dialog, notes progress in road,
 * lets Decide pick a goal every tenth time, and turns the target into a path corner and then into
 * a finger offset from a fixed point on the screen. The last goal, coin count and carried count
 * are kept between steps, because progress is read from how they change. TapPlayAndWaitForTheFloor
 * comes before PlayUntil, since it waits for the floor and takes the starting coin count.
 */
#pragma once
// A player for the packaged game who only touches the screen: it taps play on the launch page and
// steers the boss with one held finger, picking where to walk from what it sees on the floor.
// Free of the test framework, so the benchmarks can play with it too.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "world/actors/Boss.h"
#include "world/actors/CarryItemHelper.h"
#include "ui/EasyInput.h"
#include "world/actors/Joystick.h"
#include "android/KelboAds.h"
#include "data/records/ProxyManager.h"
#include "data/records/BuildingProxy.h"
#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Screen.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/input/Input.h"
#include "engine/navigation/NavMesh.h"
#include "engine/physics/Collider.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "framework/UIGroup.h"
#include "shell/GameEntry.h"
#include "ui/BaseDialog.h"
#include "game/LaunchPage.h"
#include "screens/UIFactoryImprovement.h"
#include "screens/UIFloatForm.h"
#include "world/AiPorterPlatform.h"
#include "world/Building.h"
#include "world/GoodsStorage.h"
#include "world/GameManager.h"
#include "world/GearSettlementPart.h"
#include "world/Lift.h"
#include "world/MoneyPickups.h"
#include "world/PriceFloor.h"
#include "world/ResourceItem.h"
#include "world/SettlementClerk.h"
#include "world/Treasury.h"
#include "world/Worker.h"

namespace test {

class FloorBot {
public:
    static constexpr float kDt = 1.0f / 45.0f;
    // Taps and the held steering finger share this id, so the held finger has to be lifted before
    // anything is tapped.
    static constexpr int kFinger = 3;
    static constexpr int64_t kStartMillis = 1'750'000'000'000;
    static constexpr uint32_t kSeed = 20261227;

    /// What the player has seen happen on the road.
    struct Road {
        // These are set once seen and never cleared by the bot.
        bool pileCollected = false, truckLeft = false, liftPaid = false;
        // sold counts items and collected counts coins, both added up from step to step; padsPaid
        // is read anew from the saved unlock list each time.
        int padsPaid = 0, sold = 0, collected = 0;
    };
    Road road;

    /// The game's cool-downs read the wall clock, and its chances (who sleeps, what a sale throws) the
    /// shared random generator: the clock moves with the frames and the generator starts from one seed,
    /// so every run plays the same.
    static void MakeRepeatable() {
        eng::WallClock::SetFixed(kStartMillis);
        eng::Random::InitState(kSeed);
    }

    /// The SDK's threads finish what a frame gave them before the next, so their answers (ads loaded,
    /// shown, closed) land on the same frame every run. A benchmark may leave it to the threads.
    bool settleSdkEachFrame = true;

    /// One frame of kDt on the current player, with the wall clock moved on by as much.
    void Frame() {
        // A frame is about 22.22 ms but the clock takes whole milliseconds, so the fraction is
        // carried over: four frames advance it by 22 and the fifth by 23, 111 ms in all. Dropping
        // the fraction would let the wall clock fall behind game time.
        clockMs_ += kDt * 1000.0;
        const auto whole = static_cast<int64_t>(clockMs_);
        clockMs_ -= double(whole);
        // Moved before the player's frame, so cool-downs read in that frame already see the new
        // time. Without a player the clock still advances.
        eng::WallClock::Advance(whole);
        if (eng::Player* p = eng::Player::Current()) p->Frame(kDt);
        if (settleSdkEachFrame) eng::java::KelboAds::WaitIdle();
    }
    // The condition is asked before each frame and once more after the last, so something that
    // comes true on the final frame still counts. With maxFrames 0 it is asked once and no frame
    // runs.
    bool Wait(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Press and release fall in separate frames, so the UI gets to see the finger down; a tap
    // therefore costs two frames.
    void TapAt(eng::Vector2 pixel) {
        eng::Input::Inject().TouchDown(kFinger, pixel);
        Frame();
        eng::Input::Inject().TouchUp(kFinger);
        Frame();
    }
    /// Taps the middle of a live UI object; false when it is not shown.
    bool TapObject(eng::GameObject* go) {
        // A null or inactive object, or one without a RectTransform, gives false without running a
        // frame, so callers that must let time pass run one themselves.
        auto* rect = go && go->activeInHierarchy() ? dynamic_cast<eng::RectTransform*>(go->transform()) : nullptr;
        if (!rect) return false;
        eng::Vector3 c[4];
        rect->GetWorldCorners(c);
        // Corners 0 and 2 lie diagonally opposite, so their average is the centre.
        TapAt({(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2});
        return true;
    }

    // Dereferences without a check, so it may be used only while the manager exists; Step and
    // Report test Instance() before they rely on it.
    static RKGame::GameManager& GM() { return *RKGame::GameManager::Instance(); }
    static RKGame::Boss* TheBoss() {
        RKGame::GameManager* gm = RKGame::GameManager::Instance();
        return gm ? gm->m_boss.get() : nullptr;
    }
    static int Coins() { return RKGame::ProxyManager::ItemProxy()->ItemCount(RKGame::UnlockItemObject::CoinItemId); }
    // Counts 0 both when nothing is unlocked and when the saved data or its list is not there yet.
    static int Unlocked() {
        RKGame::BuildingProxy* saved = RKGame::ProxyManager::BuildingProxy();
        return saved && saved->buildingModel().m_unlockedItemIds ? int(saved->buildingModel().m_unlockedItemIds->size())
                                                                 : 0;
    }
    // The Playing state alone is not enough: the boss, the environment and the float form must
    // exist too before the bot starts to play.
    static bool InPlay() {
        RKGame::GameManager* gm = RKGame::GameManager::Instance();
        return gm && gm->gameState() == RKGame::GameState::Playing && TheBoss() && gm->environment() &&
               gm->floatForm.get();
    }

    // Null while the UI component is missing, the form is not loaded, or its logic is of another
    // type, so callers can poll it from the first frame.
    static RKGame::LaunchPage* Page() {
        gf::UIComponent* ui = RKGame::GameEntry::UI();
        gf::UIForm* form =
            ui ? ui->GetUIForm("Assets/GameMain/Resources/Prefabs/UI/UILaunchPage#10003.prefab") : nullptr;
        return form ? dynamic_cast<RKGame::LaunchPage*>(form->Logic()) : nullptr;
    }
    static eng::GameObject* PlayButton() {
        RKGame::LaunchPage* page = Page();
        eng::Transform* t = page ? page->transform()->Find("FirstLaunch/PlayButton") : nullptr;
        // A hidden button counts as none, so waiting for a non-null result means waiting until it
        // can be tapped.
        return t && t->gameObject()->activeInHierarchy() ? t->gameObject() : nullptr;
    }

    /// On a launched game: taps play on the launch page and waits for the floor; empty, or what went wrong.
    std::string TapPlayAndWaitForTheFloor() {
        // A first launch waits for the agreement and the play button; a returning player goes straight on.
        if (!Wait([] { return PlayButton() != nullptr || (Page() && Page()->LoadingBegun()); }, 900))
            return "the launch page showed neither the play button nor loading";
        // Null here means loading began by itself, and there is nothing to tap.
        if (eng::GameObject* play = PlayButton()) {
            TapObject(play);
            // The tap has run two frames by now, and loading has to have begun within them.
            if (!Page() || !Page()->LoadingBegun()) return "tapping play did not start loading";
        }
        // 2000 frames are about 44 seconds of game time; the wait for the launch page above allows
        // 900, which is 20 seconds.
        if (!Wait(InPlay, 2000)) return "the floor did not come up";
        stuckFrames_ = 0;
        // Taken afresh so that a bot used again after a restart does not count the difference
        // between the two games as coins collected.
        lastCoins_ = Coins();
        return {};
    }

    /// Plays until `done` holds, at most `maxSeconds` of game time.
    bool PlayUntil(const std::function<bool()>& done, float maxSeconds = 20 * 60.0f) {
        // The budget is counted in steps: 1200 seconds give about 54,000. A step that taps, or
        // lifts and presses the finger, runs more than one frame.
        const int frames = static_cast<int>(maxSeconds / kDt);
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                ReleaseFinger();
                return true;
            }
            Step();
        }
        ReleaseFinger();
        // Asked again because lifting the finger may have run one more frame.
        return done();
    }

    /// Lifts the finger off the screen (before a restart, or to look at the floor standing still).
    void ReleaseFinger() {
        if (!fingerDown_) return;
        // Cleared even when no player is left to receive the touch, so the next game starts with a
        // fresh press.
        fingerDown_ = false;
        if (eng::Player::Current()) {
            eng::Input::Inject().TouchUp(kFinger);
            Frame();
        }
    }

    /// What the bot sees, for a failure message.
    std::string Report() const {
        std::string out = "pile ";
        out.append(road.pileCollected ? "yes" : "no").append(", pads ").append(std::to_string(road.padsPaid));
        out.append(", sold ")
            .append(std::to_string(road.sold))
            .append(", truck ")
            .append(road.truckLeft ? "yes" : "no");
        out.append(", collected ")
            .append(std::to_string(road.collected))
            .append(", coins ")
            .append(std::to_string(Coins()));
        // The goal is printed as its number in the Goal enum: 0 is None, 1 Pile, 5 Counter, 9
        // GearPart.
        out.append(", goal ").append(std::to_string(int(goal_))).append(fingerDown_ ? " (finger down)" : "");
        if (RKGame::Boss* boss = TheBoss()) {
            const eng::Vector3 p = boss->transform()->position();
            out.append(", boss at ").append(std::to_string(p.x)).append(",").append(std::to_string(p.z));
            out.append(" target ").append(std::to_string(target_.x)).append(",").append(std::to_string(target_.z));
            // -1 stands for a boss without a carry helper, as opposed to 0 for empty hands.
            out.append(" carrying ")
                .append(std::to_string(boss->carryItemHelper ? boss->carryItemHelper->Count() : -1));
        }
        if (RKGame::GameManager* gm = RKGame::GameManager::Instance()) {
            out.append(", level ")
                .append(std::to_string(gm->currentLevelNumber()))
                .append(", state ")
                .append(std::to_string(int(gm->gameState())));
            for (const auto& s : gm->GoodsStorages())
                if (auto* st = s.get())
                    out.append("\nstorage ")
                        .append(std::to_string(st->buildingId))
                        .append(": ")
                        .append(std::to_string(st->ItemCount()));
            for (const auto& b : gm->buildings())
                if (auto* w = dynamic_cast<RKGame::Worker*>(b.get()))
                    out.append("\nworker ")
                        .append(std::to_string(w->buildingId))
                        .append(" state ")
                        .append(std::to_string(int(w->CurWorkerState())));
            // Lists active pads of the wider UnlockItemObject type, so it can show pads that
            // Decide passes over, such as ad pads.
            for (const auto& u : gm->allElements())
                if (auto* pad = dynamic_cast<RKGame::UnlockItemObject*>(u.get());
                    pad && pad->gameObject()->activeInHierarchy())
                    out.append("\npad ")
                        .append(pad->gameObject()->name())
                        .append(" ")
                        .append(std::to_string(pad->paid))
                        .append("/")
                        .append(std::to_string(pad->price));
            if (auto* lift = gm->goUpLift.get())
                out.append("\nlift ")
                    .append(std::to_string(lift->paid))
                    .append("/")
                    .append(std::to_string(lift->price))
                    .append(lift->isLocking ? " locked" : "");
        }
        // Raycasts at the same point where Step presses the finger, which shows whatever lies over
        // the joystick there.
        if (eng::EventSystem* es = eng::EventSystem::current()) {
            eng::PointerEventData data;
            data.position = {eng::Screen::width() * 0.5f, eng::Screen::height() * 0.4f};
            std::vector<eng::RaycastResult> hits;
            es->RaycastAll(data, hits);
            for (const auto& h : hits)
                if (h.gameObject) out.append("\nunder the finger: ").append(h.gameObject->name());
        }
        // HasInstance is asked first, so a report made outside play does not look up a joystick
        // that is not there.
        if (RKGame::Joystick::HasInstance()) {
            RKGame::Joystick* j = RKGame::Joystick::Instance();
            out.append("\njoystick pressed ").append(std::to_string(j->IsPressed()));
            if (RKGame::EasyInput::HasInstance())
                out.append(" registered ").append(std::to_string(RKGame::EasyInput::Instance()->IsRegistered(j)));
        }
        if (gf::UIComponent* ui = RKGame::GameEntry::UI())
            for (const gf::UIForm* form : ui->GetAllLoadedUIForms())
                if (form->gameObject()->activeInHierarchy()) out.append("\nopen: ").append(form->UIFormAssetName());
        return out;
    }

    /// Every treasury on the floor: beside the counters and at the making parts' money points.
    static std::vector<RKGame::Treasury*> Treasuries() {
        std::vector<RKGame::Treasury*> out;
        RKGame::GameManager& gm = GM();
        // A clerk's treasury is listed even when it is inactive; Decide filters those out before
        // choosing one.
        for (const auto& c : gm.SettlementClerks())
            if (RKGame::SettlementClerk* clerk = c.get(); clerk && clerk->treasury)
                out.push_back(clerk->treasury.get());
        for (const auto& p : GM().GearSettlementParts())
            if (RKGame::GearSettlementPart* part = p.get(); part && part->gameObject()->activeInHierarchy())
                for (RKGame::Treasury* t : part->GetComponentsInChildren<RKGame::Treasury>()) out.push_back(t);
        return out;
    }
    /// The money points of the live gear, car and plane making parts.
    static std::vector<RKGame::TreasuryTrigger*> GearTriggers() {
        std::vector<RKGame::TreasuryTrigger*> out;
        // Inactive parts are skipped, so a result of none means there is nowhere to bring gears at
        // the moment.
        for (const auto& p : GM().GearSettlementParts())
            if (RKGame::GearSettlementPart* part = p.get(); part && part->gameObject()->activeInHierarchy())
                for (RKGame::TreasuryTrigger* t : part->GetComponentsInChildren<RKGame::TreasuryTrigger>())
                    out.push_back(t);
        return out;
    }
    /// The cheapest next factory upgrade on the player's level; empty when none is for sale.
    static std::optional<int> CheapestUpgrade() {
        using namespace RKGame;
        FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
        UserProxy* user = ProxyManager::UserProxy();
        if (!factory || !user) return std::nullopt;
        std::optional<int> best;
        for (FactoryUpgradeType type : {FactoryUpgradeType::WorkerSpeed, FactoryUpgradeType::FlowLineSpeed,
                                        FactoryUpgradeType::GoodsStorageCapacity}) {
            // Maxed upgrades and those without a next price are left out. With prices of 300, none
            // and 200 the result is 200.
            if (factory->IsUpgradeMax(user->Level(), type)) continue;
            const auto price = UIFactoryImprovement::NextStepPrice(
                user->Level(), type, factory->GetCurrentUpgradeLevel(user->Level(), type));
            if (price && (!best || *price < *best)) best = price;
        }
        return best;
    }

    /// Upgrades bought in the factory office, once per floor.
    int upgradesBought = 0;

private:
    // Report prints these as numbers, so their order decides how a failure message reads.
    enum class Goal { None, Pile, Pad, Lift, Storage, Counter, Treasury, Worker, Office, GearPart };

    /// The centre of the first trigger on the object, or its position.
    static eng::Vector3 TriggerCentre(eng::Component* c) {
        // The trigger can lie away from the object's origin, and standing on the origin might then
        // set nothing off. Disabled triggers and solid colliders are ignored.
        for (eng::Collider* col : c->gameObject()->GetComponents<eng::Collider>())
            if (col->isTrigger() && col->enabled()) return col->bounds().center;
        return c->transform()->position();
    }
    // Searches depth first, the object itself included, and also finds inactive ones; TapObject
    // then refuses to tap those.
    static eng::Transform* FindDeep(eng::Transform* t, const std::string& name) {
        if (!t) return nullptr;
        if (t->gameObject()->name() == name) return t;
        for (int i = 0; i < t->childCount(); ++i)
            if (eng::Transform* found = FindDeep(t->GetChild(i), name)) return found;
        return nullptr;
    }
    // An empty reference counts as Stack, so the callers need no null check of their own.
    static RKGame::ItemCollectType KindOf(RKGame::ResourceItem* item) {
        return item ? item->itemCollectType() : RKGame::ItemCollectType::Stack;
    }

    // Takes the first goal that applies, in a fixed order: start pile, lift, pad, office,
    // delivery, sleeping worker, treasury, storage. If none applies the goal stays None and Step
    // stands still. lastGoal_ still holds the goal of the step before, which the delivery and
    // treasury rules depend on.
    void Decide() {
        using namespace RKGame;
        GameManager& gm = GM();
        Boss* boss = TheBoss();
        const int coins = Coins();
        // Counted separately because gears go to a making part and everything else to a counter.
        int carriedStack = 0, carriedGears = 0;
        if (boss && boss->carryItemHelper)
            for (ResourceItem* item : boss->carryItemHelper->resourceItems())
                (KindOf(item) == ItemCollectType::Gear ? carriedGears : carriedStack) += 1;
        goal_ = Goal::None;
        auto choose = [&](Goal g, eng::Component* at) {
            goal_ = g;
            target_ = TriggerCentre(at);
        };

        InitCoinPlace* pile = nullptr;
        UnlockItemObject* cheapest = nullptr;
        int cheapestLeft = std::numeric_limits<int>::max();
        // Compares what is left to pay, not the full price: a pad of 100 with 80 paid leaves 20
        // and beats an untouched pad of 50. Pads already paid or without a price are skipped, and
        // of two equal ones the first is kept.
        auto consider = [&](UnlockItemObject* pad) {
            if (pad && !pad->isEnough && pad->price > 0 && pad->price - pad->paid < cheapestLeft) {
                cheapest = pad;
                cheapestLeft = pad->price - pad->paid;
            }
        };
        for (const auto& ref : gm.allElements()) {
            TUnit* u = ref.get();
            if (!u || !u->gameObject()->activeInHierarchy()) continue;
            if (auto* p = dynamic_cast<InitCoinPlace*>(u); p && !p->coins.empty()) pile = p;
            // AdPriceFloor is a PriceFloor as well, so a second cast is needed to rule it out.
            if (auto* pad = dynamic_cast<PriceFloor*>(u); pad && !dynamic_cast<AdPriceFloor*>(pad)) consider(pad);
        }
        // A porter is hired, or given a cart or shoes, on the coin pad beside its platform.
        for (const auto& p : gm.AiPorterPlatforms())
            if (AiPorterPlatform* platform = p.get();
                platform && platform->gameObject()->activeInHierarchy() && platform->IsPriceOffered())
                if (AiPorterPlatformPriceFloor* pad = platform->aiPorterPlatformPriceFloor.get();
                    pad && pad->gameObject()->activeInHierarchy())
                    consider(pad);
        if (pile) {
            // Remembered so that pileCollected is set only when a pile was seen and then
            // disappeared, not on a floor that never had one.
            hadPile_ = true;
            return choose(Goal::Pile, pile);
        }
        if (hadPile_) road.pileCollected = true;

        Lift* lift = gm.goUpLift.get();
        const bool liftOpen =
            lift && !lift->isLocking && !lift->isEnough && lift->liftCollider && lift->liftCollider->enabled();
        // Only the unpaid rest matters: a lift of 500 with 200 paid is chosen from 300 coins on.
        // When coins fall short, the cheaper goals below still get their turn.
        if (liftOpen && coins >= lift->price - lift->paid) return choose(Goal::Lift, lift);
        if (cheapest && coins >= cheapestLeft) return choose(Goal::Pad, cheapest);
        // officeLevel_ is set once the dialog has been used, which keeps the bot from walking back
        // to the office on the same level.
        if (RKGame::FactoryImprovement* office = gm.FactoryImprovement();
            office && office->gameObject()->activeInHierarchy() && officeLevel_ != gm.currentLevelNumber())
            if (const auto price = CheapestUpgrade(); price && coins >= *price) return choose(Goal::Office, office);

        // With several active counters the last one in the list is used.
        SettlementClerk* counter = nullptr;
        for (const auto& c : gm.SettlementClerks())
            if (SettlementClerk* clerk = c.get(); clerk && clerk->gameObject()->activeInHierarchy()) counter = clerk;
        const std::vector<TreasuryTrigger*> gearPoints = GearTriggers();
        // A part that still needs gears is preferred; otherwise the first one serves, so that
        // gears in hand still have somewhere to go.
        TreasuryTrigger* gearPoint = nullptr;
        for (TreasuryTrigger* t : gearPoints)
            if (t->gearSettlementPart && t->gearSettlementPart->RemainingNeed() > 0) gearPoint = t;
        if (!gearPoint && !gearPoints.empty()) gearPoint = gearPoints.front();
        GoodsStorage* fullest = nullptr;
        for (const auto& s : gm.GoodsStorages()) {
            GoodsStorage* st = s.get();
            // Empty storages are skipped here, before the last item is read below. On a tie the
            // earlier storage is kept.
            if (!st || st->ItemCount() == 0 || (fullest && st->ItemCount() <= fullest->ItemCount())) continue;
            const bool gears = KindOf(st->resourceItems.back().get()) == ItemCollectType::Gear;
            // A storage counts only if its kind of goods can be delivered now; otherwise the bot
            // would fill its hands with items nobody takes.
            if (gears ? gearPoint != nullptr : counter != nullptr) fullest = st;
        }
        const bool stackFull = boss && boss->carryItemHelper && boss->carryItemHelper->IsFull();
        // Keeps a delivery going until the hands are empty. Say 8 items fill the stack: after the
        // first is handed over it is no longer full, and without this the bot would turn back to
        // the storage with 7.
        const bool delivering = lastGoal_ == Goal::Counter || lastGoal_ == Goal::GearPart;
        if (counter && carriedStack > 0 && (stackFull || !fullest || delivering)) return choose(Goal::Counter, counter);
        if (gearPoint && carriedGears > 0 && (stackFull || !fullest || delivering))
            return choose(Goal::GearPart, gearPoint);
        // The target is the worker's own position rather than a trigger centre, so choose is not
        // used. The first sleeper found wins.
        for (const auto& b : gm.buildings())
            if (auto* worker = dynamic_cast<Worker*>(b.get()); worker && worker->gameObject()->activeInHierarchy() &&
                                                               worker->CurWorkerState() == WorkerState::Sleeping) {
                goal_ = Goal::Worker;
                target_ = worker->transform()->position();
                return;
            }
        // The pile is collected on walking in: leave and come back for what came in since.
        Treasury* richest = nullptr;
        for (Treasury* t : Treasuries())
            if (t->gameObject()->activeInHierarchy() && (!richest || t->SavedAmount() > richest->SavedAmount()))
                richest = t;
        const int banked = richest ? richest->SavedAmount() : 0;
        // With nothing to buy this is 0, so any banked amount is worth fetching. Otherwise the
        // treasury is chosen when it completes the price or no storage has goods to fetch: with
        // 120 coins and 200 wanted, 90 banked is enough and 50 is not.
        const int wanted = liftOpen ? lift->price - lift->paid : cheapest ? cheapestLeft : 0;
        // Counted in decisions, not frames. target_ is still the last goal's here, so this adds
        // one each time the boss is found at the treasury; on the fifth the treasury is passed
        // over for 15 decisions that get this far, about 150 frames.
        if (lastGoal_ == Goal::Treasury && boss && Near(boss, target_) && ++treasuryDwell_ > 4) treasuryRest_ = 15;
        if (treasuryRest_ > 0) {
            --treasuryRest_;
            treasuryDwell_ = 0;
        } else if (richest && banked > 0 && (coins + banked >= wanted || !fullest)) {
            return choose(Goal::Treasury, richest);
        }
        // A full stack that nobody takes leaves the goal at None, since no storage could add to
        // it.
        if (fullest && !stackFull) return choose(Goal::Storage, fullest);
        if (counter && carriedStack > 0) return choose(Goal::Counter, counter);
        if (gearPoint && carriedGears > 0) return choose(Goal::GearPart, gearPoint);
    }

    /// Where to head for now: the next turn of the walkable way to the target, or the target itself.
    eng::Vector3 NextCorner(eng::Vector3 at) {
        // The path is calculated on the first call, on every tenth after that, and at once when
        // the target has moved by more than 0.01; in between the stored corners are reused.
        if (pathAge_++ % 10 == 0 || std::hypot(pathTo_.x - target_.x, pathTo_.z - target_.z) > 0.01f) {
            pathAge_ = 1;
            pathTo_ = target_;
            // Without corners the loop below finds nothing and the bot heads straight for the
            // target.
            if (!eng::NavMesh::CalculatePath(at, target_, path_)) path_.ClearCorners();
        }
        // Corner 0 is where the path began, so it is skipped, as are corners within 0.35 that
        // count as reached. The last corner gives way to the target itself, because the path may
        // end beside it.
        for (size_t i = 1; i < path_.corners.size(); ++i) {
            const eng::Vector3 c = path_.corners[i];
            if (std::hypot(c.x - at.x, c.z - at.z) > 0.35f) return i + 1 == path_.corners.size() ? target_ : c;
        }
        return target_;
    }

    /// The factory office opens its dialog on walking in: pass it by unless going there.
    eng::Vector3 AroundTheOffice(eng::Vector3 at, eng::Vector3 aim) const {
        RKGame::FactoryImprovement* office = GM().FactoryImprovement();
        // Leaves the aim as it is when the office is the goal or is not there.
        if (goal_ == Goal::Office || !office || !office->gameObject()->activeInHierarchy()) return aim;
        eng::Collider* trigger = nullptr;
        for (eng::Collider* col : office->gameObject()->GetComponents<eng::Collider>())
            if (col->isTrigger() && col->enabled()) trigger = col;
        if (!trigger) return aim;
        const eng::Vector3 lo = trigger->bounds().min(), hi = trigger->bounds().max();
        // Tests on the ground plane whether the segment from a to b meets the trigger's box
        // widened by m. Each axis narrows the stretch t0 to t1 that lies inside: going from x 0 to
        // 10 past a box from 4 to 6 with m 1 leaves 0.3 to 0.7. If the stretch becomes empty, the
        // segment misses.
        auto crosses = [&](eng::Vector3 a, eng::Vector3 b, float m) {
            float t0 = 0, t1 = 1;
            const float from[2] = {a.x, a.z}, step[2] = {b.x - a.x, b.z - a.z};
            const float min[2] = {lo.x - m, lo.z - m}, max[2] = {hi.x + m, hi.z + m};
            for (int k = 0; k < 2; ++k) {
                // No movement along this axis, so dividing by the step is avoided and only the
                // position counts. With a equal to b the whole test becomes "is this point
                // inside", as used for target_ below.
                if (std::fabs(step[k]) < 1e-6f) {
                    if (from[k] < min[k] || from[k] > max[k]) return false;
                    continue;
                }
                float ta = (min[k] - from[k]) / step[k], tb = (max[k] - from[k]) / step[k];
                if (ta > tb) std::swap(ta, tb);
                t0 = std::max(t0, ta);
                t1 = std::min(t1, tb);
                if (t0 > t1) return false;
            }
            return true;
        };
        // The corners lie 0.3 outside the widened box, so a walk along its side does not itself
        // count as crossing. With the trigger's edge at 4, the box starts at 3 and the corner is
        // at 2.7.
        constexpr float kKeepOut = 1.0f, kCorner = 1.3f;
        if (!crosses(at, aim, kKeepOut) || crosses(target_, target_, kKeepOut))
            return aim;  // no way round a goal beside it
        // Head for a corner from which the way is clear, the shortest walk first; failing that, for the
        // reachable corner nearest the aim, and go on from there.
        eng::Vector3 best = aim;
        float bestClear = std::numeric_limits<float>::max(), bestNear = std::numeric_limits<float>::max();
        bool clear = false;
        for (float x : {lo.x - kCorner, hi.x + kCorner})
            for (float z : {lo.z - kCorner, hi.z + kCorner}) {
                const eng::Vector3 c{x, at.y, z};
                const float toCorner = std::hypot(c.x - at.x, c.z - at.z),
                            onward = std::hypot(aim.x - c.x, aim.z - c.z);
                // Skips a corner the boss already stands at, which would give no direction, and
                // those that cannot be reached in a straight line.
                if (toCorner < 0.35f || crosses(at, c, kKeepOut)) continue;
                if (!crosses(c, aim, kKeepOut)) {
                    if (toCorner + onward < bestClear) {
                        bestClear = toCorner + onward;
                        best = c;
                        clear = true;
                    }
                } else if (!clear && onward < bestNear) {
                    // Used only while no corner has a clear way on. The choice is made again every
                    // step, so from this corner the next one comes into view.
                    bestNear = onward;
                    best = c;
                }
            }
        // Still the plain aim when no corner could be used, for example when the boss is already
        // inside the widened box.
        return best;
    }

    // A little wider than the 0.4 at which Step stops walking, so a boss standing at its target
    // counts as near.
    static bool Near(RKGame::Boss* boss, eng::Vector3 at) {
        const eng::Vector3 p = boss->transform()->position();
        return std::hypot(p.x - at.x, p.z - at.z) < 0.6f;
    }

    /// A dialog over the floor: the factory office's is used once per floor, any other is closed.
    bool HandleDialog() {
        using namespace RKGame;
        // If several dialogs are open, the last one in the list is handled.
        BaseDialog* dialog = nullptr;
        gf::UIComponent* ui = GameEntry::UI();
        for (gf::UIForm* form : ui ? ui->GetAllLoadedUIForms() : std::vector<gf::UIForm*>{})
            if (auto* d = dynamic_cast<BaseDialog*>(form->Logic()); d && form->gameObject()->activeInHierarchy())
                dialog = d;
        if (!dialog) {
            // Starts the count afresh, so the next dialog gets its full time to grow in.
            dialogFrames_ = 0;
            return false;
        }
        // Lifted before any tap, because taps use the same finger id as the steering.
        ReleaseFinger();
        // Let it grow in before touching it, and leave it alone while it shrinks away.
        if (++dialogFrames_ < 30 || dialog->IsClosing()) {
            Frame();
            return true;
        }
        if (auto* office = dynamic_cast<UIFactoryImprovement*>(dialog);
            office && officeLevel_ != GM().currentLevelNumber()) {
            // Marked before buying, so the office is used up for this level even when no upgrade
            // can be afforded.
            officeLevel_ = GM().currentLevelNumber();
            for (const auto& row : office->UIRecruitmentUpgradeItems) {
                UIFactoryImprovementItem* item = row.get();
                eng::Button* buy = item && item->btnBuy ? item->btnBuy.get() : nullptr;
                // The tap comes last in the condition, so it happens only for a priced and
                // affordable row. The first such row is taken, which need not be the cheapest.
                if (buy && item->priceNum() && *item->priceNum() <= Coins() && TapObject(buy->gameObject())) {
                    ++upgradesBought;
                    break;
                }
            }
            // dialogFrames_ is left as it is, so the next step can go straight on to closing the
            // dialog.
            return true;
        }
        eng::Transform* close = FindDeep(dialog->transform(), "CloseButton");
        // With no button to tap a frame still has to run, or the game would stand still while the
        // bot waits.
        if (!close || !TapObject(close->gameObject())) Frame();
        // If the dialog stays open, the next try waits through the count again.
        dialogFrames_ = 0;
        return true;
    }

    // Compares the present with the step before. It runs before Step updates lastGoal_, so a
    // change is credited to the goal that was being followed when it happened.
    void Observe() {
        using namespace RKGame;
        GameManager& gm = GM();
        for (const auto& c : gm.SettlementClerks())
            if (SettlementClerk* clerk = c.get(); clerk && !clerk->IsCarArrived) road.truckLeft = true;
        Boss* boss = TheBoss();
        const int carried = boss && boss->carryItemHelper ? boss->carryItemHelper->Count() : 0;
        // A drop in the carried count while delivering is taken as handed over: from 8 to 6 adds
        // 2.
        if ((lastGoal_ == Goal::Counter || lastGoal_ == Goal::GearPart) && carried < lastCarried_)
            road.sold += lastCarried_ - carried;
        const int coins = Coins();
        // Only gains while at or heading for the treasury are counted: from 120 to 150 adds 30,
        // and spending never lowers the sum.
        if (lastGoal_ == Goal::Treasury && coins > lastCoins_) road.collected += coins - lastCoins_;
        road.padsPaid = Unlocked();
        if (Lift* lift = gm.goUpLift.get(); lift && lift->isEnough) road.liftPaid = true;
        // Stored last, since the comparisons above need the old values.
        lastCarried_ = carried;
        lastCoins_ = coins;
    }

    void Step() {
        using namespace RKGame;
        GameManager* gm = GameManager::Instance();
        Boss* boss = TheBoss();
        // Outside play the finger is lifted but frames keep running, so loading or a change of
        // level can go on.
        if (!gm || !boss || gm->gameState() != GameState::Playing) {
            ReleaseFinger();
            Frame();
            return;
        }
        // A step spent on a dialog ends here, so progress made meanwhile is noticed by the next
        // Observe.
        if (HandleDialog()) return;
        Observe();
        // Deciding every tenth step, about 0.22 seconds apart, keeps the boss on one course
        // instead of wavering between goals that are nearly equal.
        if (frame_++ % 10 == 0) Decide();
        // Set after Decide, which needs the previous value, and before the early returns below, so
        // that standing at a goal also counts as following it.
        lastGoal_ = goal_;
        if (goal_ == Goal::None) {
            ReleaseFinger();
            Frame();
            return;
        }
        const eng::Vector3 at = boss->transform()->position();
        // Measured on the ground plane; height is ignored.
        const float len = std::hypot(target_.x - at.x, target_.z - at.z);
        // Close enough: stand on it while it works (paying, selling, picking up).
        if (len < 0.4f) {
            ReleaseFinger();
            Frame();
            return;
        }
        const eng::Vector3 aim = AroundTheOffice(at, NextCorner(at));
        // World x becomes screen x and world z becomes screen y.
        eng::Vector2 d{aim.x - at.x, aim.z - at.z};
        // Walked into something: side-step for a moment.
        if (std::hypot(at.x - lastAt_.x, at.z - lastAt_.z) < 0.01f && fingerDown_)
            ++stuckFrames_;
        else
            stuckFrames_ = std::max(0, stuckFrames_ - 1);
        lastAt_ = at;
        // The count rises on each steered step that moves less than 0.01 and falls by one
        // otherwise, so brief stops fade away. More than 20 leads to 25 steps sideways, a little
        // over half a second.
        if (stuckFrames_ > 20) {
            sidestep_ = 25;
            stuckFrames_ = 0;
        }
        if (sidestep_ > 0) {
            --sidestep_;
            // A quarter turn that keeps the length: (1, 0) becomes (0, 1).
            d = {-d.y, d.x};
        }
        // An ad or a dialog took the joystick from the held finger: lift it and press again.
        if (fingerDown_ && Joystick::HasInstance() && !Joystick::Instance()->IsPressed() && ++unheldFrames_ > 5) {
            // The count is reset only here, so the six steps without a pressed joystick need not
            // follow one another.
            unheldFrames_ = 0;
            ReleaseFinger();
        }
        const eng::Vector2 mid{eng::Screen::width() * 0.5f, eng::Screen::height() * 0.4f};
        // The press gets a frame of its own at the centre point, so the drag that follows starts
        // from there.
        if (!fingerDown_) {
            eng::Input::Inject().TouchDown(kFinger, mid);
            fingerDown_ = true;
            Frame();
        }
        // Never zero: the target is at least 0.4 away by now and any corner at least 0.35, and the
        // side-step keeps the length.
        const float n = std::hypot(d.x, d.y);
        // The finger is always 120 pixels from the centre, so only the direction matters: (3, 4)
        // with length 5 gives an offset of (72, 96).
        eng::Input::Inject().TouchMove(kFinger, {mid.x + d.x / n * 120, mid.y + d.y / n * 120});
        Frame();
    }

    Goal goal_ = Goal::None, lastGoal_ = Goal::None;
    // Between frames this holds only the fraction of a millisecond not yet given to the wall
    // clock.
    double clockMs_ = 0;
    eng::Vector3 target_{}, lastAt_{};
    bool fingerDown_ = false, hadPile_ = false;
    // Both count decisions, which come every tenth step, not frames.
    int treasuryDwell_ = 0, treasuryRest_ = 0;
    int frame_ = 0, stuckFrames_ = 0, sidestep_ = 0, lastCarried_ = 0, lastCoins_ = 0;
    // officeLevel_ is the level whose office dialog was last used, 0 until the first.
    int officeLevel_ = 0, dialogFrames_ = 0, unheldFrames_ = 0, pathAge_ = 0;
    eng::NavMeshPath path_;
    // The target that path_ was calculated for; NextCorner compares it with target_ to notice a
    // change.
    eng::Vector3 pathTo_{};
};

}  // namespace test
