#pragma once
// The factory-improvement office: walking in stops the boss and opens the upgrade dialog (10012),
// walking out closes it, and closing the dialog puts the boss (or his vehicle) outside the door.
// The building sells nothing itself; the upgrades live in the factory-improvement record.
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "world/Building.h"

namespace eng {
class Animator;
class GameObject;
class Transform;
}  // namespace eng

namespace RKGame {

class FactoryImprovement : public Building {
    ENG_TYPE(FactoryImprovement, Building)

public:
    static constexpr int FirstDecoratedLevel = 3;  ///< levelObjs[i] belongs to level i + 3
    static constexpr float ClerkIdleSeconds = 20.0f;
    static constexpr const char* ClerkIdleState = "Idle_Standby";
    static void Reflect(eng::Reflector<FactoryImprovement>& r);

    eng::Ref<eng::Transform> ExitPoint;                ///< outside the door
    eng::Ref<eng::Transform> parent;                   ///< the model root
    std::vector<eng::Ref<eng::GameObject>> levelObjs;  ///< decoration per level from level 3 on
    eng::Ref<eng::Animator> animator;                  ///< the clerk

    void OnSpawn(PrefabPoolManager& ppm) override;
    void TriggerEnter(eng::Collider& other) override;
    void TriggerExit(eng::Collider& other) override;

    /// Puts the boss, or the vehicle he rides, at the exit point.
    void BossExit();
    void Hide();
    void PlayUnlockEffect();

private:
    void ShowLevelObjects();
    eng::Routine ClerkLoop();
};

}  // namespace RKGame
