/*
 * Runs the workers beside a conveyor belt: a small state machine decides whether one works, idles,
 * sleeps or is sped up, and cutting callbacks turn its work into items on the belt. Two clocks in
 * OnUpdate bring on sleep and end the speed-up, the belt's pause freezes both, and a hit wakes a
 * sleeper. State changes go through ChangeWorkingState, which needs a linked belt, and end in
 * OnWorkerStateChanged. Employee uses that hook for skin colour, sleep effect and sound;
 * RoboticArm splits the delivery into picking up and putting down.
 */
#include "world/Worker.h"

#include <limits>

#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/Material.h"
#include "engine/render/Renderer.h"
#include "framework/SoundComponent.h"
#include "framework/SoundGroup.h"
#include "data/SoundExtension.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/PrefabPoolManager.h"
#include "world/EffectBase.h"
#include "engine/render/ParticleSystem.h"
#include "world/FloorGuide.h"
#include "world/GameManager.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"

namespace RKGame {

namespace {
const DRItem* ItemRow(int id) {
    auto* tables = GameEntry::DataTable();
    auto* items = tables ? tables->GetDataTable<DRItem>() : nullptr;
    return items ? items->GetDataRow(id) : nullptr;
}
}  // namespace

void Worker::Reflect(eng::Reflector<Worker>& r) {
    r.Field("originSpeed", &Worker::originSpeed)
        .Field("speedUpRate", &Worker::speedUpRate)
        .Field("workingDuration", &Worker::workingDuration)
        .Field("speedUpDuration", &Worker::speedUpDuration)
        .Field("createItemId", &Worker::createItemId)
        .Field("boxPosition", &Worker::boxPosition)
        .Field("animator", &Worker::animator);
}

Worker::Worker() {
    using S = WorkerState;
    // The changes ChangeWorkingState accepts from each state; others are refused silently.
    // Sleeping can be entered from Working alone, so a sped-up or idling worker has to pass
    // through Working first. A sleeper cannot go straight back to Working.
    transformableStates = {{S::Working, {S::Idling, S::Sleeping}},
                           {S::Idling, {S::Working, S::SpeedUp}},
                           {S::Sleeping, {S::SpeedUp, S::Idling}},
                           {S::SpeedUp, {S::Working, S::Idling}}};
}

float Worker::SpeedIncrease() const {
    auto* factory = ProxyManager::FactoryImprovementProxy();
    auto* user = ProxyManager::UserProxy();
    if (!factory || !user) return 0;
    return originSpeed * 0.05f *
           static_cast<float>(factory->GetCurrentUpgradeLevel(user->Level(), FactoryUpgradeType::WorkerSpeed));
}

// Pooled stations share their object's name; the building id tells them apart.
std::string Worker::GuideName() const {
    // The key under which the sleep hint is set and later stopped, so buildingId must stay the
    // same between the two calls.
    std::string name = gameObject() ? gameObject()->name() : std::string();
    return name.append("#").append(std::to_string(buildingId));
}

// State and animator are written directly, because ChangeWorkingState refuses any change until a
// belt is linked.
void Worker::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    // A worker taken again from the pool starts a new shift, whatever its last life ended in.
    curWorkerState = WorkerState::Working;
    if (animator) animator->SetInteger("workerState", static_cast<int>(WorkerState::Working));
    // Must follow the state reset, since the speed is chosen by curWorkerState.
    FreshSpeed(false);
    pausing = false;
    lastTouchFishTimeStamp = 0;
    // A resume before any slap gives Working.
    startSpeedUpTimeStamp = std::numeric_limits<float>::max();
}

void Worker::OnDeSpawn(PrefabPoolManager& ppm) {
    Building::OnDeSpawn(ppm);
    // Without a belt, state changes are refused until the next life links one in
    // OnRelativeBuildingsEnough.
    conveyorBelt.reset();
    if (FloorGuide* guide = FloorGuide::Installed()) guide->StopWorkerSleepGuidePoint(GuideName());
}

