#pragma once
// What an Animator plays: parameters, and layers of states joined by transitions. It comes from a
// ".controller" JSON file in the resources (shared by every animator that names it) or inline in a prefab.
//   {"parameters": [{"name": "Full", "type": "Trigger"}, {"name": "speed", "type": "Float", "default": 1}],
//    "layers": [{"name": "Base Layer", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": "Idle", "length": 1.2, "loop": true, "speedParameter": "speed",
//                  "events": [{"time": 0.5, "function": "OnStep", "int": 1}],
//                  "tracks": [{"path": "Body/Arm", "property": "Rotation",
//                              "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 90, 0]}]}]}],
//      "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"mode": "If", "parameter": "Go"}]},
//                      {"from": "", "to": "Hit", "hasExitTime": false, "duration": 0.1}]}]}
// A transition with an empty "from" leaves any state.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Asset.h"
#include "engine/Reflection.h"
#include "engine/render/NamedEnum.h"

namespace eng {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class NodeProperty { Position, Rotation, Scale };

inline constexpr std::array<const char*, 4> kAnimatorParameterTypeNames{"Float", "Int", "Bool", "Trigger"};
inline constexpr std::array<const char*, 6> kAnimatorConditionModeNames{"If",   "IfNot",  "Greater",
                                                                        "Less", "Equals", "NotEqual"};
inline constexpr std::array<const char*, 2> kAnimatorUpdateModeNames{"Normal", "UnscaledTime"};
inline constexpr std::array<const char*, 3> kNodePropertyNames{"Position", "Rotation", "Scale"};

template <>
struct FieldCodec<AnimatorControllerParameterType>
    : NamedEnumCodec<AnimatorControllerParameterType, kAnimatorParameterTypeNames> {};
template <>
struct FieldCodec<AnimatorConditionMode> : NamedEnumCodec<AnimatorConditionMode, kAnimatorConditionModeNames> {};
template <>
struct FieldCodec<AnimatorUpdateMode> : NamedEnumCodec<AnimatorUpdateMode, kAnimatorUpdateModeNames> {};
template <>
struct FieldCodec<NodeProperty> : NamedEnumCodec<NodeProperty, kNodePropertyNames> {};

struct AnimatorParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};
/// {"name", "type", "default"}: the default is read as the parameter's type.
template <>
struct FieldCodec<AnimatorParameter> {
    static void Load(AnimatorParameter& p, const Json& j, LoadContext& ctx);
    static void Copy(const AnimatorParameter& s, AnimatorParameter& d, const CloneContext&) { d = s; }
};

/// A method called by name on the animator's object when the clip passes `time` (seconds).
struct AnimationEvent {
    float time = 0;
    std::string function;
    MessageArg argument;  ///< from "string", "int" or "float"
};
template <>
struct FieldCodec<AnimationEvent> {
    static void Load(AnimationEvent& e, const Json& j, LoadContext& ctx);
    static void Copy(const AnimationEvent& s, AnimationEvent& d, const CloneContext&) { d = s; }
};

struct NodeKey {
    float time = 0;  ///< seconds into the clip
    Vector3 value;   ///< rotation keys are Euler degrees
    static void Reflect(StructReflector<NodeKey>& r) {
        r.Field("time", &NodeKey::time).Field("value", &NodeKey::value);
    }
};

/// One property of one node below the animator ("" is the animator's own object), keyed over the clip.
struct NodeTrack {
    std::string path;
    NodeProperty property = NodeProperty::Position;
    std::vector<NodeKey> keys;  ///< by time
    static void Reflect(StructReflector<NodeTrack>& r) {
        r.Field("path", &NodeTrack::path).Field("property", &NodeTrack::property).Field("keys", &NodeTrack::keys);
    }
    /// Linear between keys, held before the first and after the last.
    Vector3 Evaluate(float time) const;
};

struct AnimatorState {
    std::string name;
    std::string clip;  ///< empty: the state plays nothing
    float length = 1;  ///< seconds
    bool loop = false;
    float speed = 1;
    std::string speedParameter;  ///< a float parameter that multiplies `speed`
    std::vector<AnimationEvent> events;
    std::vector<NodeTrack> tracks;
    static void Reflect(StructReflector<AnimatorState>& r) {
        r.Field("name", &AnimatorState::name)
            .Field("clip", &AnimatorState::clip)
            .Field("length", &AnimatorState::length);
        r.Field("loop", &AnimatorState::loop).Field("speed", &AnimatorState::speed);
        r.Field("speedParameter", &AnimatorState::speedParameter).Field("events", &AnimatorState::events);
        r.Field("tracks", &AnimatorState::tracks);
    }
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
    static void Reflect(StructReflector<AnimatorCondition>& r) {
        r.Field("mode", &AnimatorCondition::mode).Field("parameter", &AnimatorCondition::parameter);
        r.Field("threshold", &AnimatorCondition::threshold);
    }
};

