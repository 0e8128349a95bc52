/*
 * Stages the boss's arrival by lift and opens floor areas. Init poses the cabin and housing,
 * ComeFromPreFloor seats the boss in the cabin and starts the clip, and OnFinishComeUp runs a
 * tween sequence that walks the boss out and then switches the game to Playing. The boss stays a
 * child of the cabin from the ride until that last step. Floor is separate: it drops its wall when
 * its buildings exist and puts it back on despawn.
 */
#include "world/LevelEnvironment.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "world/GameManager.h"

namespace RKGame {

void ComeFromLift::Reflect(eng::Reflector<ComeFromLift>& r) {
    r.Field("animator", &ComeFromLift::animator)
        .Field("floor", &ComeFromLift::floor)
        .Field("outside", &ComeFromLift::outside)
        .Field("parent", &ComeFromLift::parent)
        .Method("OnFinishComeUp", &ComeFromLift::OnFinishComeUp);
}

void ComeFromLift::Init(bool liftdown) {
    if (auto* cabin = floor.get()) {
        const eng::Vector3 p = cabin->localPosition();
        cabin->set_localPosition({p.x, p.y, liftdown ? -10.0f : 0.0f});
    }
    if (auto* housing = parent.get()) housing->set_localScale(liftdown ? eng::Vector3{1, 1, 1} : eng::Vector3{0, 0, 0});
}

void ComeFromLift::ComeFromPreFloor() {
    if (auto* anim = animator.get()) anim->Play("ComeFromPreFloor");
    GameManager* gm = GameManager::Instance();
    eng::Transform* boss = gm ? gm->GetBossTransform() : nullptr;
    eng::Transform* cabin = floor.get();
    if (!boss) return;
    boss->LookAt(eng::Vector3{0, 0, -1});
    if (cabin) {
        boss->SetParent(cabin, true);
        // Zeroed after the parenting, so that it means the cabin's origin and the boss is carried
        // along as the cabin moves.
        boss->set_localPosition({0, 0, 0});
    }
}

void ComeFromLift::OnFinishComeUp() {
    if (auto* anim = animator.get()) anim->Play("DoorOpen");
    // An earlier walk is stopped first; otherwise two sequences would move the boss at once.
    walkOut_.Kill();
    GameManager* gm = GameManager::Instance();
    eng::Ref<eng::Transform> boss = gm ? gm->GetBossTransform() : nullptr;
    eng::Ref<ComeFromLift> self(this);
    auto s = tween::NewSequence();
    s.AppendInterval(DoorOpenWait);
    s.AppendCallback([] {
        if (GameManager* g = GameManager::Instance()) g->SetBossVelocity({50, 0});
    });
    if (boss && outside) {
        s.Append(tween::Move(boss.get(), outside->position(), WalkOutSeconds).SetEase(tween::Ease::Linear));
        // Insert takes a time from the sequence's start, so the turn runs beside the walk, from
        // 1.3 s to 1.6 s, while the walk lasts until 2.3 s.
        s.Insert(DoorOpenWait, tween::LookAt(boss.get(), outside->position(), 0.3f).SetEase(tween::Ease::Linear));
    } else {
        s.AppendInterval(WalkOutSeconds);
    }
    s.AppendCallback([self] {
        if (!self) return;
        if (auto* anim = self->animator.get()) anim->Play("DoorClose2");
        if (GameManager* g = GameManager::Instance()) g->SetBossVelocity({0, 0});
    });
    s.AppendInterval(1.0f);
    // Runs 3.3 s after the start. Play begins and the boss is detached even if the lift is gone by
    // then, so neither depends on self.
    s.AppendCallback([self, boss] {
        if (GameManager* g = GameManager::Instance()) g->SetGameState(GameState::Playing);
        if (auto* b = boss.get()) b->SetParent(nullptr, true);
        if (self && self->parent)
            tween::Scale(self->parent.get(), eng::Vector3{0, 0, 0}, 0.5f).SetEase(tween::Ease::InBack);
    });
    walkOut_ = s;
}

void ComeFromLift::OnDestroy() { walkOut_.Kill(); }

void LevelEnvironment::Reflect(eng::Reflector<LevelEnvironment>& r) { r.Field("lift", &LevelEnvironment::lift); }

eng::Transform* LevelEnvironment::liftPosition() const {
    if (auto* l = lift.get()) return l->transform();
    return transform();
}

void LevelEnvironment::Init(bool liftdown) {
    if (auto* l = lift.get()) l->Init(liftdown);
}

void Floor::Reflect(eng::Reflector<Floor>& r) { r.Field("airWall", &Floor::airWall); }

void Floor::OnRelativeBuildingsEnough() {
    Building::OnRelativeBuildingsEnough();
    // A floor that lists no buildings keeps its wall, even though the base call has run.
    if (!relativeBuildings.empty())
        if (auto* wall = airWall.get()) wall->SetActive(false);
}

void Floor::OnDeSpawn(PrefabPoolManager& ppm) {
    Building::OnDeSpawn(ppm);
    // The pooled object may serve again, so its next use has to start closed.
    if (auto* wall = airWall.get()) wall->SetActive(true);
}

}  // namespace RKGame