void Worker::OnUpdate(float delta) {
    // Despite their names, both fields hold elapsed time, not a moment. They stand still during a
    // pause, so a halted belt uses up neither the time awake nor the speed-up. The float maximum
    // marks a speed-up that never began and is left untouched.
    if (!pausing) {
        lastTouchFishTimeStamp += delta;
        if (startSpeedUpTimeStamp < std::numeric_limits<float>::max()) startSpeedUpTimeStamp += delta;
    }
    // A workingDuration of -1 switches falling asleep off here.
    if (curWorkerState != WorkerState::Sleeping && workingDuration != -1 && lastTouchFishTimeStamp > workingDuration) {
        ChangeWorkingState(WorkerState::Sleeping);
        if (FloorGuide* guide = FloorGuide::Installed())
            guide->SetWorkerSleepGuidePoint(transform()->position(), GuideName());
    }
    if (curWorkerState == WorkerState::SpeedUp && startSpeedUpTimeStamp > speedUpDuration)
        ChangeWorkingState(WorkerState::Working);
}

void Worker::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    Building::Init(std::move(data), config);
    // Init can run while a box from an earlier call is still there; it is recycled first, or the
    // station would end up with two.
    if (TUnit* old = box.get()) old->DoRecycle();
    box.reset();
    eng::Vector3 at = boxPosition ? boxPosition->localPosition() : eng::Vector3{0, 0, 0};
    if (PrefabPoolManager::Instance())
        box = UnitCreator::Instance().CreateUnit(GoodsInitBox::AssetBase + createItemId, transform(), at, {0, 270, 0},
                                                 {1, 1, 1}, true, false);
}

// The first related building has to be the belt; otherwise the worker stays unlinked.
void Worker::OnRelativeBuildingsEnough() {
    if (relativeBuildings.empty()) return;
    auto* belt = dynamic_cast<ConveyorBelt*>(relativeBuildings.front().get());
    if (!belt) return;
    conveyorBelt = belt;
    belt->AddWorker(*this);
    // Takes over the belt's present pause. The link must be set by now, or the change to Idling
    // would be refused.
    PauseWorking(belt->pausing());
}

// The upgrade bonus is added after the multiplication, so it is not sped up itself: originSpeed 1,
// speedUpRate 2 and level 4 give 2.2 sped up and 1.2 working. In Sleeping and Idling the last
// speed stays as it was.
void Worker::FreshSpeed(bool isFoceStop) {
    if (isFoceStop) {
        SetSpeed(0);
        return;
    }
    if (curWorkerState == WorkerState::SpeedUp)
        SetSpeed(originSpeed * speedUpRate + SpeedIncrease());
    else if (curWorkerState == WorkerState::Working)
        SetSpeed(originSpeed + SpeedIncrease());
}

void Worker::SetSpeed(float speed) {
    workingSpeed = speed;
    if (animator) animator->SetFloat("speed", speed);
}

bool Worker::CheckCanTransform(WorkerState to) const {
    auto it = transformableStates.find(curWorkerState);
    return it != transformableStates.end() && it->second.count(to) != 0;
}

// Asking for the current state, or for a change the table does not list, does nothing. The new
// state is stored before the rest runs, because FreshSpeed reads it and Employee's hook counts the
// sleepers, this worker included.
void Worker::ChangeWorkingState(WorkerState workerState) {
    if (!conveyorBelt || workerState == curWorkerState || !CheckCanTransform(workerState)) return;
    curWorkerState = workerState;
    if (animator) animator->SetInteger("workerState", static_cast<int>(workerState));
    switch (workerState) {
        case WorkerState::SpeedUp:
            FreshSpeed(false);
            if (PrefabPoolManager::Instance())
                if (EffectBase* fx = UnitCreator::Instance().CreateEffect(SpeedUpEffectAsset, nullptr))
                    fx->transform()->set_position(transform()->position() + eng::Vector3{0, 2, 0});
            if (FloorGuide* guide = FloorGuide::Installed()) guide->StopWorkerSleepGuidePoint(GuideName());
            break;
        case WorkerState::Sleeping: ShowBox(false); break;
        case WorkerState::Working: FreshSpeed(false); break;
        case WorkerState::Idling: break;
    }
    OnWorkerStateChanged();
}

