/*
 * Turns gears handed over by carriers into vehicles and pays out for each finished one. PorterStay
 * takes a gear when CanTakeGear allows it, FlyGear sends it jumping, and LandGear counts it, makes
 * the current ghost more opaque and swaps the ghost for the finished part once its need is met.
 * The last part leads into CheckFinishACar, where the car and plane subclasses start their
 * departure, pay the sale and arrange the later ResetCarState. finishCount and finishPercent are
 * the shared progress, and IsCarArrived stays false from the last part until that reset.
 */
#include "world/GearSettlementPart.h"

#include <algorithm>
#include <numeric>

#include "world/actors/Boss.h"
#include "world/actors/Porter.h"
#include "data/SoundExtension.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "world/CameraSetting.h"
#include "world/EffectBase.h"
#include "world/ResourceItem.h"
#include "world/Treasury.h"
#include "world/UnitCreator.h"

namespace RKGame {

namespace {

void PlaySound(int id) {
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, id);
}

void SetShown(eng::GameObject* go, bool shown) {
    if (go) go->SetActive(shown);
}

void ShowBubble(LookAtCamera* bubble, bool shown) {
    if (bubble) bubble->gameObject()->SetActive(shown);
}

}  // namespace

// ---- GearSettlementPart ----

void GearSettlementPart::Reflect(eng::Reflector<GearSettlementPart>& r) {
    // Setup values only; the progress counters and the two ready flags are not registered, since
    // ResetCarState sets them for each vehicle.
    r.Field("needs", &GearSettlementPart::needs)
        .Field("price", &GearSettlementPart::price)
        .Field("carPoint", &GearSettlementPart::carPoint)
        .Field("fadeCar", &GearSettlementPart::fadeCar)
        .Field("parent", &GearSettlementPart::parent)
        .Field("fadeCarParts", &GearSettlementPart::fadeCarParts)
        .Field("normalCarParts", &GearSettlementPart::normalCarParts)
        .Field("aiPorterFindPos", &GearSettlementPart::aiPorterFindPos)
        .Field("gearBubble", &GearSettlementPart::gearBubble);
}

// A length mismatch is logged but does not stop the spawn: the ghost list decides how many parts
// there are, a missing need counts as one gear and a missing finished part is skipped. Three
// ghosts with needs {5, 5} take 5 + 5 + 1 = 11 gears.
void GearSettlementPart::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    if (needs.size() != fadeCarParts.size() || normalCarParts.size() != fadeCarParts.size())
        GameLog(TAG).Error("{0} ghost parts, {1} needs, {2} finished parts", fadeCarParts.size(), needs.size(),
                           normalCarParts.size());
    ResetCarState();
    ShowBubble(gearBubble.get(), true);
}

void GearSettlementPart::OnDeSpawn(PrefabPoolManager& ppm) {
    RecycleFlyingGears();
    Building::OnDeSpawn(ppm);
}

void GearSettlementPart::OnDestroy() {
    RecycleFlyingGears();
    Building::OnDestroy();
}

// Loops over a moved-out list, so a change to flying_ during DoRecycle cannot disturb it. Each
// jump is killed before its gear is recycled; otherwise its completion could still call LandGear
// and count the gear.
void GearSettlementPart::RecycleFlyingGears() {
    auto flying = std::move(flying_);
    flying_.clear();
    for (auto& ref : flying)
        if (ResourceItem* gear = ref.get()) {
            tween::KillAll(gear->transform());
            gear->DoRecycle();
        }
}

int GearSettlementPart::NeedOf(int part) const {
    if (part < 0 || static_cast<size_t>(part) >= needs.size()) return 1;  // a part without a need takes one gear
    // A zero or negative need is raised to 1, which also keeps the division in LandGear away from
    // zero.
    return std::max(1, needs[static_cast<size_t>(part)]);
}

