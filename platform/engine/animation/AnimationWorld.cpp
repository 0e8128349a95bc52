/*
 * Steps the registered animators and then the skeleton animations, giving each the scaled or
 * unscaled frame time it asks for. The constructor hooks Step into the player's animation phase,
 * so creating the service is enough to start it.
 */
#include "engine/animation/AnimationWorld.h"

#include "engine/animation/Animator.h"
#include "engine/animation/SkeletonAnimation.h"

namespace eng {

AnimationWorld::AnimationWorld() {
    Player::Get().AddSystem(FramePhase::Animation, [this] { Step(); });
}

AnimationWorld* AnimationWorld::Find() {
    Player* p = Player::Current();
    return p ? p->FindService<AnimationWorld>() : nullptr;
}

void AnimationWorld::Step() {
    const float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    animators_.ForEach(
        [&](Animator* a) { a->Advance(a->updateMode() == AnimatorUpdateMode::UnscaledTime ? unscaled : scaled); });
    skeletons_.ForEach([&](SkeletonAnimation* s) { s->Advance(s->unscaledTime ? unscaled : scaled); });
}

}  // namespace eng
