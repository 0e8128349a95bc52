#pragma once
// The building base: its saved record, the layout record that placed it, and the wiring to the
// buildings it works with.
#include <memory>
#include <vector>

#include "data/records/BuildingProxy.h"
#include "engine/Routine.h"
#include "shell/EventManager.h"
#include "shell/PoolPrefabBase.h"
#include "data/LevelConfig.h"
#include "world/TUnit.h"

namespace RKGame {

class Building : public TUnit {
    ENG_TYPE(Building, TUnit)

public:
    static void Reflect(eng::Reflector<Building>& r);

    int buildingId = 0;
    std::shared_ptr<BuildingData> buildingData;  ///< shared with the building record
    BuildingPoolTransform buildingPoolTransform;
    std::vector<eng::Ref<Building>> relativeBuildings;
    bool addedEventListener = false;

    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

    virtual void Init(std::shared_ptr<BuildingData> data, const BuildingPoolTransform& config);
    virtual void OnRelativeBuildingsEnough() {}
    virtual void OnRelativeBuildingAdd(Building& building);
    virtual void StopWorking() {}

    /// Finds the related buildings among the live ones; listens for later ones while some are missing.
    void SetRelativeBuildings();
    void OnBuildingCreated(const EventArgs& args);

    /// Related ids before the first -1.
    int RequiredRelativeCount() const;

    static constexpr int UnlockEffectId = 12005;
    static constexpr float UnlockGrowSeconds = 0.5f;
    /// The unlock show of a model: it grows back to full size with the appear effect at its place.
    static void GrowInWithEffect(eng::Transform& model);

protected:
    void OnDestroy() override;

private:
    void StopListening();
};

}  // namespace RKGame