// With five needs of 5, one part finished and two gears on the second, 4 * 5 - 2 = 18 gears are
// left.
int GearSettlementPart::RemainingNeed() const {
    int left = 0;
    for (int part = finishCount; part < PartCount(); ++part) left += NeedOf(part);
    return std::max(0, left - finishPercent);
}

// Expired references are dropped first because GearsInFlight counts plain list entries. With two
// gears missing and one flying, one more is accepted; with two flying, none is.
bool GearSettlementPart::CanTakeGear() {
    std::erase_if(flying_, [](const SpawnRef<ResourceItem>& g) { return !g; });
    // Gears already on their way count: a vehicle never gets more than it still needs.
    return isCanSpaceFillingItem && IsCarArrived && GearsInFlight() < RemainingNeed();
}

// The check comes before ReduceStackItem, so a gear leaves the carrier's stack only when the
// vehicle has room for it.
void GearSettlementPart::PorterStay(Porter& porter) {
    if (!CanTakeGear()) return;
    ResourceItem* gear = porter.ReduceStackItem(ItemCollectType::Gear);
    if (!gear) return;
    StartCoroutine(IESpaceFillingItem(gear));
}

// Closes the intake for FillHoldSeconds after a gear, which spaces the gears out although
// PorterStay is called each physics step, possibly for several carriers.
eng::Routine GearSettlementPart::IESpaceFillingItem(SpawnRef<ResourceItem> gear) {
    if (ResourceItem* g = gear.get()) FlyGear(*g);
    isCanSpaceFillingItem = false;
    co_await eng::WaitSeconds(FillHoldSeconds);
    isCanSpaceFillingItem = true;
}

// The landing point is fixed at take-off. The jump is bound to the gear's transform so that
// RecycleFlyingGears can stop it. The completion callback holds spawn references instead of
// pointers, because part or gear may be gone by then; a gear that outlives its part is simply
// recycled.
void GearSettlementPart::FlyGear(ResourceItem& gear) {
    eng::Transform* t = gear.transform();
    tween::KillAll(t);
    const eng::Vector3 to = carPoint ? carPoint->position() : transform()->position();
    flying_.emplace_back(&gear);
    SpawnRef<GearSettlementPart> self(this);
    SpawnRef<ResourceItem> gearRef(&gear);
    tween::Jump(t, to, JumpPower, 1, JumpSeconds).SetEase(tween::Ease::Linear).SetTarget(t).OnComplete([self, gearRef] {
        ResourceItem* g = gearRef.get();
        if (!g) return;
        if (GearSettlementPart* part = self.get())
            part->LandGear(*g);
        else
            g->DoRecycle();
    });
}

