#pragma once
// A floor's scenery with the arrival lift that carries the boss in from the floor below, and the
// walkable floor areas that open once their buildings exist.
#include "engine/Component.h"
#include "engine/Object.h"
#include "tween/Tween.h"
#include "world/Building.h"

namespace eng {
class Animator;
class Transform;
class GameObject;
}  // namespace eng

namespace RKGame {

class ComeFromLift : public eng::Component {
    ENG_TYPE(ComeFromLift, eng::Component)

public:
    static void Reflect(eng::Reflector<ComeFromLift>& r);
    bool ReceivesUpdates() const override { return false; }

    static constexpr float DoorOpenWait = 1.3f;
    static constexpr float WalkOutSeconds = 1.0f;

    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Transform> floor;    ///< the cabin floor the boss rides on
    eng::Ref<eng::Transform> outside;  ///< where the boss walks to
    eng::Ref<eng::Transform> parent;   ///< the housing, shown or hidden by scale

    /// Shown (cabin down at -10) for a ride in, hidden otherwise.
    void Init(bool liftdown);
    /// Starts the ride with the boss on board.
    void ComeFromPreFloor();
    /// End of the arrival clip: the door opens, the boss walks out and play begins.
    void OnFinishComeUp();

protected:
    void OnDestroy() override;

private:
    tween::Sequence walkOut_;
};

class LevelEnvironment : public eng::Component {
    ENG_TYPE(LevelEnvironment, eng::Component)

public:
    static void Reflect(eng::Reflector<LevelEnvironment>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<ComeFromLift> lift;

    /// The arrival lift's node; the scenery's own when it has no lift.
    eng::Transform* liftPosition() const;
    void Init(bool liftdown);
};

/// A walkable area, closed by an invisible wall until its buildings exist.
class Floor : public Building {
    ENG_TYPE(Floor, Building)

public:
    static void Reflect(eng::Reflector<Floor>& r);

    eng::Ref<eng::GameObject> airWall;

    void OnRelativeBuildingsEnough() override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
};

}  // namespace RKGame
