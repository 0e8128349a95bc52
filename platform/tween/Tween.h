#pragma once
// Tweens for game code: moves, rotations, scales, jumps, fades, colours, material values, UI rects and
// any float/vector/colour behind a getter and setter, plus sequences of them.
//
//   tween::Move(transform(), {0, 2, 0}, 0.5f).SetEase(tween::Ease::OutBack).OnComplete([] { ... });
//   auto s = tween::NewSequence();
//   s.Append(tween::Scale(t, 1.2f, 0.1f)).Append(tween::Scale(t, 1.0f, 0.1f)).SetLoops(-1);
//
// Tweens run in the player's Tweens phase. Start values are read when a tween starts (after its
// delay). A tween whose target is destroyed stops without calling anything. Handles are weak: calls
// on a finished or killed tween do nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/Math.h"
#include "tween/Ease.h"

namespace eng {
class Object;
class Transform;
class RectTransform;
class CanvasGroup;
class Graphic;
class Material;
}  // namespace eng

namespace tween {

enum class LoopType {
    Restart,      ///< each loop starts over from the start value
    Yoyo,         ///< every other loop plays backwards
    Incremental,  ///< each loop carries on from where the last ended
};

using Callback = std::function<void()>;

class TweenEngine;

/// What every tween and sequence handle can do.
class Handle {
public:
    Handle() = default;

    bool IsActive() const;   ///< neither finished nor killed
    bool IsPlaying() const;  ///< active and not paused
    /// Stops now; with `complete` it first jumps to the end and fires OnComplete. OnKill fires either way.
    /// Completing from inside the tween's own callbacks (or its children's) happens once that step returns.
    void Kill(bool complete = false);
    /// Jumps to the end, fires OnComplete and ends.
    void Complete() { Kill(true); }
    void Pause();
    void Play();
    /// One loop's length in seconds (for a sequence, its timeline), without the delay.
    float Duration() const;

    bool operator==(const Handle&) const = default;

protected:
    friend class TweenEngine;
    void SetEaseImpl(Ease e);
    void SetDelayImpl(float seconds);
    void SetLoopsImpl(int loops, LoopType type);
    void SetUpdateImpl(bool unscaled);
    void SetTimeScaleImpl(float scale);
    void SetTargetImpl(eng::Object* target);
    void SetCallback(int which, Callback fn);