void GearSettlementPart::LandGear(ResourceItem& gear) {
    // The gear leaves the in-flight list in the same call that counts it as landed, so the room
    // for new gears stays the same: 10 missing with 3 flying becomes 9 missing with 2 flying, 7
    // either way.
    std::erase_if(flying_, [&gear](const SpawnRef<ResourceItem>& g) { return !g || g.get() == &gear; });
    gear.DoRecycle();
    ++finishPercent;
    // With all parts finished there is no ghost left to index; the next reset clears the extra
    // count.
    if (finishCount >= PartCount()) return;

    eng::MeshRenderer* ghost = fadeCarParts[static_cast<size_t>(finishCount)].get();
    // With a need of 5, the third gear gives an alpha of 3 / 5 = 0.6.
    SetAlpha(ghost, static_cast<float>(finishPercent) / static_cast<float>(NeedOf(finishCount)));
    if (finishPercent >= NeedOf(finishCount)) {
        if (static_cast<size_t>(finishCount) < normalCarParts.size())
            if (eng::GameObject* done = normalCarParts[static_cast<size_t>(finishCount)].get()) {
                done->SetActive(true);
                eng::Transform* dt = done->transform();
                // A short pop, 0.15 seconds up to 1.25 and 0.15 back. Killing the old tween and
                // restoring scale 1 first keeps the pop from starting at a leftover size.
                tween::KillAll(dt);
                dt->set_localScale({1, 1, 1});
                tween::Scale(dt, 1.25f, 0.15f).SetLoops(2, tween::LoopType::Yoyo).SetTarget(dt);
            }
        // The counters move on before CheckFinishACar, which decides by comparing finishCount with
        // PartCount.
        ++finishCount;
        finishPercent = 0;
        CheckFinishACar();
        if (ghost) ghost->gameObject()->SetActive(false);
        // Keeps the indexing below in range once the last part is done.
        if (finishCount >= PartCount()) return;
        // The next ghost still has the alpha of 0 from the reset, so it becomes visible only with
        // its first gear.
        if (eng::MeshRenderer* next = fadeCarParts[static_cast<size_t>(finishCount)].get())
            next->gameObject()->SetActive(true);
    }
    // Stretches the part now being filled, which is already the next one if this gear completed a
    // part.
    if (eng::MeshRenderer* current = fadeCarParts[static_cast<size_t>(finishCount)].get()) {
        eng::Transform* ct = current->transform();
        ct->set_localScale({1, 1, 1});
        tween::KillAll(ct);
        tween::Scale(ct, eng::Vector3{1, 1.25f, 1}, 0.1f).SetLoops(2, tween::LoopType::Yoyo).SetTarget(ct);
    }
    PlaySound(LandSound);
    ShowBubble(gearBubble.get(), false);
}

// The colour is read back first so that only its alpha changes and each material keeps its own
// tint.
void GearSettlementPart::SetAlpha(eng::MeshRenderer* ghost, float alpha) {
    if (!ghost) return;
    for (const auto& material : ghost->materials()) {
        if (!material) continue;
        eng::Color c = material->GetColor("_Color");
        c.a = alpha;
        material->SetColor("_Color", c);
    }
}

// Closes the intake and hides the preview. The overrides call this first and start their departure
// only when it returns true.
bool GearSettlementPart::CheckFinishACar() {
    if (finishCount < PartCount()) return false;
    IsCarArrived = false;
    SetShown(fadeCar.get(), false);
    return true;
}

// Activates just the first ghost; LandGear brings in the others one by one as their turn comes.
// Runs at spawn and again after each sold vehicle.
void GearSettlementPart::ResetCarState() {
    for (auto& ref : fadeCarParts)
        if (eng::MeshRenderer* ghost = ref.get()) {
            SetAlpha(ghost, 0);
            ghost->gameObject()->SetActive(false);
        }
    finishCount = 0;
    finishPercent = 0;
    isCanSpaceFillingItem = true;
    IsCarArrived = true;
    if (!fadeCarParts.empty())
        if (eng::MeshRenderer* first = fadeCarParts.front().get()) first->gameObject()->SetActive(true);
    for (auto& ref : normalCarParts) SetShown(ref.get(), false);
    SetShown(fadeCar.get(), true);
    ShowBubble(gearBubble.get(), true);
}

eng::Vector3 GearSettlementPart::GetAiPorterFindPos() {
    if (aiPorterFindPos.empty()) {
        GameLog(TAG).Error("no delivery spot for AI porters");
        return transform()->position();
    }
    // With three spots the call is Range(0, 3), and the indexing relies on a result from 0 to 2.
    // An empty entry falls back to the part's own position.
    const auto& spot =
        aiPorterFindPos[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(aiPorterFindPos.size())))];
    return spot ? spot->position() : transform()->position();
}

// Shrinks the model instead of deactivating it, so its objects stay active. PlayUnlockEffect later
// hands the same model to GrowInWithEffect.
void GearSettlementPart::Hide() {
    if (eng::Transform* model = parent.get()) model->set_localScale({0, 0, 0});
}

