#pragma once
// The per-player list of enabled animators and skeleton animations, advanced once a frame in
// FramePhase::Animation (after tweens, before LateUpdate).
#include <vector>

#include "engine/Player.h"

namespace eng {

class Animator;
class SkeletonAnimation;

class AnimationWorld : public PlayerService {
public:
    AnimationWorld();
    /// The current player's world, or null when there is no player or it has none yet.
    static AnimationWorld* Find();

    void Add(Animator* a) { animators_.Add(a); }
    void Remove(Animator* a) { animators_.Remove(a); }
    void Add(SkeletonAnimation* s) { skeletons_.Add(s); }
    void Remove(SkeletonAnimation* s) { skeletons_.Remove(s); }
    size_t animatorCount() const { return animators_.live; }

    void Step();

private:
    template <class T>
    struct List {
        std::vector<T*> items;
        size_t live = 0;
        int iterating = 0;
        void Add(T* t) {
            items.push_back(t);
            ++live;
        }
        void Remove(T* t) {
            for (auto& p : items)
                if (p == t) {
                    p = nullptr;
                    --live;
                    break;
                }
            if (iterating == 0) Compact();
        }
        void Compact() { std::erase(items, nullptr); }
        template <class Fn>
        void ForEach(Fn&& fn) {
            ++iterating;
            // Items added meanwhile wait for the next frame.
            const size_t n = items.size();
            for (size_t i = 0; i < n; ++i)
                if (T* t = items[i]) fn(t);
            if (--iterating == 0) Compact();
        }
    };
    List<Animator> animators_;
    List<SkeletonAnimation> skeletons_;
};

}  // namespace eng
