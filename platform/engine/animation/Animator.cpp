/*
 * Plays the states of an AnimatorController on a GameObject: it moves each layer through
 * normalized time, fires clip events, takes transitions and poses nodes. Commands and queries
 * first pass EnsureReady, which rebuilds params_ and layers_ when the controller has changed.
 * Advance steps the layers one by one, then ApplyTracks writes the blended result to the
 * Transforms. Event handlers may call back into the Animator in the middle of a step, so epoch_ is
 * raised when what plays changes, and the stepping code stops on seeing a different value.
 */
#include "engine/EngineTypes.h"
#include "engine/animation/Animator.h"

#include <cmath>
#include <cstring>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/animation/AnimationWorld.h"

namespace eng {

void RegisterAnimatorTypes() { RegisterType<Animator>(); }

namespace {
const char* TypeName(AnimatorControllerParameterType t) {
    return NamedEnumCodec<AnimatorControllerParameterType, kAnimatorParameterTypeNames>::Name(t);
}
// Bool and trigger parameters are read as 0 or 1 by the numeric conditions.
float NumericValue(AnimatorControllerParameterType type, float f, int i, bool b) {
    switch (type) {
        case AnimatorControllerParameterType::Float: return f;
        case AnimatorControllerParameterType::Int: return float(i);
        default: return b ? 1.0f : 0.0f;
    }
}
}  // namespace

// The 32-bit FNV-1a hash. The unsigned arithmetic wraps by design, and the final cast to int means
// hashes can be negative. Reading the bytes as unsigned char keeps the result the same whether or
// not plain char is signed.
int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

// Accepts the bare state name or "Layer.State". An info without a state has an empty name and
// matches nothing, not even an empty string.
bool AnimatorStateInfo::IsName(std::string_view n) const {
    if (name.empty()) return false;
    if (n == name) return true;
    // The length test comes first, so that the index of the dot is known to lie inside n.
    return n.size() == layerName_.size() + 1 + name.size() && n.substr(0, layerName_.size()) == layerName_ &&
           n[layerName_.size()] == '.' && n.substr(layerName_.size() + 1) == name;
}

void Animator::Reflect(Reflector<Animator>& r) {
    r.Field("controller", &Animator::controller_);
    r.Field("speed", &Animator::speed_);
    r.Field("updateMode", &Animator::updateMode_);
    r.Field("keepAnimatorStateOnDisable", &Animator::keepState_);
}

void Animator::set_runtimeAnimatorController(std::shared_ptr<AnimatorController> c) {
    controller_ = std::move(c);
    // Nothing is rebuilt here; the next call that passes EnsureReady restarts from the new
    // controller's defaults.
    ready_ = false;
}

void Animator::SetInlineController(AnimatorControllerData data) {
    auto c = std::make_shared<AnimatorController>(std::move(data));
    c->set_name(gameObject() ? gameObject()->name() : "inline");
    set_runtimeAnimatorController(std::move(c));
}

// ---- lifetime ----

void Animator::OnEnable() {
    Player::Get().Service<AnimationWorld>().Add(this);
    EnsureReady();
}

void Animator::OnDisable() {
    // Find can return null, for instance when no player is left, and then there is no list to
    // leave.
    if (auto* w = AnimationWorld::Find()) w->Remove(this);
    if (!keepState_) {
        ready_ = false;
        // A handler may disable the Animator during its own step; the new epoch and the cleared
        // ready_ make that step stop.
        ++epoch_;
    }
}

// Comparing the compiled pointer as well as the flag catches a controller that now holds a
// different compiled form. The state is then reset, so parameters and playing states return to
// their defaults. The result is false without a compiled controller. It is const because queries
// call it too.
bool Animator::EnsureReady() const {
    if (ready_ && (controller_ ? controller_->compiled() : nullptr) == compiled_) return compiled_ != nullptr;
    Reset();
    return compiled_ != nullptr;
}

void Animator::Reset() const {
    compiled_ = controller_ ? controller_->compiled() : nullptr;
    params_.clear();
    layers_.clear();
    ++epoch_;
    ready_ = true;
    if (!compiled_) return;
    // params_ runs parallel to the controller's parameter list, so an index from FindParameter
    // fits both.
    for (auto& p : compiled_->data.parameters) params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    for (size_t l = 0; l < compiled_->layers.size(); ++l) {
        LayerRun run;
        run.current.state = compiled_->layers[l].defaultState;
        // The base layer has full weight whatever the controller's data says.
        run.weight = l == 0 ? 1.0f : compiled_->data.layers[l].weight;
        layers_.push_back(run);
    }
}

void Animator::Rebind() {
    ready_ = false;
    EnsureReady();
}

// ---- parameters ----

void Animator::Warn(const std::string& message) const {
    Debug::LogWarning("Animator on '" + (gameObject() ? gameObject()->name() : std::string("?")) + "': " + message);
}

// Returns the index into params_, or -1 after a warning when there is no controller, no such
// parameter or a different type. Callers then do nothing or return a zero value.
int Animator::ParamIndex(std::string_view name, AnimatorControllerParameterType type, const char* op) const {
    if (!EnsureReady()) {
        Warn(std::string(op) + "('" + std::string(name) + "') without a controller");
        return -1;
    }
    int i = compiled_->FindParameter(name);
    if (i < 0) {
        Warn("parameter '" + std::string(name) + "' does not exist");
        return -1;
    }
    auto actual = compiled_->data.parameters[i].type;
    if (actual != type) {
        Warn("parameter '" + std::string(name) + "' is a " + TypeName(actual) + ", not a " + TypeName(type));
        return -1;
    }
    return i;
}

void Animator::SetTrigger(std::string_view name) {
    // The trigger stays set until ResetTrigger clears it, a transition that has it as a condition
    // is taken, or the state is reset.
    if (int i = ParamIndex(name, AnimatorControllerParameterType::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = ParamIndex(name, AnimatorControllerParameterType::Trigger, "ResetTrigger"); i >= 0)
        params_[i].b = false;
}
void Animator::SetBool(std::string_view name, bool v) {
    if (int i = ParamIndex(name, AnimatorControllerParameterType::Bool, "SetBool"); i >= 0) params_[i].b = v;
}
bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(name, AnimatorControllerParameterType::Bool, "GetBool");
    return i >= 0 && params_[i].b;
}
void Animator::SetInteger(std::string_view name, int v) {
    if (int i = ParamIndex(name, AnimatorControllerParameterType::Int, "SetInteger"); i >= 0) params_[i].i = v;
}
int Animator::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, AnimatorControllerParameterType::Int, "GetInteger");
    return i >= 0 ? params_[i].i : 0;
}
void Animator::SetFloat(std::string_view name, float v) {
    if (int i = ParamIndex(name, AnimatorControllerParameterType::Float, "SetFloat"); i >= 0) params_[i].f = v;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, AnimatorControllerParameterType::Float, "GetFloat");
    return i >= 0 ? params_[i].f : 0.0f;
}
bool Animator::HasParameter(std::string_view name) const {
    return EnsureReady() && compiled_->FindParameter(name) >= 0;
}
int Animator::parameterCount() const { return EnsureReady() ? int(params_.size()) : 0; }

