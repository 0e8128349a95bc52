/*
 * Keeps the map from type names to their tables and decodes colours, rotations and float arrays
 * from JSON. A type can be found by name only once Add has run for it; type tests and method
 * lookups then follow the base links. Decoders report bad input to the LoadContext and return.
 */
#include "engine/Reflection.h"

#include <map>

#include "engine/GameObject.h"
#include "engine/Log.h"

namespace eng {
namespace {
// Built on first call, so a type registering during static initialisation still finds a live map.
std::map<std::string, TypeInfo*, std::less<>>& Types() {
    static std::map<std::string, TypeInfo*, std::less<>> types;
    return types;
}
}  // namespace

bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

// Starts at the type itself, so a method registered again in a subclass hides the base's.
const MethodInfo* TypeInfo::FindMethod(std::string_view method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto it = Types().find(name);
    return it == Types().end() ? nullptr : it->second;
}

void TypeRegistry::Add(TypeInfo* info) {
    // An existing entry stays: the first table keeps the name, and a different second one is only
    // logged.
    auto [it, inserted] = Types().emplace(info->name, info);
    if (!inserted && it->second != info) Debug::LogError("type registered twice: " + info->name);
}

void LoadFloats(const Json& j, float* out, int count, LoadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != count) {
        ctx.Error("expected " + std::to_string(count) + " numbers, got " + j.dump());
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Values are stored as they are read: if the third is bad, the first two have already
        // changed.
        if (!JsonToNumber(j[i], out[i])) {
            ctx.Error("expected a finite number, got " + j[i].dump());
            return;
        }
    }
}

void FieldCodec<Color>::Load(Color& c, const Json& j, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            try {
                unsigned long v = std::stoul(s.substr(1), nullptr, 16);
                // Six digits carry no alpha, so they move up a byte and become opaque: #FF8000
                // gives 0xFF8000FF.
                if (s.size() == 7) v = (v << 8) | 0xFF;
                c = Color::FromBytes((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
                return;
            } catch (const std::exception&) {}
        }
        ctx.Error("bad colour " + s);
        return;
    }
    if (j.is_array() && j.size() == 3) {
        float v[3];
        LoadFloats(j, v, 3, ctx);
        c = {v[0], v[1], v[2], 1.0f};
        return;
    }
    // Writes through &c.r, so r, g, b and a must stay adjacent floats in that order.
    LoadFloats(j, &c.r, 4, ctx);
}

void FieldCodec<Quaternion>::Load(Quaternion& q, const Json& j, LoadContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        LoadFloats(j, &q.x, 4, ctx);
        q = q.normalized();
        return;
    }
    Vector3 e;
    LoadFloats(j, &e.x, 3, ctx);
    q = Quaternion::Euler(e);
}

void ResolveComponentRef(GameObject* go, const std::function<bool(Component*)>& take) {
    if (!go) return;
    for (auto& c : go->components())
        if (take(c.get())) return;
}

// ---- Component's own table ----
const TypeInfo* Component::GetTypeInfo() const { return TypeOf<Component>(); }
void Component::Reflect(Reflector<Component>& r) {
    r.Property<bool>("enabled", &Component::enabled, &Component::set_enabled);
}

}  // namespace eng