void GearSettlementPart::PlayUnlockEffect() {
    eng::Transform* model = parent.get();
    if (!model) return;
    GrowInWithEffect(*model);
    if (LookAtCamera* bubble = gearBubble.get()) bubble->Refresh();
}

// Without a treasury the price is only logged and paid nowhere.
void GearSettlementPart::Sell(Treasury* treasury) {
    if (!treasury) {
        GameLog(TAG).Error("no treasury for the sale of {0}", price);
        return;
    }
    treasury->Sell(price, Treasury::SaleCoins::None);
}

// ---- CarMakingPart ----

void CarMakingPart::Reflect(eng::Reflector<CarMakingPart>& r) {
    r.Field("doorAnimator", &CarMakingPart::doorAnimator)
        .Field("roadBlock", &CarMakingPart::roadBlock)
        .Field("curTreasury", &CarMakingPart::curTreasury);
}

// Building::Init comes first because the treasury is then given buildingData. The car's single
// treasury takes index 0; the plane part numbers its own from 0 upwards.
void CarMakingPart::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    if (Treasury* t = curTreasury.get())
        t->Init(buildingData, 0);
    else
        GameLog(TAG).Error("car part without a treasury");
}

// Stops a departure at any point. The sequence has transform() as its target, so the last call
// also cancels a pending sale and reset. The scales return to 1 in case the block was still
// lowered; the car's position is restored by ResetCarState at the next spawn.
void CarMakingPart::KillDrive() {
    if (eng::Transform* block = roadBlock.get()) {
        tween::KillAll(block);
        block->set_localScale({1, 1, 1});
    }
    if (eng::Transform* car = carPoint.get()) {
        tween::KillAll(car);
        car->set_localScale({1, 1, 1});
    }
    tween::KillAll(transform());
}

void CarMakingPart::OnDeSpawn(PrefabPoolManager& ppm) {
    KillDrive();
    GearSettlementPart::OnDeSpawn(ppm);
}

// Timeline in seconds: the block sinks from 0 to 0.5 while the car pops from 0 to 0.3; the car
// drives from 0.5 to 2.0, the sale falls at 0.6, and the block rises again from 1.0 to 1.5.
bool CarMakingPart::CheckFinishACar() {
    if (!GearSettlementPart::CheckFinishACar()) return false;
    SpawnRef<CarMakingPart> self(this);
    auto seq = tween::NewSequence();
    eng::Transform* block = roadBlock.get();
    eng::Transform* car = carPoint.get();
    if (block) {
        seq.Insert(0, tween::Scale(block, eng::Vector3{1, 0.03f, 1}, 0.5f));
        seq.Insert(1.0f, tween::Scale(block, eng::Vector3{1, 1, 1}, 0.5f));
    }
    if (car) {
        seq.Insert(0.5f, tween::LocalMoveZ(car, DriveOffZ, 1.5f));
        seq.Insert(0, tween::Scale(car, 1.1f, 0.15f));
        seq.Insert(0.15f, tween::Scale(car, 1.0f, 0.15f));
    }
    // The treasury is looked up when the sale happens, not when the sequence is built.
    seq.InsertCallback(SaleAt, [self] {
        CarMakingPart* part = self.get();
        if (!part) return;
        part->Sell(part->curTreasury.get());
        if (eng::Animator* door = part->doorAnimator.get()) door->SetTrigger(SellTrigger);
    });
    // The drive ends at 0.5 + 1.5 = 2.0, so a reset at 2.1 does not pull the car home while it is
    // still moving.
    seq.InsertCallback(ResetAt, [self] {
        if (CarMakingPart* part = self.get()) part->ResetCarState();
    });
    seq.SetTarget(transform());
    return true;
}

void CarMakingPart::ResetCarState() {
    GearSettlementPart::ResetCarState();
    // The drive leaves the car at local z -20, so it has to be put back before new gears aim at
    // it.
    if (eng::Transform* car = carPoint.get()) car->set_localPosition(CarHome);
}

