/*
 * Implements the property tables of a material and the registry of shared named ones. Getters and
 * setters all pass through two helpers, one that reads with a fallback and one that inserts or
 * overwrites.
 */
#include "engine/Material.h"

#include <map>
#include <mutex>

namespace eng {
namespace {
template <class Map, class V>
V Lookup(const Map& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
template <class Map, class V>
void Store(Map& map, std::string_view name, V v) {
    // Searching by view first means that a key string is built just for a new name.
    auto it = map.find(name);
    if (it != map.end())
        it->second = v;
    else
        map.emplace(std::string(name), v);
}
}  // namespace

// The lock covers the registry, not the properties of the material it returns. The map keeps a
// reference, so a named material stays alive after its users drop theirs.
std::shared_ptr<Material> Material::GetNamed(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> named;
    std::lock_guard lock(mutex);
    auto it = named.find(name);
    if (it == named.end()) it = named.emplace(std::string(name), std::make_shared<Material>(std::string(name))).first;
    return it->second;
}

// True once a value was set, even one equal to the fallback the getters give for an unset name.
bool Material::HasProperty(std::string_view name) const {
    return colors_.contains(name) || floats_.contains(name) || offsets_.contains(name) || scales_.contains(name);
}

// An unset colour reads white, so a fresh material tints nothing.
Color Material::GetColor(std::string_view name) const { return Lookup(colors_, name, Color::white()); }
void Material::SetColor(std::string_view name, Color c) { Store(colors_, name, c); }
float Material::GetFloat(std::string_view name) const { return Lookup(floats_, name, 0.0f); }
void Material::SetFloat(std::string_view name, float v) { Store(floats_, name, v); }
Vector2 Material::GetTextureOffset(std::string_view name) const { return Lookup(offsets_, name, Vector2::zero()); }
void Material::SetTextureOffset(std::string_view name, Vector2 offset) { Store(offsets_, name, offset); }
Vector2 Material::GetTextureScale(std::string_view name) const { return Lookup(scales_, name, Vector2::one()); }
void Material::SetTextureScale(std::string_view name, Vector2 scale) { Store(scales_, name, scale); }

}  // namespace eng
