/*
 * Moves the units lying on a belt forward each frame and scrolls the belt's texture at the same
 * speed. A unit comes in through TriggerEnter or PutOnBelt, glides to the centre line, and joins
 * itemsOnBelt when that tween completes; OnUpdate then shifts whatever is listed. Pausing works
 * through the speed: PauseWorking tells the workers and FreshSpeed sets the working speed to zero,
 * which stops items and texture together. OnInit has to find the belt mesh before InitScale or
 * OnSpawn can use its material.
 */
#include <algorithm>
#include <cmath>

#include "data/records/FactoryImprovementProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/physics/Collider.h"
#include "tween/Tween.h"
#include "world/ConveyorBelt.h"
#include "world/ItemConverter.h"
#include "world/ResourceItem.h"
#include "world/Worker.h"

namespace RKGame {

void ConveyorBelt::Reflect(eng::Reflector<ConveyorBelt>& r) {
    r.Field("originSpeed", &ConveyorBelt::originSpeed).Field("CurrentSpeed", &ConveyorBelt::CurrentSpeed);
}

void ConveyorBelt::AddWorker(Worker& worker) { workers.emplace_back(&worker); }

void ConveyorBelt::OnInit(PrefabPoolManager& ppm) {
    Building::OnInit(ppm);
    for (auto* r : GetComponentsInChildren<eng::MeshRenderer>(true))
        if (r->gameObject()->name() == "Conveyor belt") beltRenderer = r;
}

void ConveyorBelt::InitScale(eng::Vector3 scale) {
    layoutScale = scale;
    // Tiling follows the belt's length, the mesh's own z scale times the layout's: 2 times 3
    // repeats the texture 6 times along the belt.
    if (eng::MeshRenderer* r = beltRenderer.get())
        if (auto m = r->material()) m->SetTextureScale("_MainTex", {1, r->transform()->localScale().z * scale.z});
}

void ConveyorBelt::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    // A belt taken again from the pool runs; its storage pauses it anew when full.
    pausing_ = false;
    // Ends a scroll left from an earlier life, so two endless tweens never drive the same material
    // offset.
    scrollTween.Kill();
    if (eng::MeshRenderer* r = beltRenderer.get())
        if (auto m = r->material())
            scrollTween = tween::MaterialOffset(m, {0, -1}, 1.3f)
                              .SetEase(tween::Ease::Linear)
                              .SetLoops(-1, tween::LoopType::Incremental)
                              .SetTarget(gameObject());
    FreshSpeed();
}

void ConveyorBelt::SetSpeed(float speed) {
    workingSpeed = speed;
    scrollTween.SetTimeScale(speed);
}

void ConveyorBelt::OnDeSpawn(PrefabPoolManager& ppm) {
    Building::OnDeSpawn(ppm);
    itemsOnBelt.clear();
    workers.clear();
    scrollTween.Kill();
}

void ConveyorBelt::FreshSpeed() {
    int level = 0;
    auto* factory = ProxyManager::FactoryImprovementProxy();
    auto* user = ProxyManager::UserProxy();
    // Without either record the level stays 0 and the speed is just originSpeed. With originSpeed
    // 1, CurrentSpeed 1 and level 2, the first refresh gives 1.1 and the next 1.11.
    if (factory && user) level = factory->GetCurrentUpgradeLevel(user->Level(), FactoryUpgradeType::FlowLineSpeed);
    // Builds on the previous value on purpose: each refresh compounds the upgrade a little.
    CurrentSpeed = originSpeed + CurrentSpeed * 0.05f * static_cast<float>(level);
    // Written as a negated test so that a NaN speed also ends at 0.1, as zero and negative ones
    // do.
    if (!(CurrentSpeed > 0)) CurrentSpeed = 0.1f;
    SetSpeed(pausing_ ? 0.f : CurrentSpeed);
}

void ConveyorBelt::PauseWorking(bool pause) {
    // A repeated call must stop here, because FreshSpeed changes CurrentSpeed at every run and the
    // workers would be told twice.
    if (pause == pausing_) return;
    pausing_ = pause;
    const auto list = workers;  // a worker may despawn while told
    for (const auto& w : list)
        if (Worker* worker = w.get()) worker->PauseWorking(pause);
    FreshSpeed();
}

void ConveyorBelt::OnUpdate(float delta) {
    std::erase_if(itemsOnBelt, [](const SpawnRef<TUnit>& r) { return !r; });
    const float step = delta * workingSpeed;
    if (step == 0) return;
    for (const auto& r : itemsOnBelt)
        if (TUnit* unit = r.get()) unit->transform()->Translate({0, 0, step});
}

bool ConveyorBelt::Carries(const TUnit& unit) const {
    return std::any_of(itemsOnBelt.begin(), itemsOnBelt.end(),
                       [&](const SpawnRef<TUnit>& r) { return r.get() == &unit; });
}

void ConveyorBelt::PutOnBeltImediately(TUnit& item) {
    // A unit listed twice would be moved twice per frame.
    if (Carries(item)) return;
    itemsOnBelt.emplace_back(&item);
    if (auto* rider = dynamic_cast<ResourceItem*>(&item))
        rider->SetConveyorBelt(this);
    else if (auto* goods = dynamic_cast<GoodsOnBelt*>(&item))
        goods->SetConveyorBelt(this);
}

void ConveyorBelt::PutOnBelt(TUnit& item) {
    eng::Transform* self = transform();
    eng::Transform* t = item.transform();
    const eng::Vector3 local = self->InverseTransformPoint(t->position());
    // Keeps the item's place along the belt but puts it on the centre line at riding height: local
    // (0.4, 0.2, 1.5) becomes (0, 0.75, 1.5). Items already within 0.01 of that point skip the
    // tween.
    const eng::Vector3 target = self->TransformPoint({0, RideHeight, local.z});
    const eng::Vector3 d = target - t->position();
    if (std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) <= 0.01f) {
        PutOnBeltImediately(item);
        return;
    }
    // The item may be recycled or put elsewhere during the move: join only in the life it started in.
    SpawnRef<TUnit> ref(&item);
    SpawnRef<ConveyorBelt> beltRef(this);
    eng::Vector3 euler = self->eulerAngles();
    auto seq = tween::NewSequence();
    seq.Append(tween::Move(t, target, JoinSeconds))
        .Join(tween::Rotate(t, euler, JoinSeconds))
        .OnComplete([ref, beltRef] {
            TUnit* unit = ref.get();
            ConveyorBelt* belt = beltRef.get();
            if (unit && belt) belt->PutOnBeltImediately(*unit);
        });
    seq.SetTarget(t);
}

void ConveyorBelt::OnUnitLeave(TUnit& unit) {
    // Clears out references to units that are gone in the same pass.
    std::erase_if(itemsOnBelt, [&](const SpawnRef<TUnit>& r) { return r.get() == &unit || !r; });
}

void ConveyorBelt::TriggerEnter(eng::Collider& other) {
    auto* item = other.GetComponent<ResourceItem>();
    if (!item || item->IsInsideProducer()) return;
    item->LeaveConveyorBelt();
    PutOnBelt(*item);
}

}  // namespace RKGame
