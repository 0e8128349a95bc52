/*
 * Translates between layer names and indexes through one process-wide table, filled with the
 * defaults on first use; renaming or resetting a layer changes what later lookups and masks give.
 */
#include "engine/Layers.h"

#include <array>

namespace eng {
namespace {
using Table = std::array<std::string, LayerMask::kLayerCount>;

Table Defaults() {
    Table t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    return t;
}

Table& Names() {
    static Table names = Defaults();
    return names;
}
}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match one, layer 3 by
    // default.
    if (name.empty()) return -1;
    const Table& t = Names();
    for (int i = 0; i < kLayerCount; ++i)
        if (t[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < kLayerCount ? Names()[layer] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    unsigned mask = 0;
    // "Water" and "UI" give 1 << 4 | 1 << 5 = 48.
    for (auto n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return false;
    Names()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetLayerNames() { Names() = Defaults(); }

}  // namespace eng
