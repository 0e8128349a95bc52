#pragma once
// The global configuration: name to value, read from a data file through a config helper that the
// game supplies. Values are kept as text and read as bool, int, float or string.
#include <any>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "framework/FrameworkComponent.h"
#include "framework/ResourceManager.h"

namespace gf {

class ConfigComponent;

class IConfigHelper {
public:
    virtual ~IConfigHelper() = default;
    virtual bool ReadData(ConfigComponent& config, const std::string& configAssetName, const eng::Asset& configAsset,
                          const std::any& userData) = 0;
    virtual bool ReadData(ConfigComponent& config, const std::string& configAssetName,
                          std::span<const uint8_t> configBytes, const std::any& userData) = 0;
    virtual bool ParseData(ConfigComponent& config, std::string_view configString, const std::any& userData) = 0;
    virtual bool ParseData(ConfigComponent& config, std::span<const uint8_t> configBytes, const std::any& userData) = 0;
    virtual void ReleaseDataAsset(ConfigComponent&, const AssetPtr&) {}
};

class ConfigComponent : public FrameworkComponent {
    ENG_TYPE(ConfigComponent, FrameworkComponent)

public:
    void SetConfigHelper(std::unique_ptr<IConfigHelper> helper) { helper_ = std::move(helper); }
    IConfigHelper* ConfigHelper() const { return helper_.get(); }

    /// Reads the file through the resource manager; the result arrives as a load config success or
    /// failure event.
    void ReadData(const std::string& configAssetName, int priority = 0, std::any userData = {});
    void ReadData(const std::string& configAssetName, std::any userData) {
        ReadData(configAssetName, 0, std::move(userData));
    }
    bool ParseData(std::string_view configString, const std::any& userData = {});
    bool ParseData(std::span<const uint8_t> configBytes, const std::any& userData = {});

    bool HasConfig(std::string_view name) const { return values_.find(name) != values_.end(); }
    /// False for an empty name or one that exists already.
    bool AddConfig(std::string_view name, std::string_view value);
    bool RemoveConfig(std::string_view name);
    void RemoveAllConfigs() { values_.clear(); }
    size_t Count() const { return values_.size(); }

    /// The value, or `defaultValue` when the name is missing or the value is not of that kind (warned).
    bool GetBool(std::string_view name, bool defaultValue = false) const;
    int GetInt(std::string_view name, int defaultValue = 0) const;
    float GetFloat(std::string_view name, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view name, std::string_view defaultValue = {}) const;

private:
    struct Value {
        std::string text;
        std::optional<bool> b;
        std::optional<int> i;
        std::optional<float> f;
    };
    const Value* Find(std::string_view name) const;

    std::unique_ptr<IConfigHelper> helper_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace gf