// ---- playing ----

int Animator::ResolveLayer(int layer, std::string_view stateName, int& state, const char* op) const {
    if (!EnsureReady()) {
        Warn(std::string(op) + "('" + std::string(stateName) + "') without a controller");
        return -1;
    }
    if (layer >= int(layers_.size()) || layer < -1) {
        Warn(std::string(op) + ": no layer " + std::to_string(layer));
        return -1;
    }
    for (int l = layer < 0 ? 0 : layer; l < int(layers_.size()); ++l) {
        state = compiled_->FindState(l, stateName);
        if (state >= 0) return l;
        if (layer >= 0) break;
    }
    Warn(std::string(op) + ": state '" + std::string(stateName) + "' could not be found");
    return -1;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    int state = -1;
    int l = ResolveLayer(layer, stateName, state, "Play");
    if (l < 0) return;
    LayerRun& run = layers_[l];
    // kKeepTime means not restarting what already plays. If the state is the target of a blend,
    // the blend ends at once and its time is kept; if it plays alone, nothing changes. Otherwise
    // it starts from 0.
    if (normalizedTime == kKeepTime) {
        if (run.next.state == state) {
            run.current = run.next;
            run.next.state = -1;
            ++epoch_;
            return;
        }
        if (run.current.state == state && run.next.state < 0) return;
        normalizedTime = 0;
    }
    // The last field marks a fresh start, so that an event exactly at the start time fires too.
    run.current = {state, normalizedTime, true};
    run.next.state = -1;
    ++epoch_;
}