// Resuming returns to SpeedUp if some of it is left: with speedUpDuration 10, a pause after 4
// leaves 6 to run, while at 12 the worker goes to Working. A sleeper sleeps on through pause and
// resume, since its speed-up has run out and the table has no step from Sleeping to Working.
void Worker::PauseWorking(bool pause) {
    if (pause == pausing) return;
    pausing = pause;
    if (!pause)
        ChangeWorkingState(startSpeedUpTimeStamp <= speedUpDuration ? WorkerState::SpeedUp : WorkerState::Working);
    else if (curWorkerState != WorkerState::Sleeping)
        ChangeWorkingState(WorkerState::Idling);
}

// Only a sleeping worker reacts; Employee relies on the result to know whether to end its sleep
// effects.
bool Worker::HitWorker(bool left) {
    if (curWorkerState != WorkerState::Sleeping) return false;
    if (animator) animator->SetBool("hitLeft", left);
    // On a paused belt the worker wakes into Idling. Its speed-up clock is set to 0 below and
    // stands still during the pause, so the whole speed-up is still ahead when the belt resumes.
    ChangeWorkingState(pausing ? WorkerState::Idling : WorkerState::SpeedUp);
    lastTouchFishTimeStamp = 0;
    startSpeedUpTimeStamp = 0;
    return true;
}

void Worker::ShowBox(bool show) {
    if (TUnit* b = box.get()) b->gameObject()->SetActive(show);
}

void Worker::OnCuttingStart() {
    // A cut that starts while the worker is asleep must not bring back the box that falling asleep
    // has hidden.
    if (curWorkerState != WorkerState::Sleeping) ShowBox(true);
}

// Returns null without an item row or a unit. A unit that is no ResourceItem is returned without
// item set-up, so a caller that needs an item has to check the class.
TUnit* Worker::MakeItem(eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular, bool local) {
    const DRItem* row = ItemRow(createItemId);
    if (!row) {
        GameLog("Worker").Error("no item row {0}", createItemId);
        return nullptr;
    }
    TUnit* unit =
        UnitCreator::Instance().CreateUnit(row->ItemAssetId(), parent, position, eular, {1, 1, 1}, local, false);
    if (auto* item = dynamic_cast<ResourceItem*>(unit)) {
        item->Init(*row);
        item->InitInBuilding();
    }
    return unit;
}

void Worker::OnCuttingFinish() {
    ConveyorBelt* belt = conveyorBelt.get();
    if (!belt) return;
    ShowBox(false);
    eng::Transform* root = nullptr;
    if (GameManager* gm = GameManager::Instance()) root = gm->buildingRoot.get();
    TUnit* b = box.get();
    // The item appears where the box stood, or at the worker itself if there is no box.
    const eng::Vector3 at = b ? b->transform()->position() : transform()->position();
    TUnit* unit = MakeItem(root, at, {0, 0, 0}, false);
    if (!unit) return;
    // MakeItem has set a world rotation of zero; this lines the item up with the building root
    // instead, which differs when the root is turned.
    if (root) unit->transform()->set_localRotation(eng::Quaternion::identity());
    belt->PutOnBelt(*unit);
}

}  // namespace RKGame

