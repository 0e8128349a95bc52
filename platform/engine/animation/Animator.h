#pragma once
// Plays an AnimatorController on its object: one current state per layer, transitions on parameters
// and exit times, animation events sent by name to the object's components, and node tracks written
// to child transforms. Animators advance in FramePhase::Animation.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/animation/AnimatorController.h"

namespace eng {

class Transform;

struct AnimatorStateInfo {
    std::string name;  ///< the state's short name
    int shortNameHash = 0;
    int fullPathHash = 0;      ///< of "Layer.State"
    float normalizedTime = 0;  ///< whole loops plus the fraction; keeps growing past 1 on a clip that does not loop
    float length = 0;          ///< seconds of one pass at speed 1
    float speed = 1;           ///< the state's speed times its speed parameter
    bool loop = false;
    /// True for the short name or "Layer.State".
    bool IsName(std::string_view n) const;
    bool valid() const { return !name.empty(); }

private:
    friend class Animator;
    std::string layerName_;
};

struct AnimationClipRef {
    std::string name;
    float length = 0;
    bool isLooping = false;
};
struct AnimatorClipInfo {
    AnimationClipRef clip;
    float weight = 1;
};

class Animator : public Component {
    ENG_TYPE(Animator, Component)
public:
    static void Reflect(Reflector<Animator>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Play's default: from the start, unless the layer already plays that state (then it goes on).
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    static int StringToHash(std::string_view name);

    // ---- the controller ----
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
    /// Switches controllers; the state starts over from the defaults.
    void set_runtimeAnimatorController(std::shared_ptr<AnimatorController> c);
    /// Uses data of its own instead of a shared controller asset.
    void SetInlineController(AnimatorControllerData data);

    // ---- playback ----
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    /// Blends into the state over `normalizedDuration` of the current state's length.
    void CrossFade(std::string_view stateName, float normalizedDuration, int layer = -1,
                   float normalizedTimeOffset = 0);
    void CrossFadeInFixedTime(std::string_view stateName, float seconds, int layer = -1,
                              float normalizedTimeOffset = 0);
    /// Advances by `seconds` (times `speed`) now, as a frame does.
    void Advance(float seconds);
    /// Back to the default states and parameter values.
    void Rebind();

    float speed() const { return speed_; }
    void set_speed(float s) { speed_ = s; }
    AnimatorUpdateMode updateMode() const { return updateMode_; }
    void set_updateMode(AnimatorUpdateMode m) { updateMode_ = m; }
    bool keepAnimatorStateOnDisable() const { return keepState_; }
    void set_keepAnimatorStateOnDisable(bool k) { keepState_ = k; }

    // ---- parameters (a missing name or another type warns and does nothing) ----
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool v);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int v);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    float GetFloat(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    int parameterCount() const;

    // ---- state queries ----
    int layerCount() const;
    int GetLayerIndex(std::string_view layerName) const;  ///< -1 when missing
    std::string GetLayerName(int layer) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    bool HasState(int layer, std::string_view stateName) const;
    /// The state the layer plays (the source while a blend runs); invalid for a bad layer.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The target of a running blend; invalid when none.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    /// The current state's clip; empty when the state plays none.
    std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo(int layer) const;
    std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo(int layer) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        float time = 0;     ///< normalized
        bool fresh = true;  ///< events at the very start time still fire
    };
    struct NodeSlot {
        Ref<Transform> node;
        bool warned = false;
    };
    struct LayerRun {
        Playing current;
        Playing next;  ///< state -1 when no blend runs
        float blendElapsed = 0, blendDuration = 0;
        float weight = 1;
    };

    bool EnsureReady() const;
    void Reset() const;
    void Warn(const std::string& message) const;
    int ParamIndex(std::string_view name, AnimatorControllerParameterType type, const char* op) const;
    int ResolveLayer(int layer, std::string_view stateName, int& state, const char* op) const;
    void StartBlend(int layer, int state, float seconds, float offset);
    void AdvanceLayer(int layer, float dt);
    /// Moves `p` on by dt; fires its events; returns false when this animator died or stopped meanwhile.
    bool AdvancePlaying(int layer, bool next, float dt);
    bool FireEvents(int layer, int state, float from, float to, bool inclusiveStart);
    void TryTransitions(int layer, float t0, float t1, float dt);
    void SendEvent(const AnimationEvent& e);
    bool ConditionsHold(const CompiledController::Transition& t) const;
    float StateSpeed(int layer, int state) const;
    float StateLength(int layer, int state) const;
    AnimatorStateInfo Info(int layer, const Playing& p) const;
    std::vector<AnimatorClipInfo> ClipInfo(int layer, const Playing& p, float weight) const;
    void ApplyTracks();
    Transform* Node(const std::string& path);

    std::shared_ptr<AnimatorController> controller_;  ///< shared between prefab copies
    float speed_ = 1;
    AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;
    bool keepState_ = false;

    mutable std::shared_ptr<const CompiledController> compiled_;
    mutable std::vector<Param> params_;
    mutable std::vector<LayerRun> layers_;
    mutable bool ready_ = false;
    /// Changes whenever a state starts or the whole state resets, so event callbacks that replay the
    /// animator stop the pass that called them.
    mutable uint64_t epoch_ = 0;
    std::unordered_map<std::string, NodeSlot> nodes_;
    /// The last rotation each pose slot turned its angles into: most poses hold still between frames.
    struct EulerMemo {
        Vector3 angles;
        Quaternion raw, stored;  ///< Euler(angles), and that as the transform keeps it (normalized)
        bool valid = false;
    };
    std::vector<EulerMemo> eulers_;
};

}  // namespace eng
