/*
 * Implements the calls that create and control tweens on top of TweenEngine, which owns the nodes.
 * Creating functions check their target, make a node with up to four end values and then write any
 * extra settings onto it. Handles hold just a slot and a serial, so each later call looks the node
 * up again and does nothing if it is gone. Sequence calls pass both handles on to the engine.
 */
#include "tween/Tween.h"

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tween/Packed.h"
#include "tween/TweenEngine.h"

namespace tween {
namespace {

using Node = TweenEngine::Node;

// Uses Find, which may return null, so asking about a handle works without an engine. The pointer
// is meant for immediate use and is not stored in the handle.
Node* Resolve(const Handle& h) {
    TweenEngine* e = TweenEngine::Find();
    if (!e) return nullptr;
    auto [slot, serial] = TweenEngine::Id(h);
    return e->Lookup(slot, serial);
}

// Logs the calling function's name and returns a default-constructed handle; no node is made.
Tween Null(const char* what) {
    eng::Debug::LogError(std::string("tween::") + what + ": the target is null");
    return {};
}

// Unused end values stay 0, so the engine receives four floats for every kind.
Tween Make(Kind kind, eng::Object* target, float duration, float a = 0, float b = 0, float c = 0, float d = 0) {
    const float to[4] = {a, b, c, d};
    return TweenEngine::Get().MakeTween(kind, target, duration, to);
}

// The end value goes in the first float and the axis on the node: MoveY to 5 makes end values {5,
// 0, 0, 0} with axis 1.
Tween MoveAxis(const char* what, eng::Transform* t, int axis, bool local, float to, float duration) {
    if (!t) return Null(what);
    Tween tw = Make(local ? Kind::LocalPositionAxis : Kind::PositionAxis, t, duration, to);
    Resolve(tw)->axis = static_cast<uint8_t>(axis);
    return tw;
}

Tween Rotation(const char* what, eng::Transform* t, bool local, bool relative, eng::Vector3 e, float duration) {
    if (!t) return Null(what);
    Tween tw = Make(local ? Kind::LocalRotation : Kind::Rotation, t, duration, e.x, e.y, e.z);
    // Rotate and RotateBy share one kind per space; this flag alone tells an end rotation from an
    // amount to turn by.
    Resolve(tw)->relative = relative;
    return tw;
}

Tween JumpTo(const char* what, eng::Transform* t, bool local, eng::Vector3 to, float power, int jumps, float duration) {
    if (!t) return Null(what);
    Tween tw = Make(local ? Kind::LocalJump : Kind::Jump, t, duration, to.x, to.y, to.z);
    Node* n = Resolve(tw);
    n->extra[0] = power;
    // At least one jump is stored, so 0 or -3 becomes 1. The count shares the float array with the
    // jump power.
    n->extra[1] = static_cast<float>(std::max(1, jumps));
    return tw;
}

Tween OnMaterial(const char* what, Kind kind, const std::shared_ptr<eng::Material>& m, const float (&to)[4],
                 float duration, std::string property) {
    if (!m) return Null(what);
    // A missing property only warns; the tween is still made.
    if (!m->HasProperty(property))
        eng::Debug::LogWarning(std::string("tween::") + what + ": material " + m->name() + " has no property " +
                               property);
    Tween tw = Make(kind, nullptr, duration, to[0], to[1], to[2], to[3]);
    Node* n = Resolve(tw);
    // A material is passed here as a shared pointer rather than as the engine target, so the node
    // keeps it alive for as long as it holds this reference. The raw pointer beside it is the same
    // value that KillAll for a material searches with.
    n->material = m;
    n->materialKey = m.get();
    n->property = std::move(property);
    return tw;
}

}  // namespace

// ---- handles ----

bool Handle::IsActive() const { return Resolve(*this) != nullptr; }

// Only the paused flag counts, so a tween still waiting out its delay is reported as playing.
bool Handle::IsPlaying() const {
    Node* n = Resolve(*this);
    return n && !n->paused;
}

void Handle::Kill(bool complete) {
    if (TweenEngine* e = TweenEngine::Find()) e->Kill(slot_, serial_, complete);
}

void Handle::Pause() {
    if (Node* n = Resolve(*this)) n->paused = true;
}

void Handle::Play() {
    if (Node* n = Resolve(*this)) n->paused = false;
}

// A handle whose node is gone reports 0.
float Handle::Duration() const {
    Node* n = Resolve(*this);
    return n ? n->duration : 0.0f;
}

void Handle::SetEaseImpl(Ease e) {
    if (Node* n = Resolve(*this)) n->ease = e;
}

void Handle::SetDelayImpl(float seconds) {
    // The delay can change only until the tween starts. Negative, infinite and NaN values become
    // 0.
    if (Node* n = Resolve(*this); n && !n->started) n->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
}

void Handle::SetLoopsImpl(int loops, LoopType type) {
    if (Node* n = Resolve(*this)) {
        // Every negative count is stored as -1 and 0 becomes 1: -5 gives -1, 0 gives 1 and 3 stays
        // 3.
        n->loops = loops < 0 ? -1 : std::max(1, loops);
        n->loopType = type;
    }
}

void Handle::SetUpdateImpl(bool unscaled) {
    if (Node* n = Resolve(*this)) n->unscaled = unscaled;
}

void Handle::SetTimeScaleImpl(float scale) {
    // A negative scale becomes 0, while an infinite or NaN one falls back to normal speed, 1.
    if (Node* n = Resolve(*this)) n->timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}

void Handle::SetTargetImpl(eng::Object* target) {
    // A successful Resolve proves that the engine exists, so the result of Find needs no check of
    // its own.
    if (Resolve(*this)) TweenEngine::Find()->SetLink(slot_, target);
}

void Handle::SetCallback(int which, Callback fn) {
    Node* n = Resolve(*this);
    if (!n) return;
    // The order of this table defines the index: 0 start, 1 update, 2 complete, 3 kill. Callers
    // must pass 0 to 3 and change together with it.
    Callback Node::*slots[] = {&Node::onStart, &Node::onUpdate, &Node::onComplete, &Node::onKill};
    n->*slots[which] = std::move(fn);
    // Counts every replacement, even by an empty function, so a change shows without comparing
    // callbacks.
    ++n->callbackEdits;
}

// ---- sequences ----

namespace {
// Gives the engine only while the sequence itself is live. Edits to a finished sequence are
// therefore ignored, yet the calls still return the handle and can be chained. The added tween's
// handle is not checked here.
TweenEngine* EngineFor(const Handle& h) { return Resolve(h) ? TweenEngine::Find() : nullptr; }
}  // namespace

Sequence Sequence::Append(const Handle& t) {
    if (auto* e = EngineFor(*this)) e->AddToSequence(*this, t, TweenEngine::Place::Append, 0);
    return *this;
}
Sequence Sequence::Prepend(const Handle& t) {
    if (auto* e = EngineFor(*this)) e->AddToSequence(*this, t, TweenEngine::Place::Prepend, 0);
    return *this;
}
Sequence Sequence::Join(const Handle& t) {
    if (auto* e = EngineFor(*this)) e->AddToSequence(*this, t, TweenEngine::Place::Join, 0);
    return *this;
}
// Of the four ways to place a tween, this one alone passes a time; the others pass 0.
Sequence Sequence::Insert(float atTime, const Handle& t) {
    if (auto* e = EngineFor(*this)) e->AddToSequence(*this, t, TweenEngine::Place::Insert, atTime);
    return *this;
}
// The last argument picks the end of the sequence: false appends the gap, true puts it in front.
Sequence Sequence::AppendInterval(float seconds) {
    if (auto* e = EngineFor(*this)) e->AddInterval(*this, seconds, false);
    return *this;
}
Sequence Sequence::PrependInterval(float seconds) {
    if (auto* e = EngineFor(*this)) e->AddInterval(*this, seconds, true);
    return *this;
}
// Here the flag is true and the time is a plain 0; InsertCallback passes false with a real time.
Sequence Sequence::AppendCallback(Callback fn) {
    if (auto* e = EngineFor(*this)) e->AddCallback(*this, std::move(fn), 0, true);
    return *this;
}
Sequence Sequence::InsertCallback(float atTime, Callback fn) {
    if (auto* e = EngineFor(*this)) e->AddCallback(*this, std::move(fn), atTime, false);
    return *this;
}

Sequence NewSequence() { return TweenEngine::Get().MakeSequence(); }

// ---- settings ----

void SetCapacity(int tweens, int sequences) { TweenEngine::Get().SetCapacity(tweens, sequences); }
Capacity GetCapacity() { return TweenEngine::Get().GetCapacity(); }
void SetDefaultEase(Ease ease) { TweenEngine::Get().set_defaultEase(ease); }
Ease DefaultEase() { return TweenEngine::Get().defaultEase(); }

int ActiveCount() {
    TweenEngine* e = TweenEngine::Find();
    return e ? e->liveCount() : 0;
}

// Returns 0 for a null target before asking the engine, because key 0 is what the other overloads
// pass when they select by something else. The const_cast is needed only to build the Ref whose
// key is searched for.
int KillAll(const eng::Object* target, bool complete) {
    TweenEngine* e = TweenEngine::Find();
    if (!e || !target) return 0;
    return e->KillWhere(eng::Ref<eng::Object>(const_cast<eng::Object*>(target)).key(), nullptr, false, complete);
}

int KillAll(const std::shared_ptr<eng::Material>& material, bool complete) {
    TweenEngine* e = TweenEngine::Find();
    return e && material ? e->KillWhere(0, material.get(), false, complete) : 0;
}

// The third argument selects every tween regardless of target or material. CompleteAll differs
// only in the last one, which asks for completion.
int KillAll() {
    TweenEngine* e = TweenEngine::Find();
    return e ? e->KillWhere(0, nullptr, true, false) : 0;
}

int CompleteAll() {
    TweenEngine* e = TweenEngine::Find();
    return e ? e->KillWhere(0, nullptr, true, true) : 0;
}

// ---- transforms ----

Tween Move(eng::Transform* t, eng::Vector3 to, float duration) {
    return t ? Make(Kind::Position, t, duration, to.x, to.y, to.z) : Null("Move");
}
Tween LocalMove(eng::Transform* t, eng::Vector3 to, float duration) {
    return t ? Make(Kind::LocalPosition, t, duration, to.x, to.y, to.z) : Null("LocalMove");
}
Tween MoveX(eng::Transform* t, float to, float duration) { return MoveAxis("MoveX", t, 0, false, to, duration); }
Tween MoveY(eng::Transform* t, float to, float duration) { return MoveAxis("MoveY", t, 1, false, to, duration); }
Tween MoveZ(eng::Transform* t, float to, float duration) { return MoveAxis("MoveZ", t, 2, false, to, duration); }
Tween LocalMoveX(eng::Transform* t, float to, float duration) {
    return MoveAxis("LocalMoveX", t, 0, true, to, duration);
}
Tween LocalMoveY(eng::Transform* t, float to, float duration) {
    return MoveAxis("LocalMoveY", t, 1, true, to, duration);
}
Tween LocalMoveZ(eng::Transform* t, float to, float duration) {
    return MoveAxis("LocalMoveZ", t, 2, true, to, duration);
}

Tween Rotate(eng::Transform* t, eng::Vector3 euler, float duration) {
    return Rotation("Rotate", t, false, false, euler, duration);
}
Tween LocalRotate(eng::Transform* t, eng::Vector3 euler, float duration) {
    return Rotation("LocalRotate", t, true, false, euler, duration);
}
Tween RotateBy(eng::Transform* t, eng::Vector3 by, float duration) {
    return Rotation("RotateBy", t, false, true, by, duration);
}
Tween LocalRotateBy(eng::Transform* t, eng::Vector3 by, float duration) {
    return Rotation("LocalRotateBy", t, true, true, by, duration);
}
// Has a kind of its own and, unlike RotateBy, does not set the relative flag.
Tween RotateAdd(eng::Transform* t, eng::Vector3 by, float duration) {
    return t ? Make(Kind::RotationAdd, t, duration, by.x, by.y, by.z) : Null("RotateAdd");
}

Tween LookAt(eng::Transform* t, eng::Vector3 point, float duration, eng::Vector3 up) {
    if (!t) return Null("LookAt");
    Tween tw = Make(Kind::LookAt, t, duration, point.x, point.y, point.z);
    Node* n = Resolve(tw);
    // The end values already hold the point to look at, so the up direction travels in the extra
    // floats.
    n->extra[0] = up.x;
    n->extra[1] = up.y;
    n->extra[2] = up.z;
    return tw;
}

Tween Scale(eng::Transform* t, eng::Vector3 to, float duration) {
    return t ? Make(Kind::Scale, t, duration, to.x, to.y, to.z) : Null("Scale");
}
// One factor for all three axes; a null transform is reported by the overload it calls.
Tween Scale(eng::Transform* t, float to, float duration) { return Scale(t, eng::Vector3{to, to, to}, duration); }

Tween Jump(eng::Transform* t, eng::Vector3 to, float power, int jumps, float duration) {
    return JumpTo("Jump", t, false, to, power, jumps, duration);
}
Tween LocalJump(eng::Transform* t, eng::Vector3 to, float power, int jumps, float duration) {
    return JumpTo("LocalJump", t, true, to, power, jumps, duration);
}

// ---- UI and materials ----

Tween Fade(eng::CanvasGroup* group, float to, float duration) {
    return group ? Make(Kind::GroupAlpha, group, duration, to) : Null("Fade");
}
// Passes a single end value, the alpha; ColorTo is the one that sends all four channels.
Tween Fade(eng::Graphic* graphic, float to, float duration) {
    return graphic ? Make(Kind::GraphicAlpha, graphic, duration, to) : Null("Fade");
}
Tween ColorTo(eng::Graphic* graphic, eng::Color to, float duration) {
    return graphic ? Make(Kind::GraphicColor, graphic, duration, to.r, to.g, to.b, to.a) : Null("ColorTo");
}
Tween SizeDelta(eng::RectTransform* rt, eng::Vector2 to, float duration) {
    return rt ? Make(Kind::SizeDelta, rt, duration, to.x, to.y) : Null("SizeDelta");
}
Tween AnchorPos(eng::RectTransform* rt, eng::Vector2 to, float duration) {
    return rt ? Make(Kind::AnchorPos, rt, duration, to.x, to.y) : Null("AnchorPos");
}

// The zeros only fill the four-float array; the kind determines how many of them matter.
Tween MaterialFloat(const std::shared_ptr<eng::Material>& m, float to, float duration, std::string property) {
    return OnMaterial("MaterialFloat", Kind::MaterialFloat, m, {to, 0, 0, 0}, duration, std::move(property));
}
Tween MaterialColor(const std::shared_ptr<eng::Material>& m, eng::Color to, float duration, std::string property) {
    return OnMaterial("MaterialColor", Kind::MaterialColor, m, {to.r, to.g, to.b, to.a}, duration, std::move(property));
}
Tween MaterialOffset(const std::shared_ptr<eng::Material>& m, eng::Vector2 to, float duration, std::string property) {
    return OnMaterial("MaterialOffset", Kind::MaterialOffset, m, {to.x, to.y, 0, 0}, duration, std::move(property));
}

// ---- getter and setter ----

using packed::Pack;
using packed::Unpack;

// type_identity_t keeps the getter and setter out of type deduction. T comes from the end value
// alone, so plain lambdas can be passed: an end value of 1.0f makes T float.
template <TweenValue T>
Tween To(std::type_identity_t<std::function<T()>> getter, std::type_identity_t<std::function<void(T)>> setter, T to,
         float duration) {
    if (!getter || !setter) {
        eng::Debug::LogError("tween::To: the getter or setter is empty");
        return {};
    }
    float end[4] = {};
    Pack(end, to);
    // No target object is given; SetTargetImpl can link one later.
    Tween tw = TweenEngine::Get().MakeTween(Kind::Custom, nullptr, duration, end);
    Node* n = Resolve(tw);
    // The node works on raw floats, so these wrappers convert to and from T. They own the moved
    // functions, and anything those capture by reference must outlive the tween.
    n->get = [g = std::move(getter)](float* v) { Pack(v, g()); };
    n->set = [s = std::move(setter)](const float* v) {
        T x;
        Unpack(v, x);
        s(x);
    };
    return tw;
}

// The template body is visible only in this source file, so other files can link just these four
// types. A new type needs a line here as well as Pack and Unpack overloads; Quaternion, for one,
// has only Pack.
template Tween To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween To<eng::Vector2>(std::function<eng::Vector2()>, std::function<void(eng::Vector2)>, eng::Vector2, float);
template Tween To<eng::Vector3>(std::function<eng::Vector3()>, std::function<void(eng::Vector3)>, eng::Vector3, float);
template Tween To<eng::Color>(std::function<eng::Color()>, std::function<void(eng::Color)>, eng::Color, float);

}  // namespace tween