namespace RKGame {

namespace {
const eng::Color SpeedUpSkin{243 / 255.0f, 103 / 255.0f, 106 / 255.0f, 1};
const eng::Color NormalSkin{241 / 255.0f, 187 / 255.0f, 150 / 255.0f, 1};
}  // namespace

void Employee::OnInit(PrefabPoolManager& ppm) {
    Worker::OnInit(ppm);
    auto* skin = GetComponentInChildren<WorkerSkin>(true);
    eng::SkinnedMeshRenderer* body = skin ? skin->body.get() : nullptr;
    if (!body) return;
    auto mats = body->sharedMaterials();
    for (auto& m : mats)
        if (m && m->name() == "skin") {
            // The worker gets its own copy of the skin material. Tinting the shared one would
            // recolour the other workers that use it.
            workerSkinMat = std::make_shared<eng::Material>(*m);
            m = workerSkinMat;
        }
    // `mats` is a copy of the list, so the replaced entry has no effect until it is written back.
    body->set_sharedMaterials(std::move(mats));
}

void Employee::OnWorkerStateChanged() {
    // The colour changes over half a second after a delay of one second. Naming the game object as
    // target lets a kill on that object reach the tween, which otherwise belongs to the material.
    auto tint = [this](eng::Color c) {
        if (workerSkinMat) tween::MaterialColor(workerSkinMat, c, 0.5f).SetDelay(1.0f).SetTarget(gameObject());
    };
    switch (curWorkerState) {
        case WorkerState::SpeedUp: tint(SpeedUpSkin); break;
        case WorkerState::Working: tint(NormalSkin); break;
        case WorkerState::Sleeping:
            tint(NormalSkin);
            ShowZzzEffect(true);
            SetSleepSoundPlay(true);
            break;
        case WorkerState::Idling: break;
    }
}

bool Employee::HitWorker(bool left) {
    // The base call comes first because it moves the worker out of Sleeping; the sound check below
    // counts sleepers and must not find this one.
    if (!Worker::HitWorker(left)) return false;
    ShowZzzEffect(false);
    SetSleepSoundPlay(false);
    return true;
}

void Employee::OnDeSpawn(PrefabPoolManager& ppm) {
    Worker::OnDeSpawn(ppm);
    // A worker can be sent back while asleep, with no hit to end the sound and the effect, so both
    // are ended here.
    SetSleepSoundPlay(false);
    ShowZzzEffect(false);
}

void Employee::ShowZzzEffect(bool show) {
    if (show) {
        // An effect still held is used again, so repeated calls do not take a second one from the
        // pool.
        if (!zzzEffect && PrefabPoolManager::Instance())
            zzzEffect = UnitCreator::Instance().CreateEffect(ZzzEffectAsset, nullptr);
        if (EffectBase* fx = zzzEffect.get()) {
            fx->transform()->set_position(transform()->position() + eng::Vector3{0, 1, 0});
            fx->gameObject()->SetActive(true);
        }
        return;
    }
    if (EffectBase* fx = zzzEffect.get()) {
        fx->gameObject()->SetActive(false);
        // The effect has no parent and would not go away with the worker, so it is handed back
        // explicitly.
        if (auto* pools = PrefabPoolManager::Instance()) pools->Despawn(fx);
    }
    zzzEffect.reset();
}

// Counts across all belts and skips empty references and workers or belts that are back in the
// pool, whose last state may still be Sleeping.
int Employee::SleepingWorkerCount() {
    int n = 0;
    if (GameManager* gm = GameManager::Instance())
        for (const auto& b : gm->ConveyorBelts())
            if (ConveyorBelt* belt = b.get(); belt && belt->IsSpawned())
                for (const auto& w : belt->Workers())
                    if (Worker* worker = w.get();
                        worker && worker->IsSpawned() && worker->CurWorkerState() == WorkerState::Sleeping)
                        ++n;
    return n;
}

// One sleep sound serves all sleepers. It starts when the count reaches 1 and a second sleeper
// changes nothing; with two asleep, waking one leaves 1 and the sound goes on, and waking the
// other gives 0 and stops it. The caller must have changed the worker's state beforehand.
void Employee::SetSleepSoundPlay(bool play) {
    gf::SoundComponent* sound = GameEntry::Sound();
    if (!sound) return;
    const int sleeping = SleepingWorkerCount();
    if (play && sleeping == 1) {
        SoundExtension::PlayMusic(*sound, SleepMusic);
    } else if (!play && sleeping == 0) {
        if (gf::SoundGroup* group = sound->GetSoundGroup(SleepGroup)) group->StopAllLoadedSounds();
    }
}

void RoboticArm::Reflect(eng::Reflector<RoboticArm>& r) { r.Field("handPoint", &RoboticArm::handPoint); }

void RoboticArm::OnRelativeBuildingsEnough() {
    Worker::OnRelativeBuildingsEnough();
    ConveyorBelt* belt = conveyorBelt.get();
    if (!belt || !animator) return;
    const eng::Vector3 fwd = transform()->forward();
    const eng::Vector3 to = belt->transform()->position() - transform()->position();
    const eng::Vector3 cross{fwd.y * to.z - fwd.z * to.y, fwd.z * to.x - fwd.x * to.z, fwd.x * to.y - fwd.y * to.x};
    // The sign of the cross product's y tells the side: facing +z with the belt towards +x gives y
    // > 0 and CarryLeft false, towards -x gives true. A belt straight ahead gives 0 and counts as
    // left.
    animator->SetBool("CarryLeft", cross.y <= 0);
}

// The first half of the delivery: the item hangs on the hand, and goodsOnBelt keeps it until
// OnPutOnBelt passes it on.
void RoboticArm::OnCuttingFinish() {
    if (!conveyorBelt) return;
    ShowBox(false);
    eng::Transform* hand = handPoint ? handPoint.get() : transform();
    TUnit* unit = MakeItem(hand, {-0.7f, 0, 0}, {-90, -90, 0}, true);
    if (auto* item = dynamic_cast<ResourceItem*>(unit)) {
        // Place ended the tweens bound to the transform; this ends those bound to the game object,
        // so none goes on acting on the item in the hand.
        tween::KillAll(item->gameObject());
        goodsOnBelt = item;
    } else if (unit) {
        // OnPutOnBelt handles ResourceItems only, so another kind of unit would stay on the hand.
        unit->DoRecycle();
    }
}

void RoboticArm::OnPutOnBelt() {
    ConveyorBelt* belt = conveyorBelt.get();
    ResourceItem* item = goodsOnBelt.get();
    // Cleared before the checks, so a repeated call cannot put the same item on the belt twice.
    goodsOnBelt.reset();
    if (!belt || !item) return;
    eng::Transform* root = nullptr;
    if (GameManager* gm = GameManager::Instance()) root = gm->buildingRoot.get();
    // Taken off the hand first, or the arm's next movement would carry along an item that is
    // already on the belt.
    item->transform()->SetParent(root, true);
    belt->PutOnBelt(*item);
}

void WorkerSkin::Reflect(eng::Reflector<WorkerSkin>& r) {
    r.Field("worker", &WorkerSkin::worker).Field("body", &WorkerSkin::body);
    // Methods are registered under text names, so renaming one in C++ does not change the name
    // that callers look up.
    r.Method("OnCuttingFinish", &WorkerSkin::OnCuttingFinish).Method("OnCuttingStart", &WorkerSkin::OnCuttingStart);
}
void RoboticArmSkin::Reflect(eng::Reflector<RoboticArmSkin>& r) {
    r.Field("worker", &RoboticArmSkin::worker);
    r.Method("OnCuttingFinish", &RoboticArmSkin::OnCuttingFinish)
        .Method("OnCuttingStart", &RoboticArmSkin::OnCuttingStart)
        .Method("OnPutOnBelt", &RoboticArmSkin::OnPutOnBelt);
}

void ManagerWalkingEvent::Reflect(eng::Reflector<ManagerWalkingEvent>& r) {
    r.Field("animator", &ManagerWalkingEvent::animator).Field("shout", &ManagerWalkingEvent::shout);
    r.Method("StartWalking", &ManagerWalkingEvent::StartWalking)
        .Method("StopWalking", &ManagerWalkingEvent::StopWalking)
        .Method("OnShout", &ManagerWalkingEvent::OnShout);
}

// The animator and the particle system are optional; without them these callbacks do nothing.
void ManagerWalkingEvent::StartWalking() {
    if (auto* a = animator.get()) a->SetBool("Walking", true);
}
void ManagerWalkingEvent::StopWalking() {
    if (auto* a = animator.get()) a->SetBool("Walking", false);
}
void ManagerWalkingEvent::OnShout() {
    if (auto* p = shout.get()) p->Play();
}

}  // namespace RKGame
