/*
 * Takes units out of the prefab pools by asset id, checks that each is of the expected class,
 * poses it and reports it to the level driver. CreateUnit and CreateBuilding share Place for
 * parenting, pose and the growing-in tween; CreateEffect sets its own neutral pose and reports
 * nothing. CreateBuilding reads asset and pose from the layout record that Manager looks up, so it
 * fails without a Manager, while the other two work without one. A spawned object of the wrong
 * class goes back to its pool before the error is logged.
 */
#include "world/UnitCreator.h"

#include "data/records/BuildingProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/TUnit.h"

namespace RKGame {

PrefabPoolManager* UnitCreator::Pools() { return PrefabPoolManager::Instance(); }

// `local` picks the space for position and angles alone; the scale is set as a local one either
// way. The parent has to be set first, since a local pose is measured from it.
void UnitCreator::Place(TUnit& unit, eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular,
                        eng::Vector3 scale, bool local, bool anim) {
    eng::Transform* t = unit.transform();
    t->SetParent(parent, true);
    if (local) {
        t->set_localPosition(position);
        t->set_localEulerAngles(eular);
    } else {
        t->set_position(position);
        t->set_eulerAngles(eular);
    }
    // A tween left on this transform would go on changing it after the new values are set. The
    // call must come before the new Scale tween starts, or it would kill that one too.
    tween::KillAll(t);
    if (anim) {
        t->set_localScale({0, 0, 0});
        tween::Scale(t, scale, GrowSeconds).SetEase(tween::Ease::OutBack);
    } else {
        t->set_localScale(scale);
    }
}

TUnit* UnitCreator::CreateUnit(int assetId, eng::Transform* parent, eng::Vector3 position, eng::Vector3 eular,
                               eng::Vector3 scale, bool local, bool anim) {
    PrefabPoolManager* pools = Pools();
    PoolPrefabBase* spawned = pools ? pools->Spawn(assetId) : nullptr;
    // The cast gives null both for a failed spawn and for a wrong class, so one branch handles the
    // two.
    auto* unit = dynamic_cast<TUnit*>(spawned);
    if (!unit) {
        if (spawned) pools->Despawn(spawned);  // a template that is not a unit goes straight back
        GameLog().Error(" CreateUnit error,assetid= {0}", assetId);
        return nullptr;
    }
    Place(*unit, parent, position, eular, scale, local, anim);
    if (Manager) Manager->OnElementCreate(*unit);
    return unit;
}

Building* UnitCreator::CreateBuilding(std::shared_ptr<BuildingData> data, eng::Transform* parent, bool local,
                                      bool anim) {
    if (!data) {
        GameLog("CreateBuilding").Error("no building record");
        return nullptr;
    }
    const BuildingPoolTransform* record = Manager ? Manager->GetBuildingPoolTransform(data->id) : nullptr;
    if (!record) {
        GameLog("CreateBuilding").Error("the layout has no building {0}", data->id);
        return nullptr;
    }
    const BuildingPoolTransform config = *record;  // the layout may change under a rebuild
    PrefabPoolManager* pools = Pools();
    PoolPrefabBase* spawned = pools ? pools->Spawn(config.AssetId) : nullptr;
    auto* building = dynamic_cast<Building*>(spawned);
    if (!building) {
        if (spawned) pools->Despawn(spawned);
        GameLog().Error(" Create Building error,assetid= {0}", config.AssetId);
        return nullptr;
    }
    Place(*building, parent, config.LocalPos, config.LocalRotation.eulerAngles(), config.LocalScale, local, anim);
    if (anim) {
        if (EffectBase* effect = CreateEffect(BuildingAppearEffect, nullptr)) {
            // CreateEffect has just put the effect at the origin at scale 1, so place and size are
            // set afterwards.
            effect->transform()->set_position(building->transform()->position());
            effect->transform()->set_localScale({2, 2, 2});
        }
    }
    // The record's scale is passed because, with `anim`, the transform's own scale is zero at this
    // moment.
    if (auto* belt = dynamic_cast<ConveyorBelt*>(building)) belt->InitScale(config.LocalScale);
    // Init and SetRelativeBuildings can send the building back to its pool, which empties `life`
    // while the raw pointer stays set. Hence the test after each call, before the pointer is used
    // again.
    SpawnRef<Building> life(building);
    building->Init(std::move(data), config);
    if (life) building->SetRelativeBuildings();
    if (!life) return nullptr;  // its own set-up sent it back
    // Registration and the event come last, so listeners meet a building that has its record and
    // its relations. The argument holds a `Building*`, and a std::any_cast must name exactly that
    // type.
    if (Manager) Manager->OnElementCreate(*building);
    EventManager::Instance().NotifyEvent(Constant::Event::OnBuildingCreated, EventArgs{std::any(building)});
    // Read from `life` again, because a listener may have sent the building back during the event.
    return life.get();
}

EffectBase* UnitCreator::CreateEffect(int assetId, eng::Transform* parent) {
    PrefabPoolManager* pools = Pools();
    PoolPrefabBase* spawned = pools ? pools->Spawn(assetId) : nullptr;
    auto* effect = dynamic_cast<EffectBase*>(spawned);
    if (!effect) {
        if (spawned) pools->Despawn(spawned);
        GameLog().Error(" CreateEffect error,assetid= {0}", assetId);
        return nullptr;
    }
    eng::Transform* t = effect->transform();
    t->SetParent(parent, true);
    t->set_localPosition({0, 0, 0});
    t->set_localScale({1, 1, 1});
    t->set_localRotation(eng::Quaternion::identity());
    return effect;
}

}  // namespace RKGame
