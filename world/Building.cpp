/*
 * Holds a building's records and links it to the other buildings its layout names.
 * SetRelativeBuildings gathers those already live, and OnBuildingCreated adds later ones until the
 * required number is reached and OnRelativeBuildingsEnough is called. Init has to run first,
 * because the wanted ids come from the layout it stores.
 */
#include "world/Building.h"

#include "engine/Transform.h"
#include "shell/Constant.h"
#include "tween/Tween.h"
#include "world/EffectBase.h"
#include "world/UnitCreator.h"
#include "world/GameManager.h"

namespace RKGame {

void Building::Reflect(eng::Reflector<Building>&) {}

void Building::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    relativeBuildings.clear();
}

void Building::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    relativeBuildings.clear();
    StopListening();
}

void Building::OnDestroy() {
    StopListening();
    TUnit::OnDestroy();
}

void Building::Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config) {
    buildingData = std::move(data);
    buildingPoolTransform = config;
    // A building without a saved record takes its id from the layout index, so others can still
    // find it.
    buildingId = buildingData ? buildingData->id : config.Index;
}

void Building::OnRelativeBuildingAdd(Building& building) { relativeBuildings.emplace_back(&building); }

// Ids after the first -1 do not count: 3, 7, -1, 9 requires 2.
int Building::RequiredRelativeCount() const {
    int n = 0;
    for (int id : buildingPoolTransform.RelativeBuildings) {
        if (id == -1) break;
        ++n;
    }
    return n;
}

void Building::SetRelativeBuildings() {
    const auto& wanted = buildingPoolTransform.RelativeBuildings;
    // A leading -1 returns without calling OnRelativeBuildingsEnough. An empty list does reach
    // that call, since it requires 0 buildings.
    if (!wanted.empty() && wanted.front() == -1) return;  // works with nobody
    if (GameManager* gm = GameManager::Instance()) {
        for (const auto& ref : gm->buildings()) {
            Building* other = ref.get();
            if (!other || other == this) continue;
            for (int id : wanted) {
                if (id == -1) break;
                if (id == other->buildingId) OnRelativeBuildingAdd(*other);
            }
        }
    }
    if (static_cast<int>(relativeBuildings.size()) < RequiredRelativeCount()) {
        // The flag keeps a repeated call from registering the same listener twice.
        if (!addedEventListener) {
            addedEventListener = true;
            EventManager::Instance().AddEventListener(Constant::Event::OnBuildingCreated,
                                                      EventDelegate(this, &Building::OnBuildingCreated));
        }
    } else {
        OnRelativeBuildingsEnough();
    }
}

void Building::OnBuildingCreated(const EventArgs& args) {
    if (args.empty()) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so an event
    // with a different argument is ignored.
    const auto* created = std::any_cast<Building*>(&args.front());
    if (!created || !*created || *created == this) return;
    for (int id : buildingPoolTransform.RelativeBuildings) {
        if (id == -1) break;
        if (id == (*created)->buildingId) OnRelativeBuildingAdd(**created);
    }
    if (static_cast<int>(relativeBuildings.size()) >= RequiredRelativeCount()) {
        // Listening ends before the hook runs, so buildings created later do not call it again.
        StopListening();
        OnRelativeBuildingsEnough();
    }
}

void Building::StopListening() {
    // Despawn, destroy and completion can all call this; the flag lets the listener be removed
    // once per registration.
    if (!addedEventListener) return;
    addedEventListener = false;
    EventManager::Instance().RemoveEventListener(Constant::Event::OnBuildingCreated,
                                                 EventDelegate(this, &Building::OnBuildingCreated));
}

// Growth starts from the model's present scale, so the caller shrinks it beforehand. OutBack runs
// slightly past full size before settling at 1.
void Building::GrowInWithEffect(eng::Transform& model) {
    tween::Scale(&model, 1.0f, UnlockGrowSeconds).SetEase(tween::Ease::OutBack).SetTarget(&model);
    if (EffectBase* effect = UnitCreator::Instance().CreateEffect(UnlockEffectId, nullptr)) {
        effect->transform()->set_position(model.position());
        effect->transform()->set_localScale({2, 2, 2});
    }
}

}  // namespace RKGame
