#pragma once
// The 32 object layers by name, and masks built from them.
#include <initializer_list>
#include <string>
#include <string_view>

namespace eng {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    /// The layer index of a name; -1 when no layer has it.
    static int NameToLayer(std::string_view name);
    /// The name of a layer; empty when it is unnamed or out of range.
    static std::string LayerToName(int layer);
    /// A bit mask of the named layers; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    template <class... Names>
    static int GetMask(const Names&... names) {
        return GetMask({std::string_view(names)...});
    }

    /// Names (or with an empty name, clears) a layer; false when out of range.
    static bool SetLayerName(int layer, std::string name);
    /// Back to the built-in names only.
    static void ResetLayerNames();
};

}  // namespace eng