void Animator::CrossFade(std::string_view stateName, float normalizedDuration, int layer, float normalizedTimeOffset) {
    int state = -1;
    int l = ResolveLayer(layer, stateName, state, "CrossFade");
    if (l < 0) return;
    // The duration is a fraction of the current state's length: 0.25 of a 2-second state blends
    // for 0.5 seconds. With no current state the length counts as 1.
    StartBlend(l, state, normalizedDuration * StateLength(l, layers_[l].current.state), normalizedTimeOffset);
}

void Animator::CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer, float normalizedTimeOffset) {
    int state = -1;
    int l = ResolveLayer(layer, stateName, state, "CrossFadeInFixedTime");
    if (l < 0) return;
    StartBlend(l, state, seconds, normalizedTimeOffset);
}

void Animator::StartBlend(int layer, int state, float seconds, float offset) {
    LayerRun& run = layers_[layer];
    if (run.next.state >= 0) {
        if (run.next.state == state) return;  // already heading there
        // A layer can blend just two states, so the old target becomes the source of the new blend
        // and the old source drops out.
        run.current = run.next;               // the blend in progress is cut short
    }
    ++epoch_;
    // Written as a negation so that NaN also switches at once. The blend below thus begins with a
    // duration above zero, which later divisions by blendDuration need.
    if (!(seconds > 0)) {
        run.current = {state, offset, true};
        run.next.state = -1;
        return;
    }
    run.next = {state, offset, true};
    run.blendElapsed = 0;
    run.blendDuration = seconds;
}

// The state's own speed, multiplied by a float parameter when one is bound: 2 with a parameter of
// 0.5 gives 1. The index is -1 when none is bound.
float Animator::StateSpeed(int layer, int state) const {
    if (state < 0) return 0;
    float s = compiled_->data.layers[layer].states[state].speed;
    int p = compiled_->layers[layer].speedParameter[state];
    return p >= 0 ? s * params_[p].f : s;
}

float Animator::StateLength(int layer, int state) const {
    return state < 0 ? 1.0f : compiled_->data.layers[layer].states[state].length;
}

// ---- advancing ----

void Animator::Advance(float seconds) {
    if (!EnsureReady()) return;
    // A handler may destroy this object during the step. The Ref lets the loop notice that before
    // it touches another member.
    Ref<Animator> self(this);
    const float dt = seconds * speed_;
    for (int l = 0; l < int(layers_.size()); ++l) {
        AdvanceLayer(l, dt);
        // ready_ is false when a handler swapped the controller or disabled the Animator; the
        // remaining layers and the pose are then left for a later frame.
        if (!self || !ready_) return;
    }
    ApplyTracks();
}

