/*
 * Runs a building that opens the upgrade form when the player's collider enters and closes it when
 * the collider leaves. The form is given a callback to BossExit, which sets the boss down at the
 * exit point. Each spawn also picks the decoration for the user's level and starts the clerk's
 * idle loop. Hide and PlayUnlockEffect work on the model root alone, one shrinking it to nothing
 * and the other growing it in.
 */
#include "world/FactoryImprovement.h"

#include <functional>

#include "world/actors/Joystick.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "shell/GameEntry.h"
#include "tween/Tween.h"
#include "ui/UIComponentExtend.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/UnitCreator.h"

namespace RKGame {

void FactoryImprovement::Reflect(eng::Reflector<FactoryImprovement>& r) {
    r.Field("ExitPoint", &FactoryImprovement::ExitPoint)
        .Field("parent", &FactoryImprovement::parent)
        .Field("levelObjs", &FactoryImprovement::levelObjs)
        .Field("animator", &FactoryImprovement::animator);
}

void FactoryImprovement::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    ShowLevelObjects();
    // A reused building could still have the loop of its last life running, and the clerk would
    // then be restarted by two of them.
    StopAllCoroutines();
    StartCoroutine(ClerkLoop());
}

void FactoryImprovement::ShowLevelObjects() {
    UserProxy* user = ProxyManager::UserProxy();
    const int level = user ? user->Level() : 0;
    // Exactly one decoration fits a level: level 4 shows levelObjs[1] and turns the others off,
    // while levels below 3 show none.
    for (size_t i = 0; i < levelObjs.size(); ++i)
        if (eng::GameObject* obj = levelObjs[i].get())
            obj->SetActive(level == static_cast<int>(i) + FirstDecoratedLevel);
}

eng::Routine FactoryImprovement::ClerkLoop() {
    for (;;) {
        co_await eng::WaitSeconds(ClerkIdleSeconds);
        if (eng::Animator* clerk = animator.get()) clerk->Play(ClerkIdleState);
    }
}

void FactoryImprovement::TriggerEnter(eng::Collider& other) {
    Building::TriggerEnter(other);
    if (!other.CompareTag("Player")) return;
    // The form can outlast this building's stay on the floor. The reference is tied to the present
    // life, so a late callback does nothing instead of moving the boss from a recycled building.
    SpawnRef<FactoryImprovement> life(this);
    UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::UIFactoryImprovement, std::function<void()>([life] {
                                      if (FactoryImprovement* self = life.get()) self->BossExit();
                                  }));
    if (Joystick* joystick = Joystick::Instance()) joystick->StopBossMoving();
}

void FactoryImprovement::TriggerExit(eng::Collider& other) {
    Building::TriggerExit(other);
    if (!other.CompareTag("Player")) return;
    UIComponentExtend::CloseUIForm(GameEntry::UI(), UIFormType::UIFactoryImprovement);
}

void FactoryImprovement::BossExit() {
    GameManager* gm = GameManager::Instance();
    // This is the vehicle's transform while the boss rides, so both are moved out together.
    eng::Transform* boss = gm ? gm->GetBossTransform() : nullptr;
    eng::Transform* exit = ExitPoint.get();
    if (!boss || !exit) return;
    boss->set_position(exit->position());
}

void FactoryImprovement::Hide() {
    // Zero scale makes the model vanish while its object stays active.
    if (eng::Transform* model = parent.get()) model->set_localScale({0, 0, 0});
}

void FactoryImprovement::PlayUnlockEffect() {
    eng::Transform* model = parent.get();
    if (!model) return;
    GrowInWithEffect(*model);
}

}  // namespace RKGame
