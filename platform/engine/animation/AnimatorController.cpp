/*
 * Turns controller data from JSON into a checked, index-based form that can be played without
 * looking names up. The codecs fill an AnimatorControllerData, and Compile then sorts keys and
 * events, resolves state and parameter names to indices and reports bad entries through a
 * callback. An AnimatorController keeps the compiled result after the first request. Controllers
 * come either from text through Parse or from a field holding an asset name or an inline object,
 * and both paths compile at once so that errors reach the load context.
 */
#include "engine/EngineTypes.h"
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/DataFile.h"

namespace eng {

// The type has to be read before the default, because it picks which default field the JSON value
// goes into. Without a "default" key the fields keep the values they came in with. A missing name
// is reported but does not stop the load.
void FieldCodec<AnimatorParameter>::Load(AnimatorParameter& p, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected a parameter object, got " + j.dump());
        return;
    }
    if (auto it = j.find("name"); it != j.end()) FieldCodec<std::string>::Load(p.name, *it, ctx);
    if (auto it = j.find("type"); it != j.end()) FieldCodec<AnimatorControllerParameterType>::Load(p.type, *it, ctx);
    if (p.name.empty()) ctx.Error("a parameter has no name");
    auto it = j.find("default");
    if (it == j.end()) return;
    switch (p.type) {
        case AnimatorControllerParameterType::Float: FieldCodec<float>::Load(p.defaultFloat, *it, ctx); break;
        case AnimatorControllerParameterType::Int: FieldCodec<int>::Load(p.defaultInt, *it, ctx); break;
        case AnimatorControllerParameterType::Bool:
        case AnimatorControllerParameterType::Trigger: FieldCodec<bool>::Load(p.defaultBool, *it, ctx); break;
    }
}

// The argument takes the type of the first key present, in the order string, int, float. With both
// "int" and "float" given, the float is ignored; with none, the argument is left untouched.
void FieldCodec<AnimationEvent>::Load(AnimationEvent& e, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.Error("expected an event object, got " + j.dump());
        return;
    }
    if (auto it = j.find("time"); it != j.end()) FieldCodec<float>::Load(e.time, *it, ctx);
    if (auto it = j.find("function"); it != j.end()) FieldCodec<std::string>::Load(e.function, *it, ctx);
    if (e.function.empty()) ctx.Error("an animation event has no \"function\"");
    if (auto it = j.find("string"); it != j.end()) {
        std::string s;
        FieldCodec<std::string>::Load(s, *it, ctx);
        e.argument = s;
    } else if (auto it = j.find("int"); it != j.end()) {
        int i = 0;
        FieldCodec<int>::Load(i, *it, ctx);
        e.argument = i;
    } else if (auto it = j.find("float"); it != j.end()) {
        float f = 0;
        FieldCodec<float>::Load(f, *it, ctx);
        e.argument = f;
    }
}

// Times outside the keys hold the first or last value, and an empty track gives a default vector.
// Keys must already be in time order, which Compile ensures.
Vector3 NodeTrack::Evaluate(float time) const {
    if (keys.empty()) return {};
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The end checks above leave a time strictly between the first and last key, so hi is neither
    // begin nor end and hi - 1 is valid. With keys at 0 and 2, time 0.5 gives t = 0.25. Where two
    // inner keys share a time, the later one becomes lo, which makes a step.
    auto hi = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const NodeKey& k) { return t < k.time; });
    auto lo = hi - 1;
    float span = hi->time - lo->time;
    float t = span > 0 ? (time - lo->time) / span : 1.0f;
    return Vector3::LerpUnclamped(lo->value, hi->value, t);
}

// ---- compiling ----

int CompiledController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < data.parameters.size(); ++i)
        if (data.parameters[i].name == name) return int(i);
    return -1;
}

int CompiledController::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= int(data.layers.size())) return -1;
    const AnimatorLayer& l = data.layers[layer];
    // Strips a "Layer." prefix, so "Base.Run" in layer "Base" is looked up as "Run". At least one
    // character must follow the dot; otherwise the name is compared whole.
    if (name.size() > l.name.size() + 1 && name.compare(0, l.name.size(), l.name) == 0 && name[l.name.size()] == '.')
        name.remove_prefix(l.name.size() + 1);
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i].name == name) return int(i);
    return -1;
}