void Animator::AdvanceLayer(int layer, float dt) {
    if (layers_[layer].current.state < 0) return;
    // Compared after each call that may run handlers. If one of them started or replaced a state,
    // the rest of this layer's step would act on outdated values.
    const uint64_t epoch = epoch_;
    if (layers_[layer].next.state >= 0) {
        // A blend: both states play; no other transition starts until it ends.
        if (!AdvancePlaying(layer, false, dt) || epoch_ != epoch) return;
        if (!AdvancePlaying(layer, true, dt) || epoch_ != epoch) return;
        // Fetched again here because handlers may have rebuilt layers_, which would invalidate an
        // earlier reference.
        LayerRun& run = layers_[layer];
        // The blend moves forward even when a negative speed plays the states backwards.
        run.blendElapsed += std::fabs(dt);
        if (run.blendElapsed >= run.blendDuration) {
            // The target keeps the time it reached during the blend, so it continues without a
            // jump.
            run.current = run.next;
            run.next.state = -1;
            ++epoch_;
        }
        return;
    }
    const float t0 = layers_[layer].current.time;
    if (!AdvancePlaying(layer, false, dt) || epoch_ != epoch) return;
    TryTransitions(layer, t0, layers_[layer].current.time, dt);
}

bool Animator::AdvancePlaying(int layer, bool next, float dt) {
    Playing& p = next ? layers_[layer].next : layers_[layer].current;
    const int state = p.state;
    const float from = p.time;
    // Time is counted in passes of the clip and is not wrapped: 0.5 seconds of a 2-second state at
    // speed 1 adds 0.25, and 2.25 means a quarter into the third pass.
    const float to = from + dt * StateSpeed(layer, state) / StateLength(layer, state);
    const bool fresh = p.fresh;
    // Stored before the events fire, so handlers that query the Animator see the new time. After
    // FireEvents p is not used again, since a handler may have replaced the layers.
    p.time = to;
    p.fresh = false;
    return FireEvents(layer, state, from, to, fresh);
}

// Fires the events in the half-open range (from, to], so one on the border between two steps fires
// once; a fresh start includes from itself. Playing backwards fires none. It returns false when a
// handler destroyed the Animator or left it not ready.
bool Animator::FireEvents(int layer, int state, float from, float to, bool inclusiveStart) {
    const AnimatorState& st = compiled_->data.layers[layer].states[state];
    if (st.events.empty() || to < from) return true;
    // Keep the controller alive even if a handler swaps it out.
    std::shared_ptr<const CompiledController> keep = compiled_;
    Ref<Animator> self(this);
    const uint64_t epoch = epoch_;
    auto due = [&](float pos) { return (pos > from || (inclusiveStart && pos == from)) && pos <= to; };
    if (!st.loop) {
        for (auto& e : st.events) {
            // An event placed past the end of the clip is due at 1. Time runs on beyond 1, but
            // since from has then passed that position, the event does not repeat.
            if (!due(std::min(e.time / st.length, 1.0f))) continue;
            SendEvent(e);
            if (!self || epoch_ != epoch) return bool(self) && ready_;
        }
        return true;
    }
    // Each pass over the clip fires its events again; a huge step is not allowed to spin for ever.
    const double first = std::floor(from), last = std::min<double>(std::floor(to), first + 1000);
    for (double k = first; k <= last; ++k)
        for (auto& e : st.events) {
            // From 0.9 to 2.1, an event at 0.5 is tried at 0.5, 1.5 and 2.5, and just 1.5 is due.
            if (!due(float(k + e.time / st.length))) continue;
            SendEvent(e);
            if (!self || epoch_ != epoch) return bool(self) && ready_;
        }
    return true;
}

void Animator::SendEvent(const AnimationEvent& e) {
    GameObject* go = gameObject();
    bool received = false;
    // Looks for a receiver up front, so that a misspelt function name is reported instead of
    // passing silently.
    for (auto& c : go->components())
        if (c->GetTypeInfo()->FindMethod(e.function)) {
            received = true;
            break;
        }
    if (!received) {
        Debug::LogError("Animator on '" + go->name() + "': animation event '" + e.function + "' has no receiver");
        return;
    }
    go->SendMessage(e.function, e.argument);
}

