#pragma once
// The resources folder: assets by name, relative to the root and without extension
// ("Configs/GlobalConfig", "Prefabs/Boss#30001"), cached per name and type for the player's life.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Asset.h"
#include "engine/AsyncOperation.h"

namespace eng {

/// A load started with Resources::LoadAsync; asset() is null when the asset was missing.
class ResourceRequest : public AsyncOperation {
public:
    const std::shared_ptr<Asset>& asset() const { return asset_; }
    template <class T>
    std::shared_ptr<T> Get() const {
        return std::dynamic_pointer_cast<T>(asset_);
    }
    void set_asset(std::shared_ptr<Asset> a) { asset_ = std::move(a); }

private:
    std::shared_ptr<Asset> asset_;
};

class Resources {
public:
    /// Makes an asset from the file at `path`; null (after logging why) when the file is unusable.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& path, const std::string& name)>;

    /// Registers how assets of `type` load, from files with one of `extensions` (".png"; compared
    /// case-insensitively, earlier ones preferred). Replaces an earlier loader of the same type.
    static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, Loader loader);
    /// As RegisterLoader, for assets parsed from a text file's contents.
    static void RegisterTextLoader(
        std::type_index type, std::vector<std::string> extensions,
        std::function<std::shared_ptr<Asset>(const std::string& text, const std::string& name)> parse);

    static std::shared_ptr<Asset> Load(std::string_view name, std::type_index type);

    /// Load<GameObject> gives the prefab's root (owned by the cache), any other type the asset.
    template <class T>
    static auto Load(std::string_view name) {
        if constexpr (std::is_same_v<T, GameObject>) {
            auto prefab = std::dynamic_pointer_cast<Prefab>(Load(name, typeid(Prefab)));
            return prefab ? prefab->root() : nullptr;
        } else {
            static_assert(std::is_base_of_v<Asset, T>, "resources load assets or prefab roots");
            return std::dynamic_pointer_cast<T>(Load(name, typeid(T)));
        }
    }

    /// Completes on a later frame (at the end of it); GameObject requests load the Prefab.
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view name, std::type_index type);
    template <class T>
    static std::shared_ptr<ResourceRequest> LoadAsync(std::string_view name) {
        if constexpr (std::is_same_v<T, GameObject>)
            return LoadAsync(name, typeid(Prefab));
        else
            return LoadAsync(name, typeid(T));
    }

    /// Whether any file of that name exists (of any type); no error when it does not.
    static bool Exists(std::string_view name);

    static std::filesystem::path Root();
    /// The file an asset of that name and type would load from; empty when there is none or the name
    /// is refused (with an error).
    static std::filesystem::path FindFile(std::string_view name, std::type_index type);
};

}  // namespace eng