    uint32_t slot_ = 0;
    uint32_t serial_ = 0;  ///< 0 for an empty handle
};

/// Chainable settings, returning the handle itself so calls line up.
template <class Self>
class Controls : public Handle {
public:
    Self SetEase(Ease e) {
        SetEaseImpl(e);
        return self();
    }
    /// Ignored once the tween has started.
    Self SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    /// `loops` of -1 repeats forever.
    Self SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    /// true: runs on unscaled time, ignoring Time's timeScale.
    Self SetUpdate(bool unscaled) {
        SetUpdateImpl(unscaled);
        return self();
    }
    Self SetTimeScale(float scale) {
        SetTimeScaleImpl(scale);
        return self();
    }
    /// Ties the tween to an object: it stops silently when the object dies, and KillAll finds it.
    Self SetTarget(eng::Object* target) {
        SetTargetImpl(target);
        return self();
    }
    Self OnStart(Callback fn) {
        SetCallback(0, std::move(fn));
        return self();
    }
    Self OnUpdate(Callback fn) {
        SetCallback(1, std::move(fn));
        return self();
    }
    Self OnComplete(Callback fn) {
        SetCallback(2, std::move(fn));
        return self();
    }
    Self OnKill(Callback fn) {
        SetCallback(3, std::move(fn));
        return self();
    }

private:
    Self self() const { return static_cast<const Self&>(*this); }
};

class Tween : public Controls<Tween> {};

/// A timeline of tweens, intervals and callbacks. Tweens added to it are driven by it alone.
/// Build it before it starts: additions after its first update are refused with a warning.
/// Completing a sequence plays the rest of its timeline at once, callbacks included.
class Sequence : public Controls<Sequence> {
public:
    Sequence Append(const Handle& t);
    Sequence Prepend(const Handle& t);
    /// At the start of the element added last (tween, interval or callback).
    Sequence Join(const Handle& t);
    Sequence Insert(float atTime, const Handle& t);
    Sequence AppendInterval(float seconds);
    Sequence PrependInterval(float seconds);
    Sequence AppendCallback(Callback fn);
    Sequence InsertCallback(float atTime, Callback fn);
};

// ---- settings ----

/// Reserves room for this many tweens (sequences included) and sequences; more still grow the pools.
void SetCapacity(int tweens, int sequences);
struct Capacity {
    int tweens = 0;
    int sequences = 0;
};
Capacity GetCapacity();
/// Ease given to tweens created from now on (sequences start Linear).
void SetDefaultEase(Ease ease);
Ease DefaultEase();
/// Live tweens and sequences, those inside sequences included.
int ActiveCount();

/// Kills the tweens of a target; for a GameObject also those of its components. Returns how many.
int KillAll(const eng::Object* target, bool complete = false);
int KillAll(const std::shared_ptr<eng::Material>& material, bool complete = false);
/// Every tween and sequence.
int KillAll();
int CompleteAll();

// ---- transforms ----

Tween Move(eng::Transform* t, eng::Vector3 to, float duration);
Tween LocalMove(eng::Transform* t, eng::Vector3 to, float duration);
Tween MoveX(eng::Transform* t, float to, float duration);
Tween MoveY(eng::Transform* t, float to, float duration);
Tween MoveZ(eng::Transform* t, float to, float duration);
Tween LocalMoveX(eng::Transform* t, float to, float duration);
Tween LocalMoveY(eng::Transform* t, float to, float duration);
Tween LocalMoveZ(eng::Transform* t, float to, float duration);
/// To absolute Euler angles, the short way round on each axis.
Tween Rotate(eng::Transform* t, eng::Vector3 euler, float duration);
Tween LocalRotate(eng::Transform* t, eng::Vector3 euler, float duration);
/// By Euler angles from the start rotation; may turn beyond 360.
Tween RotateBy(eng::Transform* t, eng::Vector3 by, float duration);
Tween LocalRotateBy(eng::Transform* t, eng::Vector3 by, float duration);
/// Turns about the world axes by `by`, adding to whatever else rotates the transform meanwhile.
Tween RotateAdd(eng::Transform* t, eng::Vector3 by, float duration);
/// Turns to face a world point (fixed when the tween starts).
Tween LookAt(eng::Transform* t, eng::Vector3 point, float duration, eng::Vector3 up = eng::Vector3::up());
Tween Scale(eng::Transform* t, eng::Vector3 to, float duration);
Tween Scale(eng::Transform* t, float to, float duration);
/// Jumps `jumps` times to a world position: parabolic arcs `power` high on Y while X and Z move straight.
Tween Jump(eng::Transform* t, eng::Vector3 to, float power, int jumps, float duration);
Tween LocalJump(eng::Transform* t, eng::Vector3 to, float power, int jumps, float duration);

// ---- UI and materials ----

Tween Fade(eng::CanvasGroup* group, float to, float duration);
Tween Fade(eng::Graphic* graphic, float to, float duration);
Tween ColorTo(eng::Graphic* graphic, eng::Color to, float duration);
Tween SizeDelta(eng::RectTransform* rt, eng::Vector2 to, float duration);
Tween AnchorPos(eng::RectTransform* rt, eng::Vector2 to, float duration);
Tween MaterialFloat(const std::shared_ptr<eng::Material>& m, float to, float duration, std::string property);
Tween MaterialColor(const std::shared_ptr<eng::Material>& m, eng::Color to, float duration,
                    std::string property = "_Color");
Tween MaterialOffset(const std::shared_ptr<eng::Material>& m, eng::Vector2 to, float duration,
                     std::string property = "_MainTex");

// ---- anything else ----

template <class T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, eng::Vector2> || std::is_same_v<T, eng::Vector3> ||
    std::is_same_v<T, eng::Color>;

/// Tweens a value reached through a getter and setter; the value type follows `to`.
/// Use SetTarget to tie it to the object the setter writes to.
template <TweenValue T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter, T to,
         float duration);

Sequence NewSequence();

}  // namespace tween