struct AnimatorTransition {
    std::string from;  ///< empty: any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  ///< all must hold
    bool hasExitTime = false;
    float exitTime = 1;               ///< normalized; below 1 it is met once per loop
    float duration = 0;               ///< of the blend
    bool fixedDuration = true;        ///< seconds; else a fraction of the source state's length
    float offset = 0;                 ///< normalized start time in the target
    bool canTransitionToSelf = true;  ///< for any-state transitions
    static void Reflect(StructReflector<AnimatorTransition>& r) {
        r.Field("from", &AnimatorTransition::from).Field("to", &AnimatorTransition::to);
        r.Field("conditions", &AnimatorTransition::conditions).Field("hasExitTime", &AnimatorTransition::hasExitTime);
        r.Field("exitTime", &AnimatorTransition::exitTime).Field("duration", &AnimatorTransition::duration);
        r.Field("fixedDuration", &AnimatorTransition::fixedDuration).Field("offset", &AnimatorTransition::offset);
        r.Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
    }
};

struct AnimatorLayer {
    std::string name = "Base Layer";
    float weight = 1;          ///< the first layer always counts fully
    std::string defaultState;  ///< empty: the first state
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;
    static void Reflect(StructReflector<AnimatorLayer>& r) {
        r.Field("name", &AnimatorLayer::name).Field("weight", &AnimatorLayer::weight);
        r.Field("defaultState", &AnimatorLayer::defaultState).Field("states", &AnimatorLayer::states);
        r.Field("transitions", &AnimatorLayer::transitions);
    }
};

struct AnimatorControllerData {
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;
    static void Reflect(StructReflector<AnimatorControllerData>& r) {
        r.Field("parameters", &AnimatorControllerData::parameters).Field("layers", &AnimatorControllerData::layers);
    }
};

/// The controller with names resolved to indices; bad references are reported once, here, and dropped.
struct CompiledController {
    struct Condition {
        AnimatorConditionMode mode;
        int parameter;
        float threshold;
    };
    struct Transition {
        int from;  ///< -1: any state
        int to;
        std::vector<Condition> conditions;
        const AnimatorTransition* source;
    };
    struct Layer {
        int defaultState = -1;  ///< -1 only when the layer has no states
        std::vector<Transition> anyState;
        std::vector<std::vector<Transition>> byState;
        std::vector<int> speedParameter;  ///< per state; -1 for none
    };
    AnimatorControllerData data;
    std::vector<Layer> layers;
    bool hasTracks = false;

    int FindParameter(std::string_view name) const;
    int FindState(int layer, std::string_view name) const;  ///< by name or "Layer.State"; -1 when missing

    static std::shared_ptr<const CompiledController> Compile(AnimatorControllerData data,
                                                             const std::function<void(const std::string&)>& error);
};

class AnimatorController : public Asset {
public:
    AnimatorController() = default;
    explicit AnimatorController(AnimatorControllerData d) : data_(std::move(d)) {}
    const AnimatorControllerData& data() const { return data_; }
    std::shared_ptr<const CompiledController> compiled() const;
    /// Compiles now, reporting bad references through `error` instead of the log.
    void Precompile(const std::function<void(const std::string&)>& error) const;

    /// Null (after an error naming `source`) when the text is not a JSON object.
    static std::shared_ptr<AnimatorController> Parse(std::string_view text, const std::string& source);

private:
    AnimatorControllerData data_;
    mutable std::shared_ptr<const CompiledController> compiled_;
};

/// An animator's "controller": a resources name ("Animators/Lift") or the controller's data inline.
template <>
struct FieldCodec<std::shared_ptr<AnimatorController>> {
    static void Load(std::shared_ptr<AnimatorController>& c, const Json& j, LoadContext& ctx);
    static void Copy(const std::shared_ptr<AnimatorController>& s, std::shared_ptr<AnimatorController>& d,
                     const CloneContext&) {
        d = s;
    }
};

}  // namespace eng
