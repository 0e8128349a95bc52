/*
 * Runs tweens frame by frame from pooled records that handles name by slot and serial. Tick
 * advances each playing top-level record; Advance and Step turn its position into a loop and an
 * eased factor, then either write a value through Apply or play a sequence's entries through
 * RenderTimeline, which advances the children. Callbacks can kill, create or change tweens, so the
 * code checks afterwards that the record still lives. Ending a tween only marks it dead; Tick
 * frees the record later, as callers up the stack may still hold references to it. Those
 * references also need pools that keep records in place when they grow.
 */
#include "tween/TweenEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tween/Packed.h"

namespace tween {
namespace {

// Process-wide, so a handle kept across players never matches a record of a newer one.
uint32_t g_serial = 0;
// Skips 0 when the counter wraps, because serial 0 means an empty handle and Lookup rejects it.
uint32_t NextSerial() {
    if (++g_serial == 0) ++g_serial;
    return g_serial;
}

// Logs what a callback throws and carries on, so the bookkeeping after the call, such as the depth
// count in Advance, still runs and the other tweens get their turn.
template <class Fn>
void Guarded(Fn&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        eng::Debug::LogException(e);
    } catch (...) {
        eng::Debug::LogException("unknown exception in a tween callback");
    }
}

// A component yields the key of its game object, which is how a kill on the object also reaches
// tweens made on its components. Null gives 0, which Index ignores.
uint64_t OwnerKey(eng::Object* o) {
    if (!o) return 0;
    if (auto* c = dynamic_cast<eng::Component*>(o)) return eng::Ref<eng::Object>(c->gameObject()).key();
    return eng::Ref<eng::Object>(o).key();
}

using packed::Pack;
eng::Vector3 V3(const float* v) { return {v[0], v[1], v[2]}; }
eng::Quaternion Q(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// Unlike Quaternion::Slerp this does not clamp, so overshooting eases overshoot the turn too.
eng::Quaternion SlerpUnclamped(eng::Quaternion a, eng::Quaternion b, float t) {
    float d = eng::Quaternion::Dot(a, b);
    // A quaternion and its negative are the same rotation; flipping the sign picks the shorter way
    // round.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    // For nearly equal rotations sin(th) approaches 0 and the division would blow up, so the plain
    // linear weights stay. Otherwise t may pass 1: with th at 90 degrees and t = 1.1 the weights
    // are about -0.16 and 0.99, a turn of 99 degrees.
    if (d < 0.9995f) {
        float th = std::acos(d), s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    return eng::Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

eng::Transform* AsTransform(eng::Object* o) { return static_cast<eng::Transform*>(o); }
eng::RectTransform* AsRect(eng::Object* o) { return static_cast<eng::RectTransform*>(o); }

}  // namespace

TweenEngine::TweenEngine() {
    systemId_ = eng::Player::Get().AddSystem(eng::FramePhase::Tweens, [this] { Tick(); });
}

// dying_ is set first so that Find returns null from here on. The player itself may be gone
// already, hence Current rather than Get.
TweenEngine::~TweenEngine() {
    dying_ = true;
    if (eng::Player* p = eng::Player::Current()) p->RemoveSystem(systemId_);
}

TweenEngine& TweenEngine::Get() { return eng::Player::Get().Service<TweenEngine>(); }

// Unlike Get, uses only a service that already exists and may return null, for callers that must
// not bring an engine to life.
TweenEngine* TweenEngine::Find() {
    eng::Player* p = eng::Player::Current();
    TweenEngine* e = p ? p->FindService<TweenEngine>() : nullptr;
    return e && !e->dying_ ? e : nullptr;
}

// ---- records ----

TweenEngine::Node* TweenEngine::Lookup(uint32_t slot, uint32_t serial) {
    // The serial tells a reused slot from the one the handle was made for. A record that is dead
    // but not yet freed is not found either.
    if (serial == 0 || slot >= nodes_.used()) return nullptr;
    Node& n = nodes_[slot];
    return n.serial == serial && n.state == State::Alive ? &n : nullptr;
}

// Used after callbacks to see whether they ended the tween. There is no range check, so the slot
// must be one already in use.
bool TweenEngine::Alive(uint32_t slot, uint32_t serial) const {
    const Node& n = nodes_[slot];
    return n.serial == serial && n.state == State::Alive;
}

// A nonzero key with an empty reference means the object existed and was destroyed; a zero key
// means none was ever set, which does not stop the tween.
bool TweenEngine::TargetsAlive(const Node& n) const {
    if (n.target.key() && !n.target) return false;
    if (n.link.key() && !n.link) return false;
    return !n.materialKey || !n.material.expired();
}

Tween TweenEngine::MakeTween(Kind kind, eng::Object* target, float duration, const float (&to)[4]) {
    uint32_t slot = nodes_.Acquire();
    Node& n = nodes_[slot];
    n.serial = NextSerial();
    n.state = State::Alive;
    n.kind = kind;
    n.ease = defaultEase_;
    // Negative, infinite and NaN durations become 0, and such a tween finishes on the first step
    // after its delay.
    n.duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    std::copy(std::begin(to), std::end(to), n.to);
    n.target = target;
    n.targetOwner = OwnerKey(target);
    // Both keys are indexed and may be equal, in which case the slot is listed twice. KillWhere
    // removes such duplicates and Release unindexes once per key.
    Index(n.target.key(), slot);
    Index(n.targetOwner, slot);
    active_.push_back(slot);
    ++liveCount_;
    return MakeHandle<Tween>(slot, n.serial);
}

// A sequence is an ordinary record plus a timeline. Its duration starts at 0 and grows as elements
// are added.
Sequence TweenEngine::MakeSequence() {
    float none[4] = {};
    Tween t = MakeTween(Kind::Sequence, nullptr, 0, none);
    Node& n = nodes_[t.slot_];
    n.ease = Ease::Linear;
    n.seq = static_cast<int32_t>(timelines_.Acquire());
    return MakeHandle<Sequence>(t.slot_, t.serial_);
}

// Runs one callback and returns whether the tween outlived it; on false the caller must stop
// working on the record. The function is put back only if callbackEdits is unchanged, otherwise
// the member keeps what was set meanwhile.
bool TweenEngine::Invoke(uint32_t slot, Callback Node::*which) {
    Node& n = nodes_[slot];
    const uint32_t serial = n.serial, edits = n.callbackEdits;
    // Moved out while it runs, so the callback may replace itself or kill its tween safely.
    Callback fn = std::move(n.*which);
    Guarded(fn);
    if (!Alive(slot, serial)) return false;
    if (n.callbackEdits == edits) n.*which = std::move(fn);
    return true;
}

// ---- the frame ----

void TweenEngine::Tick() {
    const float scaled = eng::Time::deltaTime(), unscaled = eng::Time::unscaledDeltaTime();
    // Tweens made by callbacks during this pass wait for the next frame.
    const size_t count = active_.size();
    // Goes by index because callbacks may add to active_ and move its storage. Children are
    // skipped here, since their sequence drives them.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t slot = active_[i];
        Node& n = nodes_[slot];
        if (n.state != State::Alive || n.parent >= 0 || n.paused) continue;
        const float dt = (n.unscaled ? unscaled : scaled) * n.timeScale;
        // A tween that has not started goes on even with no time passing, so one without a delay
        // reads and applies its start value while time stands still.
        if (dt <= 0 && n.started) continue;
        const uint32_t serial = n.serial;
        if (!Advance(slot, n.position + dt, 0)) continue;
        // Completion leaves the record alive; only here does a top-level tween that reached its
        // end die, so OnKill comes after OnComplete.
        if (n.completed && Alive(slot, serial)) MarkDead(slot, true);
    }

    // Drop dead and adopted records from the list; free the dead top-level ones afterwards, since
    // freeing runs the destructors of whatever their callbacks captured.
    size_t w = 0;
    for (size_t r = 0; r < active_.size(); ++r) {
        const uint32_t slot = active_[r];
        Node& n = nodes_[slot];
        if (n.state == State::Alive && n.parent < 0)
            active_[w++] = slot;
        else if (n.state == State::Dead && n.parent < 0)
            toRelease_.push_back(slot);
    }
    // The list is cut to size before anything is freed, so a tween created by a destructor during
    // Release lands behind the kept ones instead of being dropped.
    active_.resize(w);
    for (size_t i = 0; i < toRelease_.size(); ++i) Release(toRelease_[i]);
    toRelease_.clear();
}

// Wraps Step with a count of how deep the record is being run. A completion asked for meanwhile
// waits in completeAsked until the outermost step is over, then runs through Kill. False means the
// tween ended and the caller must leave it.
bool TweenEngine::Advance(uint32_t slot, double position, int64_t inc) {
    Node& n = nodes_[slot];
    const uint32_t serial = n.serial;
    ++n.depth;
    bool alive = Step(slot, position, inc);
    --n.depth;
    if (alive && n.depth == 0 && n.completeAsked) {
        n.completeAsked = false;
        Kill(slot, serial, true);
        return false;
    }
    return alive;
}

bool TweenEngine::Step(uint32_t slot, double position, int64_t inc) {
    Node& n = nodes_[slot];
    const uint32_t serial = n.serial;
    // A vanished target ends the tween with notify off, so neither OnComplete nor OnKill fires.
    if (!TargetsAlive(n)) {
        MarkDead(slot, false);
        return false;
    }
    n.position = position;
    double t = position - n.delay;
    // Before its delay is over a tween just waits. One that has started and is sent back to
    // position 0 by Rewind shows its start value instead.
    if (t < 0) {
        if (!n.started) return true;
        t = 0;
    }
    if (!n.started) {
        // Begin must come before the duration is read below, as it settles the length and loop
        // count. Values are captured before onStart runs, so changes made in that callback do not
        // alter the start value.
        n.started = true;
        Begin(n);
        if (n.onStart && !Invoke(slot, &Node::onStart)) return false;
    }

    const double d = n.duration;
    bool done;
    int64_t loop;
    double frac;
    // With d = 2 and 3 loops, t = 5 gives q = 2.5, so loop 2 at 0.5. From t = 6 on it is pinned to
    // loop 2 at 1, rather than the start of a loop 3 that does not exist.
    if (d <= 0 || (n.loops >= 0 && t >= d * n.loops)) {
        done = true;
        loop = std::max(0, n.loops - 1);
        frac = 1;
    } else {
        double q = t / d;
        loop = static_cast<int64_t>(std::floor(q));
        frac = q - static_cast<double>(loop);
        done = false;
    }
    // Mirrored before easing, so the way back retraces the same curve. A tween with two yoyo loops
    // therefore ends on its start value.
    if (n.loopType == LoopType::Yoyo && (loop & 1)) frac = 1 - frac;
    const float eased = Evaluate(n.ease, static_cast<float>(frac));

    if (n.kind == Kind::Sequence) {
        if (!RenderTimeline(slot, loop, eased * n.duration, inc)) return false;
    } else {
        // Whole steps are added to the factor: from 10 to 14, eased 0.25 in loop 2 gives 2.25 and
        // the value 19. inc carries the same shift down from incremental sequences around it.
        int64_t steps = inc + (n.loopType == LoopType::Incremental ? loop : 0);
        Apply(n, eased + static_cast<float>(steps));
    }
    if (n.onUpdate && !Invoke(slot, &Node::onUpdate)) return false;
    // Clearing the flag when the position falls back before the end lets a child fire OnComplete
    // again in the next loop of its sequence, while resting at the end fires it once.
    if (!done) {
        n.completed = false;
    } else if (!n.completed) {
        n.completed = true;
        if (n.onComplete && !Invoke(slot, &Node::onComplete)) return false;
    }
    return Alive(slot, serial);
}

void TweenEngine::Begin(Node& n) {
    if (n.kind == Kind::Sequence) {
        Timeline& s = timelines_[static_cast<uint32_t>(n.seq)];
        // Segment plays entries in list order, so they must be in time order. The stable sort
        // keeps the list order of elements that start together.
        std::stable_sort(s.entries.begin(), s.entries.end(),
                         [](const Entry& a, const Entry& b) { return a.at < b.at; });
        n.duration = s.duration;
    } else {
        Capture(n);
    }
    // With no length there is nothing to repeat, so an endless tween counts as one loop.
    if (n.loops < 0 && n.duration <= 0) n.loops = 1;
}

// ---- sequences ----

bool TweenEngine::RenderTimeline(uint32_t slot, int64_t loop, float pos, int64_t inc) {
    // Plays everything between the last rendered place and the new one. With length 2, going from
    // 1.5 in loop 0 to t = 2.5 plays 1.5 to 2, rewinds, then plays 0 to 0.5; with Yoyo it plays
    // 1.5 to 2 and then 2 back to 1.5.
    Node& n = nodes_[slot];
    Timeline& s = timelines_[static_cast<uint32_t>(n.seq)];
    const bool yoyo = n.loopType == LoopType::Yoyo;
    const float length = n.duration;
    auto startOf = [&](int64_t k) { return yoyo && (k & 1) ? length : 0.0f; };
    auto endOf = [&](int64_t k) { return yoyo && (k & 1) ? 0.0f : length; };
    auto incOf = [&](int64_t k) { return inc + (n.loopType == LoopType::Incremental ? k : 0); };

    int64_t cur = s.entered ? s.loop : 0;
    float curPos = s.entered ? s.pos : 0.0f;
    // inclusive makes callbacks lying exactly at the starting point fire, so one at time 0 is not
    // missed on the first pass.
    bool inclusive = !s.entered;
    s.entered = true;
    if (loop < cur) {
        // Sent back (an outer sequence restarted): start this loop over.
        if (!Rewind(slot, incOf(loop))) return false;
        cur = loop;
        curPos = startOf(loop);
        inclusive = true;
    }
    while (cur < loop) {
        if (!Segment(slot, curPos, endOf(cur), inclusive, incOf(cur))) return false;
        // The skip is an even number, so cur stays odd or even and yoyo directions hold. With cur
        // 1 and loop 10, 8 is added and play resumes at loop 9; callbacks in the skipped loops do
        // not fire.
        ++cur;
        // A huge jump skips whole loops, keeping the direction.
        if (loop - cur > 2) cur += (loop - cur - 1) & ~int64_t(1);
        // Yoyo turns on the spot, and callbacks there have just fired, so they are excluded from
        // the next segment. The other types jump back to 0, so children are reset and callbacks at
        // 0 are due again.
        if (yoyo) {
            inclusive = false;
        } else {
            if (!Rewind(slot, incOf(cur))) return false;
            inclusive = true;
        }
        curPos = startOf(cur);
    }
    if (!Segment(slot, curPos, pos, inclusive, incOf(loop))) return false;
    s.loop = loop;
    s.pos = pos;
    return true;
}

// Plays one stretch inside a single loop, backwards when to is below from. Entries are then
// visited in reverse, so the earlier of two children writing the same value has the last word.
// Children follow the sequence's position alone: their own pause, time scale and unscaled settings
// are not read on this path.
bool TweenEngine::Segment(uint32_t slot, float from, float to, bool inclusive, int64_t inc) {
    if (from == to && !inclusive) return true;
    const uint32_t serial = nodes_[slot].serial;
    Timeline& s = timelines_[static_cast<uint32_t>(nodes_[slot].seq)];
    const bool forward = to >= from;
    const float lo = std::min(from, to), hi = std::max(from, to);
    // Additions are refused once a sequence runs, so the entries stay put while callbacks fire.
    const size_t count = s.entries.size();
    for (size_t j = 0; j < count; ++j) {
        const Entry& e = s.entries[forward ? j : count - 1 - j];
        if (e.child < 0) {
            // The starting point is normally left out and the end included: a callback at 1.0
            // fires on 0.9 to 1.0 and not again on 1.0 to 1.1.
            bool hit = forward ? (e.at <= to && (inclusive ? e.at >= from : e.at > from))
                               : (e.at >= to && (inclusive ? e.at <= from : e.at < from));
            if (!hit || !e.fn) continue;
            Guarded(e.fn);
        } else {
            if (e.at > hi || e.at + e.span < lo) continue;
            const uint32_t child = static_cast<uint32_t>(e.child);
            // A child that was killed or lost its target is passed over, and the sequence plays on
            // without it.
            if (nodes_[child].state != State::Alive) continue;
            // Clamping makes a child that was jumped over land exactly on its end: at 1 with span
            // 0.5, a segment from 0.8 to 1.8 puts it at 0.5. Reaching the end does not kill it, so
            // later loops can play it again.
            Advance(child, std::clamp(to - e.at, 0.0f, e.span), inc);
        }
        if (!Alive(slot, serial)) return false;
    }
    return true;
}

// Puts children back to their start for a new loop, last entry first, so where several write the
// same value the earliest one's start remains. Unstarted children are skipped, having captured and
// written nothing yet.
bool TweenEngine::Rewind(uint32_t slot, int64_t inc) {
    const uint32_t serial = nodes_[slot].serial;
    Timeline& s = timelines_[static_cast<uint32_t>(nodes_[slot].seq)];
    for (size_t j = s.entries.size(); j-- > 0;) {
        const Entry& e = s.entries[j];
        if (e.child < 0) continue;
        const uint32_t child = static_cast<uint32_t>(e.child);
        if (nodes_[child].state != State::Alive || !nodes_[child].started) continue;
        Advance(child, 0, inc);
        if (!Alive(slot, serial)) return false;
    }
    return true;
}

// A stale handle is ignored silently, a started sequence with a warning, since Segment relies on
// entries not changing while it loops.
TweenEngine::Node* TweenEngine::SequenceFor(const Handle& seq, const char* what) {
    Node* n = Lookup(seq.slot_, seq.serial_);
    if (!n) return nullptr;
    if (n->started) {
        eng::Debug::LogWarning(std::string("tween::Sequence::") + what + ": the sequence has already started");
        return nullptr;
    }
    return n;
}

// Adopts a tween as a child. Setting parent takes it out of Tick's hands: it is no longer advanced
// there, and the next clean-up drops it from active_.
void TweenEngine::AddToSequence(const Handle& seqHandle, const Handle& childHandle, Place place, float at) {
    static constexpr const char* kNames[] = {"Append", "Prepend", "Join", "Insert"};
    Node* sn = SequenceFor(seqHandle, kNames[static_cast<int>(place)]);
    if (!sn) return;
    Node* c = Lookup(childHandle.slot_, childHandle.serial_);
    const char* problem = nullptr;
    if (!c)
        problem = "the tween has finished or was killed";
    else if (c == sn)
        problem = "a sequence cannot contain itself";
    else if (c->parent >= 0)
        problem = "the tween is in a sequence already";
    else if (c->started)
        problem = "the tween has already started";
    // Adding a sequence to one of its own descendants would make a ring, on which recursive work
    // such as MarkDead and Release could not end properly.
    for (int32_t p = sn->parent; !problem && p >= 0; p = nodes_[static_cast<uint32_t>(p)].parent)
        if (static_cast<uint32_t>(p) == childHandle.slot_) problem = "a sequence cannot contain its own parent";
    if (problem) {
        eng::Debug::LogWarning(std::string("tween::Sequence: ") + problem);
        return;
    }
    // A loop count of -1 would make the span below negative, so it has to be settled here.
    if (c->loops < 0) {
        eng::Debug::LogWarning("tween::Sequence: an endless tween plays once inside a sequence");
        c->loops = 1;
    }
    if (c->kind == Kind::Sequence) c->duration = timelines_[static_cast<uint32_t>(c->seq)].duration;
    c->parent = static_cast<int32_t>(seqHandle.slot_);
    Timeline& s = timelines_[static_cast<uint32_t>(sn->seq)];
    Entry e;
    e.child = static_cast<int32_t>(childHandle.slot_);
    // The span covers delay and loops: 0.5 delay, duration 1 and 3 loops give 3.5. It is fixed at
    // this point, so fill a nested sequence before adding it.
    e.span = c->delay + c->duration * static_cast<float>(c->loops);
    switch (place) {
        case Place::Append: e.at = s.duration; break;
        case Place::Join: e.at = s.lastStart; break;
        case Place::Insert: e.at = std::max(0.0f, at); break;
        case Place::Prepend:
            // Prepending moves everything later: a span of 1 before an element at 0 in a timeline
            // of 2 puts that element at 1 and the length at 3.
            for (auto& x : s.entries) x.at += e.span;
            s.duration += e.span;
            e.at = 0;
            break;
    }
    s.lastStart = e.at;
    s.duration = std::max(s.duration, e.at + e.span);
    // Placed in front so that the stable sort in Begin keeps it ahead of other entries at time 0.
    if (place == Place::Prepend)
        s.entries.insert(s.entries.begin(), std::move(e));
    else
        s.entries.push_back(std::move(e));
    sn->duration = s.duration;
}

void TweenEngine::AddInterval(const Handle& seqHandle, float seconds, bool prepend) {
    Node* sn = SequenceFor(seqHandle, prepend ? "PrependInterval" : "AppendInterval");
    // Written as a negated test so that NaN is refused along with zero and negative lengths.
    if (!sn || !(seconds > 0)) return;
    Timeline& s = timelines_[static_cast<uint32_t>(sn->seq)];
    if (prepend) {
        for (auto& x : s.entries) x.at += seconds;
        s.lastStart = 0;
    } else {
        // An interval has no entry, only a length. Remembering its start lets a following Join run
        // alongside it: appended to length 2, the joined tween starts at 2.
        s.lastStart = s.duration;
    }
    s.duration += seconds;
    sn->duration = s.duration;
}

void TweenEngine::AddCallback(const Handle& seqHandle, Callback fn, float at, bool append) {
    Node* sn = SequenceFor(seqHandle, append ? "AppendCallback" : "InsertCallback");
    if (!sn) return;
    Timeline& s = timelines_[static_cast<uint32_t>(sn->seq)];
    Entry e;
    e.at = append ? s.duration : std::max(0.0f, at);
    e.fn = std::move(fn);
    s.lastStart = e.at;
    // A callback has no span, but one placed past the end must stretch the timeline, or play would
    // stop before reaching it.
    s.duration = std::max(s.duration, e.at);
    s.entries.push_back(std::move(e));
    sn->duration = s.duration;
}

// ---- values ----

void TweenEngine::Capture(Node& n) {
    // Reads the start value once, when the tween starts. Some kinds also rewrite to or extra here,
    // so a second run would work on already converted data.
    eng::Object* o = n.target.get();
    switch (n.kind) {
        case Kind::Position:
        case Kind::Jump: Pack(n.from, AsTransform(o)->position()); break;
        case Kind::LocalPosition:
        case Kind::LocalJump: Pack(n.from, AsTransform(o)->localPosition()); break;
        case Kind::PositionAxis: n.from[0] = AsTransform(o)->position()[n.axis]; break;
        case Kind::LocalPositionAxis: n.from[0] = AsTransform(o)->localPosition()[n.axis]; break;
        case Kind::Rotation:
        case Kind::LocalRotation: {
            eng::Vector3 e =
                n.kind == Kind::Rotation ? AsTransform(o)->eulerAngles() : AsTransform(o)->localEulerAngles();
            Pack(n.from, e);
            // to becomes a plain angle that can be interpolated directly: from 350 to 10 the
            // difference is 20, so it ends at 370 and not the long way round. Relative turns are
            // simply added, which allows more than a full circle.
            for (int i = 0; i < 3; ++i)
                n.to[i] = n.relative ? n.from[i] + n.to[i] : n.from[i] + eng::Mathf::DeltaAngle(n.from[i], n.to[i]);
            break;
        }
        // extra holds the angles applied so far, and none have been yet.
        case Kind::RotationAdd: std::fill(std::begin(n.extra), std::end(n.extra), 0.0f); break;
        case Kind::LookAt: {
            eng::Transform* t = AsTransform(o);
            eng::Quaternion start = t->rotation();
            eng::Vector3 dir = V3(n.to) - t->position();
            // A point practically at the transform's own position gives no direction to face, so
            // the rotation is kept. Until now to held the point; below it becomes the end
            // rotation.
            eng::Quaternion end = dir.sqrMagnitude() < 1e-12f ? start : eng::Quaternion::LookRotation(dir, V3(n.extra));
            Pack(n.from, start);
            Pack(n.to, end);
            break;
        }
        case Kind::Scale: Pack(n.from, AsTransform(o)->localScale()); break;
        case Kind::GroupAlpha: n.from[0] = static_cast<eng::CanvasGroup*>(o)->alpha(); break;
        case Kind::GraphicAlpha: n.from[0] = static_cast<eng::Graphic*>(o)->color().a; break;
        case Kind::GraphicColor: Pack(n.from, static_cast<eng::Graphic*>(o)->color()); break;
        case Kind::SizeDelta: Pack(n.from, AsRect(o)->sizeDelta()); break;
        case Kind::AnchorPos: Pack(n.from, AsRect(o)->anchoredPosition()); break;
        case Kind::MaterialFloat:
        case Kind::MaterialColor:
        case Kind::MaterialOffset: {
            auto m = n.material.lock();
            if (!m) break;
            if (n.kind == Kind::MaterialFloat)
                n.from[0] = m->GetFloat(n.property);
            else if (n.kind == Kind::MaterialColor)
                Pack(n.from, m->GetColor(n.property));
            else
                Pack(n.from, m->GetTextureOffset(n.property));
            break;
        }
        case Kind::Custom:
            if (n.get) Guarded([&] { n.get(n.from); });
            break;
        case Kind::Sequence: break;
    }
}

// Writes the value for factor k, which may lie outside 0 to 1 through overshooting eases or
// incremental loops, so it is not clamped.
void TweenEngine::Apply(Node& n, float k) {
    float v[4];
    for (int i = 0; i < 4; ++i) v[i] = n.from[i] + (n.to[i] - n.from[i]) * k;
    eng::Object* o = n.target.get();
    // Relies on the order of Kind: those declared before MaterialFloat need a target object, while
    // the later ones do without it.
    if (!o && n.kind < Kind::MaterialFloat) return;  // a callback destroyed it just now
    switch (n.kind) {
        case Kind::Position: AsTransform(o)->set_position(V3(v)); break;
        case Kind::LocalPosition: AsTransform(o)->set_localPosition(V3(v)); break;
        case Kind::PositionAxis: {
            // Reads the current position each time, so the other two axes stay free for other
            // tweens or code to move.
            eng::Vector3 p = AsTransform(o)->position();
            p[n.axis] = v[0];
            AsTransform(o)->set_position(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            eng::Vector3 p = AsTransform(o)->localPosition();
            p[n.axis] = v[0];
            AsTransform(o)->set_localPosition(p);
            break;
        }
        case Kind::Rotation: AsTransform(o)->set_rotation(eng::Quaternion::Euler(V3(v))); break;
        case Kind::LocalRotation: AsTransform(o)->set_localRotation(eng::Quaternion::Euler(V3(v))); break;
        case Kind::RotationAdd: {
            // Only the change since the last frame is applied, so other rotations add up with it.
            eng::Quaternion step =
                eng::Quaternion::Euler(V3(v)) * eng::Quaternion::Inverse(eng::Quaternion::Euler(V3(n.extra)));
            // With 30 degrees applied and 45 wanted, the step is 15. Multiplying it on the left
            // turns about the world axes, and extra must then take the new angles or the same step
            // would be added again.
            eng::Transform* t = AsTransform(o);
            t->set_rotation(step * t->rotation());
            std::copy(v, v + 3, n.extra);
            break;
        }
        // Works from k, because blending quaternion components one by one in v would not give an
        // even turn.
        case Kind::LookAt: AsTransform(o)->set_rotation(SlerpUnclamped(Q(n.from), Q(n.to), k)); break;
        case Kind::Scale: AsTransform(o)->set_localScale(V3(v)); break;
        case Kind::Jump:
        case Kind::LocalJump: {
            // extra holds the height and the number of jumps. With 2 jumps, k = 0.25 gives f = 0.5
            // and the full height; at k = 1 f is 0, so the last jump lands exactly on the target.
            float hops = k * n.extra[1];
            float f = hops - std::floor(hops);
            eng::Vector3 p = V3(v);
            p.y += 4.0f * n.extra[0] * f * (1.0f - f);
            if (n.kind == Kind::Jump)
                AsTransform(o)->set_position(p);
            else
                AsTransform(o)->set_localPosition(p);
            break;
        }
        case Kind::GroupAlpha: static_cast<eng::CanvasGroup*>(o)->set_alpha(v[0]); break;
        case Kind::GraphicAlpha: {
            auto* g = static_cast<eng::Graphic*>(o);
            // Reads the colour afresh so that only alpha changes and a tween of the other channels
            // can run beside it.
            eng::Color c = g->color();
            c.a = v[0];
            g->set_color(c);
            break;
        }
        case Kind::GraphicColor: static_cast<eng::Graphic*>(o)->set_color({v[0], v[1], v[2], v[3]}); break;
        case Kind::SizeDelta: AsRect(o)->set_sizeDelta({v[0], v[1]}); break;
        case Kind::AnchorPos: AsRect(o)->set_anchoredPosition({v[0], v[1]}); break;
        case Kind::MaterialFloat:
        case Kind::MaterialColor:
        case Kind::MaterialOffset: {
            // The lock keeps the material alive during the write; if it has expired, nothing is
            // written.
            auto m = n.material.lock();
            if (!m) break;
            if (n.kind == Kind::MaterialFloat)
                m->SetFloat(n.property, v[0]);
            else if (n.kind == Kind::MaterialColor)
                m->SetColor(n.property, {v[0], v[1], v[2], v[3]});
            else
                m->SetTextureOffset(n.property, {v[0], v[1]});
            break;
        }
        case Kind::Custom:
            if (n.set) Guarded([&] { n.set(v); });
            break;
        case Kind::Sequence: break;
    }
}

// ---- ending ----

bool TweenEngine::GotoEnd(uint32_t slot) {
    Node& n = nodes_[slot];
    if (n.loops < 0) {
        // An endless tween completes at the end of the loop it is in.
        double t = std::max(0.0, n.position - n.delay);
        // With duration 2 and t = 5 this gives 3 loops, ending at 6. The cap keeps the conversion
        // to int in range.
        double loops = n.duration > 0 ? std::floor(t / n.duration) + 1 : 1;
        n.loops = static_cast<int>(std::min(loops, 1e9));
    }
    // Advances through the normal path, so a tween not yet started still captures its values and
    // fires onStart, and a sequence plays its remaining entries.
    return Advance(slot, n.delay + static_cast<double>(n.duration) * n.loops, 0);
}

// Stale handles do nothing. A plain kill takes effect at once, even from inside a callback, where
// the Alive checks then stop the running step.
void TweenEngine::Kill(uint32_t slot, uint32_t serial, bool complete) {
    Node* n = Lookup(slot, serial);
    if (!n) return;
    if (complete && n->finishing) return;
    if (complete && n->depth > 0) {
        // Asked from its own callbacks: jumping to the end now would replay the step being run.
        n->completeAsked = true;
        return;
    }
    if (complete) {
        // Set before the jump so that completing again from its callbacks is ignored. If GotoEnd
        // returns false the tween has already died on the way, and OnKill must not be handled
        // twice.
        n->finishing = true;
        if (!GotoEnd(slot)) return;
    }
    MarkDead(slot, true);
}

// Ends a record without freeing it. The state changes first, so a callback that kills the same
// tween again has no effect. Children die before the sequence's own onKill runs.
void TweenEngine::MarkDead(uint32_t slot, bool notify) {
    Node& n = nodes_[slot];
    if (n.state != State::Alive) return;
    n.state = State::Dead;
    --liveCount_;
    if (n.kind == Kind::Sequence) {
        Timeline& s = timelines_[static_cast<uint32_t>(n.seq)];
        for (size_t j = 0; j < s.entries.size(); ++j)
            if (s.entries[j].child >= 0) MarkDead(static_cast<uint32_t>(s.entries[j].child), notify);
    }
    if (notify && n.onKill) {
        Callback fn = std::move(n.onKill);
        Guarded(fn);
    }
}

void TweenEngine::Index(uint64_t key, uint32_t slot) {
    if (key) byKey_[key].push_back(slot);
}

// Removes one occurrence by overwriting it with the last element, so lists are not kept in order.
// Empty lists are erased to keep the map from filling with dead keys.
void TweenEngine::Unindex(uint64_t key, uint32_t slot) {
    if (!key) return;
    auto it = byKey_.find(key);
    if (it == byKey_.end()) return;
    auto& list = it->second;
    if (auto at = std::find(list.begin(), list.end(), slot); at != list.end()) {
        *at = list.back();
        list.pop_back();
    }
    if (list.empty()) byKey_.erase(it);
}

// The old keys must be unindexed before link is overwritten, or the slot would stay listed under
// the former object.
void TweenEngine::SetLink(uint32_t slot, eng::Object* link) {
    Node& n = nodes_[slot];
    Unindex(n.link.key(), slot);
    Unindex(n.linkOwner, slot);
    n.link = link;
    n.linkOwner = OwnerKey(link);
    Index(n.link.key(), slot);
    Index(n.linkOwner, slot);
}

// Frees a dead record together with a sequence's children, which Tick does not release itself.
// Keys are unindexed first, while the record still holds them.
void TweenEngine::Release(uint32_t slot) {
    Node& n = nodes_[slot];
    for (uint64_t key : {n.target.key(), n.targetOwner, n.link.key(), n.linkOwner}) Unindex(key, slot);
    if (n.kind == Kind::Sequence && n.seq >= 0) {
        const uint32_t index = static_cast<uint32_t>(n.seq);
        Timeline& s = timelines_[index];
        for (size_t j = 0; j < s.entries.size(); ++j)
            if (s.entries[j].child >= 0) Release(static_cast<uint32_t>(s.entries[j].child));
        std::vector<Entry> keep = std::move(s.entries);
        // Destroys the entries and whatever their callbacks captured while the timeline's own list
        // is empty; clear leaves the allocated room in place.
        keep.clear();
        s = Timeline{};
        s.entries = std::move(keep);  // keeps its room for the next sequence
        timelines_.Release(index);
    }
    n = Node{};
    nodes_.Release(slot);
}

// Collects matches first and kills afterwards, because callbacks run by Kill can change the index
// and the pool. Returns how many were passed to Kill, including those whose completion is put off
// until a running step returns.
int TweenEngine::KillWhere(uint64_t key, const eng::Material* material, bool all, bool complete) {
    auto matches = [&](const Node& n) {
        // When killing everything, children are left out, as they end with their sequence and
        // should not be counted apart.
        if (n.state != State::Alive || (all && n.parent >= 0)) return false;
        return all || (material && n.materialKey == material) ||
               (key && (n.target.key() == key || n.link.key() == key || n.targetOwner == key || n.linkOwner == key));
    };
    std::vector<std::pair<uint32_t, uint32_t>> hits;
    if (!all && !material) {
        // By target: the index holds every record under each of its keys; kills go in slot order as below.
        auto it = byKey_.find(key);
        if (!key || it == byKey_.end()) return 0;
        // hits_ is scratch space reused between calls and is finished with before any callback
        // runs; hits is local so that a nested call cannot disturb the kill loop.
        hits_ = it->second;
        std::sort(hits_.begin(), hits_.end());
        hits_.erase(std::unique(hits_.begin(), hits_.end()), hits_.end());
        for (uint32_t i : hits_)
            if (matches(nodes_[i])) hits.emplace_back(i, nodes_[i].serial);
    } else {
        for (uint32_t i = 0; i < nodes_.used(); ++i)
            if (matches(nodes_[i])) hits.emplace_back(i, nodes_[i].serial);
    }
    int killed = 0;
    for (auto [slot, serial] : hits) {
        // An earlier kill in this loop may have ended this one too, for example as a child of a
        // sequence.
        if (!Lookup(slot, serial)) continue;
        Kill(slot, serial, complete);
        ++killed;
    }
    return killed;
}

// ---- capacity ----

void TweenEngine::SetCapacity(int tweens, int sequences) {
    // Each sequence takes a record as well as a timeline, so 10 tweens and 2 sequences reserve 12
    // records. Negative counts are treated as 0.
    const size_t t = static_cast<size_t>(std::max(0, tweens)), s = static_cast<size_t>(std::max(0, sequences));
    nodes_.Reserve(t + s);
    nodes_.ReserveFreeList(t + s);
    timelines_.Reserve(s);
    timelines_.ReserveFreeList(s);
    active_.reserve(t + s);
    toRelease_.reserve(t + s);
}

// The tween figure is the room for all records, those used by sequences included.
Capacity TweenEngine::GetCapacity() const {
    return {static_cast<int>(nodes_.capacity()), static_cast<int>(timelines_.capacity())};
}

}  // namespace tween