// Problems are reported and repaired or dropped, so a result always comes back.
std::shared_ptr<const CompiledController> CompiledController::Compile(
    AnimatorControllerData data, const std::function<void(const std::string&)>& error) {
    auto out = std::make_shared<CompiledController>();
    // The data moves in before any transition is compiled, since each compiled transition keeps a
    // pointer into it. Resizing the transition lists later would leave those pointers dangling.
    out->data = std::move(data);
    CompiledController& c = *out;

    for (size_t li = 0; li < c.data.layers.size(); ++li) {
        AnimatorLayer& layer = c.data.layers[li];
        Layer compiled;
        compiled.byState.resize(layer.states.size());
        for (auto& s : layer.states) {
            // Written as a negation so that NaN is replaced too, along with zero and negative
            // lengths.
            if (!(s.length > 0)) {
                error("state '" + s.name + "' has length " + std::to_string(s.length) + "; using 1");
                s.length = 1;
            }
            // A stable sort keeps events with equal times in the order they were written.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            c.hasTracks = c.hasTracks || !s.tracks.empty();
            for (auto& t : s.tracks)
                std::stable_sort(t.keys.begin(), t.keys.end(),
                                 [](const NodeKey& a, const NodeKey& b) { return a.time < b.time; });
            int sp = -1;
            if (!s.speedParameter.empty()) {
                sp = c.FindParameter(s.speedParameter);
                if (sp < 0 || c.data.parameters[sp].type != AnimatorControllerParameterType::Float) {
                    error("state '" + s.name + "': speed parameter '" + s.speedParameter +
                          "' is not a float parameter");
                    sp = -1;
                }
            }
            // Pushed for each state, with -1 for no usable parameter, so the list shares its
            // indices with layer.states.
            compiled.speedParameter.push_back(sp);
        }
        if (!layer.states.empty()) {
            // No default name means the first state; an unknown name falls back to it with an
            // error.
            compiled.defaultState = layer.defaultState.empty() ? 0 : c.FindState(int(li), layer.defaultState);
            if (compiled.defaultState < 0) {
                error("layer '" + layer.name + "': default state '" + layer.defaultState + "' does not exist; using '" +
                      layer.states[0].name + "'");
                compiled.defaultState = 0;
            }
        }
        for (auto& t : layer.transitions) {
            Transition ct{-1, c.FindState(int(li), t.to), {}, &t};
            if (!t.from.empty()) ct.from = c.FindState(int(li), t.from);
            // An empty source and an unknown one both leave from at -1. Testing t.from tells them
            // apart, so a misspelled source is dropped instead of becoming a transition from any
            // state.
            if (ct.to < 0 || (!t.from.empty() && ct.from < 0)) {
                error("layer '" + layer.name + "': transition '" + t.from + "' -> '" + t.to +
                      "' names a missing state; dropped");
                continue;
            }
            bool ok = true;
            for (auto& cond : t.conditions) {
                int p = c.FindParameter(cond.parameter);
                if (p < 0) {
                    error("layer '" + layer.name + "': transition '" + t.from + "' -> '" + t.to +
                          "' uses missing parameter '" + cond.parameter + "'; dropped");
                    // One missing parameter drops the whole transition; losing just that condition
                    // would let it fire more easily than written.
                    ok = false;
                    break;
                }
                ct.conditions.push_back({cond.mode, p, cond.threshold});
            }
            if (!ok) continue;
            if (ct.from < 0)
                compiled.anyState.push_back(std::move(ct));
            else
                compiled.byState[ct.from].push_back(std::move(ct));
        }
        // Added even when the layer has no states, so compiled and data layers share indices.
        c.layers.push_back(std::move(compiled));
    }
    return out;
}

// Compiles on first use if nothing has done so yet, sending errors to the log under the
// controller's name.
std::shared_ptr<const CompiledController> AnimatorController::compiled() const {
    if (!compiled_) {
        const std::string where = "controller '" + name() + "': ";
        Precompile([&where](const std::string& m) { Debug::LogError(where + m); });
    }
    return compiled_;
}

// Does nothing once a compiled form exists, so the callback hears errors only from the call that
// compiles.
void AnimatorController::Precompile(const std::function<void(const std::string&)>& error) const {
    if (!compiled_) compiled_ = CompiledController::Compile(data_, error);
}

void FieldCodec<std::shared_ptr<AnimatorController>>::Load(std::shared_ptr<AnimatorController>& c, const Json& j,
                                                           LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        c.reset();
    } else if (j.is_string()) {
        // The cast leaves the pointer null when the loaded asset is of another type.
        c = std::dynamic_pointer_cast<AnimatorController>(
            ctx.LoadAsset(j.get<std::string>(), typeid(AnimatorController)));
    } else if (j.is_object()) {
        AnimatorControllerData data;
        FieldCodec<AnimatorControllerData>::Load(data, j, ctx);
        c = std::make_shared<AnimatorController>(std::move(data));
        c->set_name("inline");
        c->Precompile([&ctx](const std::string& m) { ctx.Error(m); });
    } else {
        ctx.Error("expected a controller name or object, got " + j.dump());
    }
}

// Returns null only when the text yields no data object; errors inside the data are reported and
// the controller is still returned.
std::shared_ptr<AnimatorController> AnimatorController::Parse(std::string_view text, const std::string& source) {
    auto j = ParseDataObject(text, source);
    if (!j) return nullptr;
    DataFileContext ctx(source);
    AnimatorControllerData data;
    FieldCodec<AnimatorControllerData>::Load(data, *j, ctx);
    auto c = std::make_shared<AnimatorController>(std::move(data));
    c->Precompile([&ctx](const std::string& m) { ctx.Error(m); });
    return c;
}

void RegisterControllerLoader() {
    Resources::RegisterTextLoader(typeid(AnimatorController), {".controller"}, &AnimatorController::Parse);
}

}  // namespace eng
