/*
 * Holds values by property name in four tables, one for each kind, so the same name can have both
 * a texture offset and a scale. Reading an unset name gives a default and adds no entry.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Math.h"

namespace eng {

class Material {
public:
    explicit Material(std::string name = "Material") : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Renaming does not move a shared material in the registry: GetNamed still finds it under the
    // name it was created with.
    void set_name(std::string n) { name_ = std::move(n); }

    Color color() const { return GetColor("_Color"); }
    void set_color(Color c) { SetColor("_Color", c); }

    /// The process-wide shared material of that name (such as the UI's "UI/Gray"), made on first use.
    static std::shared_ptr<Material> GetNamed(std::string_view name);

    bool HasProperty(std::string_view name) const;

    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color c);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float v);
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vector2 offset);
    Vector2 GetTextureScale(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 scale);

private:
    // The is_transparent mark, together with std::equal_to<>, lets find and contains take a
    // string_view without making a std::string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    template <class V>
    using Table = std::unordered_map<std::string, V, Hash, std::equal_to<>>;

    std::string name_;
    Table<Color> colors_;
    Table<float> floats_;
    Table<Vector2> offsets_;
    Table<Vector2> scales_;
};

}  // namespace eng