// ---- PlaneMakingPart ----

void PlaneMakingPart::Reflect(eng::Reflector<PlaneMakingPart>& r) {
    r.Field("helicopter", &PlaneMakingPart::helicopter).Field("treasuries", &PlaneMakingPart::treasuries);
}

void PlaneMakingPart::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    if (treasuries.empty()) GameLog(TAG).Error("plane part without a treasury");
    for (size_t i = 0; i < treasuries.size(); ++i)
        if (Treasury* t = treasuries[i].get()) t->Init(buildingData, static_cast<int>(i));
}

void PlaneMakingPart::OnSpawn(PrefabPoolManager& ppm) {
    // A new life starts with the helicopter on the ground and the boss's last money point forgotten.
    curTreasury.reset();
    if (Helicopter* h = helicopter.get()) {
        if (eng::Animator* a = h->animator.get()) a->Rebind();
        h->HideWind();
    }
    GearSettlementPart::OnSpawn(ppm);
}

// A trigger without a treasury leaves the earlier choice in place.
void PlaneMakingPart::PorterEnter(Boss& boss, TreasuryTrigger& trigger) {
    (void)boss;
    if (Treasury* t = trigger.treasury.get()) curTreasury = t;
}

void PlaneMakingPart::SetTreasury(Treasury* treasury) { curTreasury = treasury; }

// The sale is paid at take-off, while the reset waits for the flight animation to end in
// Helicopter::ResetCarState. The money goes to the treasury the boss entered last, or to the first
// in the list if there is none.
bool PlaneMakingPart::CheckFinishACar() {
    if (!GearSettlementPart::CheckFinishACar()) return false;
    if (Helicopter* h = helicopter.get()) {
        h->Fly();
    } else {
        // Without the flight nothing would ever reset the vehicle.
        GameLog(TAG).Error("no helicopter; the vehicle is reset at once");
        SpawnRef<PlaneMakingPart> self(this);
        // Handed to Later instead of called here, because LandGear still hides the last ghost and
        // reads finishCount after this method returns; a reset inside the call would be partly
        // undone.
        Later(0, [self] {
            if (PlaneMakingPart* part = self.get()) part->ResetCarState();
        });
    }
    Treasury* into = curTreasury.get();
    if (!into && !treasuries.empty()) into = treasuries.front().get();
    Sell(into);
    return true;
}

// ---- Helicopter ----

void Helicopter::Reflect(eng::Reflector<Helicopter>& r) {
    // The three methods are registered by name because the flight animation calls them; renaming
    // one means changing the animation too.
    r.Field("animator", &Helicopter::animator)
        .Field("planeMakingPart", &Helicopter::planeMakingPart)
        .Field("qiliu", &Helicopter::qiliu)
        .Field("wind", &Helicopter::wind)
        .Method("Qiliu", &Helicopter::Qiliu)
        .Method("ShowWind", &Helicopter::ShowWind)
        .Method("ResetCarState", &Helicopter::ResetCarState);
}

void Helicopter::Fly() {
    if (eng::Animator* a = animator.get())
        a->Play(FlyState);
    else
        GameLog("Helicopter").Error("no animator to fly");
    PlaySound(FlySound);
}

void Helicopter::Qiliu() {
    if (eng::ParticleSystem* p = qiliu.get()) p->Play();
}

void Helicopter::ShowWind() {
    if (eng::ParticleSystem* p = wind.get()) {
        p->gameObject()->SetActive(true);
        p->Play();
    }
}

void Helicopter::HideWind() {
    if (eng::ParticleSystem* p = wind.get()) p->gameObject()->SetActive(false);
}

// Goes through the part's virtual reset, which opens it for gears again, then hides the wind that
// ShowWind activated.
void Helicopter::ResetCarState() {
    if (PlaneMakingPart* part = planeMakingPart.get()) part->ResetCarState();
    HideWind();
}

}  // namespace RKGame