// All conditions must hold, and an empty list holds at once. Triggers are merely read here; they
// are cleared when the transition is taken.
bool Animator::ConditionsHold(const CompiledController::Transition& t) const {
    for (auto& c : t.conditions) {
        const Param& p = params_[c.parameter];
        auto type = compiled_->data.parameters[c.parameter].type;
        const float v = NumericValue(type, p.f, p.i, p.b);
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v != 0; break;
            case AnimatorConditionMode::IfNot: ok = v == 0; break;
            case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
            case AnimatorConditionMode::Less: ok = v < c.threshold; break;
            case AnimatorConditionMode::Equals:
                // Integers are compared as integers, with the threshold rounded, because a float
                // cannot hold every large int: 16777217 would turn into 16777216.
                ok = type == AnimatorControllerParameterType::Int ? p.i == int(std::lround(c.threshold))
                                                                  : v == c.threshold;
                break;
            case AnimatorConditionMode::NotEqual:
                ok = type == AnimatorControllerParameterType::Int ? p.i != int(std::lround(c.threshold))
                                                                  : v != c.threshold;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Tries the any-state transitions first, then those of the current state, each in list order. The
// first that passes is taken, so a layer starts at most one per step. t0 and t1 are the state's
// normalized times before and after the step.
void Animator::TryTransitions(int layer, float t0, float t1, float dt) {
    const CompiledController::Layer& cl = compiled_->layers[layer];
    const int from = layers_[layer].current.state;
    const bool loop = compiled_->data.layers[layer].states[from].loop;

    auto attempt = [&](const CompiledController::Transition& tr) {
        const AnimatorTransition& src = *tr.source;
        // A negative from marks an any-state transition; without this test it could restart its
        // own target on each step while its conditions hold.
        if (tr.from < 0 && !src.canTransitionToSelf && tr.to == from) return false;
        float at = t0;  // normalized time where the exit time was met
        if (src.hasExitTime) {
            const float e = src.exitTime;
            // An exit time can be met only while playing forwards.
            if (t1 < t0) return false;
            if (loop && e < 1) {
                // Finds the first exit point after t0. With e = 0.75 and t0 = 0.9, k is 1 and the
                // point is 1.75, so a step to 1.8 meets it and a step to 1.7 does not.
                float k = std::max(0.0f, std::floor(t0 - e) + 1);
                at = e + k;
                if (at > t1) return false;
            } else {
                // Without looping, or with an exit time of 1 or more, the point is met once. From
                // then on the transition stays open and waits for its conditions.
                if (t1 < e) return false;
                at = std::max(e, t0);
            }
        }
        if (!ConditionsHold(tr)) return false;
        // Triggers are consumed only after every test has passed, so a refused transition leaves
        // them set for another one.
        for (auto& c : tr.conditions)
            if (compiled_->data.parameters[c.parameter].type == AnimatorControllerParameterType::Trigger)
                params_[c.parameter].b = false;
        // The part of this frame after the exit point already belongs to the target.
        const float overshoot = t1 > t0 ? std::fabs(dt) * (t1 - at) / (t1 - t0) : 0.0f;
        const float seconds = src.fixedDuration ? src.duration : src.duration * StateLength(layer, from);
        LayerRun& run = layers_[layer];
        ++epoch_;
        // The blend would already be over within this step, so the target takes over directly. A
        // duration of zero also ends up here.
        if (seconds <= overshoot) {
            run.current = {tr.to, src.offset, true};
            run.next.state = -1;
            // Advancing comes last in both branches, because it may run handlers that rebuild the
            // layers and leave run and tr dangling.
            AdvancePlaying(layer, false, overshoot);
        } else {
            run.next = {tr.to, src.offset, true};
            run.blendElapsed = overshoot;
            run.blendDuration = seconds;
            AdvancePlaying(layer, true, overshoot);
        }
        return true;
    };
    for (auto& tr : cl.anyState)
        if (attempt(tr)) return;
    for (auto& tr : cl.byState[from])
        if (attempt(tr)) return;
}

// ---- node tracks ----

Transform* Animator::Node(const std::string& path) {
    NodeSlot& slot = nodes_[path];
    if (Transform* t = slot.node.get()) return t;
    Transform* t = path.empty() ? transform() : transform()->Find(path);
    slot.node = t;
    if (!t && !slot.warned) {
        slot.warned = true;
        Warn("no node '" + path + "' for its tracks");
    }
    return t;
}

namespace {
struct PoseValue {
    // Points into the compiled controller's tracks to avoid copying strings, so a value must not
    // be used after that controller is released.
    const std::string* path;
    NodeProperty property;
    Vector3 v;
};

// Compares bytes instead of using ==, so 0 and -0 count as different, while a NaN equals the same
// NaN and is not written again each frame.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

// Samples each layer's states, blends current with next, lays the layers over each other in order,
// and writes the final pose to the nodes. The work lists are static and shared by all Animators,
// so two calls must not overlap.
void Animator::ApplyTracks() {
    if (!compiled_->hasTracks) return;
    // Kept between calls: every animated object poses every frame.
    static std::vector<PoseValue> pose, layerPose, target;
    pose.clear();
    auto find = [](std::vector<PoseValue>& in, const PoseValue& key) -> PoseValue* {
        for (auto& v : in)
            if (v.property == key.property && (v.path == key.path || *v.path == *key.path)) return &v;
        return nullptr;
    };
    auto sample = [&](int layer, const Playing& p, std::vector<PoseValue>& out) {
        const AnimatorState& st = compiled_->data.layers[layer].states[p.state];
        // A looping state at 2.25 is sampled at 0.25; one that does not loop holds its last pose
        // after 1.
        float n = st.loop ? p.time - std::floor(p.time) : Mathf::Clamp01(p.time);
        for (auto& t : st.tracks) out.push_back({&t.path, t.property, t.Evaluate(n * st.length)});
    };
    auto current = [&](const PoseValue& v) {
        Transform* t = Node(*v.path);
        if (!t) return v.v;
        switch (v.property) {
            case NodeProperty::Position: return t->localPosition();
            case NodeProperty::Rotation: return t->localEulerAngles();
            case NodeProperty::Scale: return t->localScale();
        }
        return v.v;
    };
    for (int l = 0; l < int(layers_.size()); ++l) {
        const LayerRun& run = layers_[l];
        if (run.current.state < 0 || (l > 0 && run.weight <= 0)) continue;
        layerPose.clear();
        sample(l, run.current, layerPose);
        if (run.next.state >= 0) {
            target.clear();
            sample(l, run.next, target);
            // A value found in both states is mixed by w. One that just the target has enters at
            // full strength, and one that just the current state has stays until the blend ends.
            const float w = Mathf::Clamp01(run.blendElapsed / run.blendDuration);
            for (auto& v : target) {
                if (PoseValue* have = find(layerPose, v))
                    have->v = Vector3::Lerp(have->v, v.v, w);
                else
                    layerPose.push_back(v);
            }
        }
        const float weight = l == 0 ? 1.0f : Mathf::Clamp01(run.weight);
        for (auto& v : layerPose) {
            PoseValue* have = find(pose, v);
            if (!have) {
                // When no lower layer posed this property, a partly weighted layer blends over
                // what the node holds now. With 2 on the node, 10 in the layer and weight 0.25,
                // the result is 4.
                pose.push_back({v.path, v.property, weight >= 1 ? v.v : current(v)});
                have = &pose.back();
            }
            have->v = Vector3::Lerp(have->v, v.v, weight);
        }
    }
    if (eulers_.size() < pose.size()) eulers_.resize(pose.size());
    // A value a node already holds is not set again, so a pose that holds still moves no stamp.
    for (size_t i = 0; i < pose.size(); ++i) {
        const PoseValue& v = pose[i];
        Transform* t = Node(*v.path);
        if (!t) continue;
        switch (v.property) {
            case NodeProperty::Position:
                if (!SameBits(t->localPosition(), v.v)) t->set_localPosition(v.v);
                break;
            case NodeProperty::Rotation: {
                // The memo is tied to a position in the pose, not to a node. If the order changes,
                // the angles no longer match and the quaternion is computed again.
                EulerMemo& m = eulers_[i];
                if (!m.valid || !SameBits(m.angles, v.v)) {
                    m.valid = true;
                    m.angles = v.v;
                    m.raw = Quaternion::Euler(v.v);
                    m.stored = m.raw.normalized();
                }
                // set_localRotation normalizes what it is given, so the comparison uses the
                // normalized form; comparing with raw could see a difference on each frame.
                if (!SameBits(t->localRotation(), m.stored)) t->set_localRotation(m.raw);
                break;
            }
            case NodeProperty::Scale:
                if (!SameBits(t->localScale(), v.v)) t->set_localScale(v.v);
                break;
        }
    }
}

// ---- queries ----

int Animator::layerCount() const { return EnsureReady() ? int(layers_.size()) : 0; }

int Animator::GetLayerIndex(std::string_view layerName) const {
    if (!EnsureReady()) return -1;
    for (size_t l = 0; l < compiled_->data.layers.size(); ++l)
        if (compiled_->data.layers[l].name == layerName) return int(l);
    return -1;
}

std::string Animator::GetLayerName(int layer) const {
    // layerCount passes EnsureReady, so compiled_ is current and set by the time it is indexed.
    return layer >= 0 && layer < layerCount() ? compiled_->data.layers[layer].name : std::string();
}

float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer is left out, since its weight is fixed at 1. Other weights are stored as
    // given and clamped to 0-1 when the pose is built.
    if (layer > 0 && layer < layerCount()) layers_[layer].weight = weight;
}

bool Animator::HasState(int layer, std::string_view stateName) const {
    return EnsureReady() && compiled_->FindState(layer, stateName) >= 0;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].next.state >= 0;
}

AnimatorStateInfo Animator::Info(int layer, const Playing& p) const {
    AnimatorStateInfo info;
    // With no state the default info is returned, for example when asking for the next state
    // outside a transition.
    if (p.state < 0) return info;
    const AnimatorLayer& l = compiled_->data.layers[layer];
    const AnimatorState& st = l.states[p.state];
    info.name = st.name;
    info.layerName_ = l.name;
    info.shortNameHash = StringToHash(st.name);
    info.fullPathHash = StringToHash(l.name + "." + st.name);
    // Not wrapped: the whole part counts finished passes, so 1.5 is halfway through the second.
    info.normalizedTime = p.time;
    info.length = st.length;
    info.speed = StateSpeed(layer, p.state);
    info.loop = st.loop;
    return info;
}

std::vector<AnimatorClipInfo> Animator::ClipInfo(int layer, const Playing& p, float weight) const {
    if (p.state < 0) return {};
    const AnimatorState& st = compiled_->data.layers[layer].states[p.state];
    if (st.clip.empty()) return {};
    return {AnimatorClipInfo{{st.clip, st.length, st.loop}, weight}};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return Info(layer, layers_[layer].next);
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& run = layers_[layer];
    // Complements the weight reported for the next state: 0.1 seconds into a 0.4-second blend
    // gives 0.75 here and 0.25 there.
    const float w = run.next.state >= 0 ? 1 - Mathf::Clamp01(run.blendElapsed / run.blendDuration) : 1.0f;
    return ClipInfo(layer, run.current, w);
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    const LayerRun& run = layers_[layer];
    // Must come before the division, because blendDuration has a meaning only while a blend runs.
    if (run.next.state < 0) return {};
    return ClipInfo(layer, run.next, Mathf::Clamp01(run.blendElapsed / run.blendDuration));
}

}  // namespace eng
