/*
 * Keeps named settings as text together with their parsed forms, and leaves the file format to the
 * helper. ReadData wraps the helper in hooks for detail::ReadData, which picks the loading path
 * and reports the outcome as a framework event. ParseData calls the helper directly and returns
 * the outcome instead, without an event. In each case the helper is given this component, so that
 * it can store entries through AddConfig, and it must be set before any data is read.
 */
#include "framework/ConfigComponent.h"

#include "framework/BaseComponent.h"
#include "framework/DataReader.h"
#include "framework/FrameworkEvents.h"
#include "framework/Log.h"
#include "framework/Text.h"

namespace gf {

void ConfigComponent::ReadData(const std::string& configAssetName, int priority, std::any userData) {
    auto hooks = std::make_shared<detail::DataReadHooks>();
    hooks->kind = "config";
    // The hooks may run after this call has returned, so they hold a Ref and test it, and the
    // helper, each time.
    eng::Ref<ConfigComponent> self(this);
    hooks->readAsset = [self](const std::string& name, const eng::Asset& asset, const std::any& data) {
        // detail::ReadData catches this and passes its text to the failure hook, so a missing
        // helper ends in a failure event.
        if (!self || !self->helper_) throw std::runtime_error("The config component has no config helper.");
        return self->helper_->ReadData(*self.get(), name, asset, data);
    };
    hooks->readBytes = [self](const std::string& name, std::span<const uint8_t> bytes, const std::any& data) {
        if (!self || !self->helper_) throw std::runtime_error("The config component has no config helper.");
        return self->helper_->ReadData(*self.get(), name, bytes, data);
    };
    hooks->releaseAsset = [self](const AssetPtr& asset) {
        if (self && self->helper_) self->helper_->ReleaseDataAsset(*self.get(), asset);
    };
    hooks->success = [](const std::string& name, float duration, const std::any& data) {
        FireFrameworkEvent(nullptr, LoadConfigSuccessEventArgs::Create(name, duration, data));
    };
    hooks->failure = [](const std::string& name, const std::string& error, const std::any& data) {
        Log::Warning("Config '{0}' was not read: {1}", name, error);
        FireFrameworkEvent(nullptr, LoadConfigFailureEventArgs::Create(name, error, data));
    };
    // With no manager this logs an error and passes null on, which detail::ReadData turns into a
    // failure event.
    detail::ReadData(ResourceManagerInUse("Config component"), configAssetName, priority, userData, hooks);
}

bool ConfigComponent::ParseData(std::string_view configString, const std::any& userData) {
    if (!helper_) {
        Log::Error("The config component has no config helper.");
        return false;
    }
    // An exception from the helper ends here as false. Entries it added before throwing stay, as
    // nothing is rolled back.
    try {
        return helper_->ParseData(*this, configString, userData);
    } catch (const std::exception& e) {
        Log::Warning("The config helper failed on text: {0}", e.what());
        return false;
    }
}

bool ConfigComponent::ParseData(std::span<const uint8_t> configBytes, const std::any& userData) {
    if (!helper_) {
        Log::Error("The config component has no config helper.");
        return false;
    }
    try {
        return helper_->ParseData(*this, configBytes, userData);
    } catch (const std::exception& e) {
        Log::Warning("The config helper failed on bytes: {0}", e.what());
        return false;
    }
}

bool ConfigComponent::AddConfig(std::string_view name, std::string_view value) {
    // The first value for a name wins; to replace one, remove it first.
    if (name.empty() || HasConfig(name)) return false;
    Value v;
    v.text = std::string(value);
    // Each form is parsed once here, so the getters only check whether it is present. Text that
    // does not parse as a kind leaves that kind empty, and the entry is still added.
    v.b = Text::TryParseBool(value);
    v.i = Text::TryParseInt(value);
    v.f = Text::TryParseFloat(value);
    values_.emplace(std::string(name), std::move(v));
    return true;
}

bool ConfigComponent::RemoveConfig(std::string_view name) {
    auto it = values_.find(name);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// The pointer refers into the map and is valid only until that entry is removed.
const ConfigComponent::Value* ConfigComponent::Find(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

bool ConfigComponent::GetBool(std::string_view name, bool defaultValue) const {
    const Value* v = Find(name);
    // A missing name gives the default silently; only a value of the wrong kind is warned about.
    if (!v) return defaultValue;
    if (v->b) return *v->b;
    Log::Warning("Config '{0}' value '{1}' is not a bool.", name, v->text);
    return defaultValue;
}

int ConfigComponent::GetInt(std::string_view name, int defaultValue) const {
    const Value* v = Find(name);
    if (!v) return defaultValue;
    if (v->i) return *v->i;
    Log::Warning("Config '{0}' value '{1}' is not an int.", name, v->text);
    return defaultValue;
}

float ConfigComponent::GetFloat(std::string_view name, float defaultValue) const {
    const Value* v = Find(name);
    if (!v) return defaultValue;
    if (v->f) return *v->f;
    Log::Warning("Config '{0}' value '{1}' is not a float.", name, v->text);
    return defaultValue;
}

std::string ConfigComponent::GetString(std::string_view name, std::string_view defaultValue) const {
    const Value* v = Find(name);
    // Every entry has its text, so there is no wrong kind to warn about here.
    return v ? v->text : std::string(defaultValue);
}

}  // namespace gf
