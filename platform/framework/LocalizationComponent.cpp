/*
 * Keeps the current language and a key-to-text dictionary, and answers lookups from it. Text gets
 * in through AddRawString, while the format of dictionary data is left to the helper, which
 * receives this component along with the asset, bytes or string to read. ReadData goes through the
 * resource manager and reports by event; ParseData calls the helper directly and returns its
 * result. A helper must be set before data is parsed, whereas lookups work without one.
 */
#include "framework/LocalizationComponent.h"

#include "framework/BaseComponent.h"
#include "framework/DataReader.h"
#include "framework/FrameworkEvents.h"
#include "framework/Log.h"

namespace gf {
namespace {
// Makes a missing text visible on screen instead of blank; the two extra characters reserved are
// the brackets, so "5006" needs six.
std::string MissingKey(std::string_view key) {
    std::string s;
    s.reserve(key.size() + 2);
    s.append(1, '[').append(key).append(1, ']');
    return s;
}
}  // namespace

// Settles the language in the order explicit choice, editor setting, system locale. It can still
// end as Unspecified when the system locale is not recognised.
void LocalizationComponent::Start() {
    if (language_ != Language::Unspecified) return;  // set before start
    // The launch scene's editor language wins over the system's.
    auto* base = Framework::GetComponent<BaseComponent>();
    const Language editor = base ? base->EditorLanguage() : Language::Unspecified;
    language_ = editor != Language::Unspecified ? editor : SystemLanguage();
}

void LocalizationComponent::SetLanguage(Language language) {
    if (language == Language::Unspecified) {
        Log::Error("Unspecified is no language to switch to.");
        return;
    }
    // Only the value changes: the stored texts stay as they are, so a caller switching languages
    // has to clear and reload the dictionary itself.
    language_ = language;
}

void LocalizationComponent::ReadData(const std::string& dictionaryAssetName, int priority, std::any userData) {
    // The hooks look up the helper when they run, not now, so a helper replaced in the meantime is
    // the one used.
    auto hooks = std::make_shared<detail::DataReadHooks>();
    hooks->kind = "dictionary";
    eng::Ref<LocalizationComponent> self(this);
    hooks->readAsset = [self](const std::string& name, const eng::Asset& asset, const std::any& data) {
        // A missing helper is raised as an exception, which keeps it distinct from a helper that
        // returns false.
        if (!self || !self->helper_) throw std::runtime_error("The localization component has no dictionary helper.");
        return self->helper_->ReadData(*self.get(), name, asset, data);
    };
    hooks->readBytes = [self](const std::string& name, std::span<const uint8_t> bytes, const std::any& data) {
        if (!self || !self->helper_) throw std::runtime_error("The localization component has no dictionary helper.");
        return self->helper_->ReadData(*self.get(), name, bytes, data);
    };
    hooks->releaseAsset = [self](const AssetPtr& asset) {
        // Unlike the read hooks, this one does nothing when the component or helper is gone.
        if (self && self->helper_) self->helper_->ReleaseDataAsset(*self.get(), asset);
    };
    hooks->success = [](const std::string& name, float duration, const std::any& data) {
        FireFrameworkEvent(nullptr, LoadDictionarySuccessEventArgs::Create(name, duration, data));
    };
    // Failure is both logged and sent as an event that carries the caller's user data, so a
    // listener can tell which request it belongs to.
    hooks->failure = [](const std::string& name, const std::string& error, const std::any& data) {
        Log::Warning("Dictionary '{0}' was not read: {1}", name, error);
        FireFrameworkEvent(nullptr, LoadDictionaryFailureEventArgs::Create(name, error, data));
    };
    detail::ReadData(ResourceManagerInUse("Localization component"), dictionaryAssetName, priority, userData, hooks);
}

// Returns the helper's own verdict. Exceptions derived from std::exception become a warning and
// false, but entries the helper added before throwing remain in the dictionary.
bool LocalizationComponent::ParseData(std::string_view dictionaryString, const std::any& userData) {
    if (!helper_) {
        Log::Error("The localization component has no dictionary helper.");
        return false;
    }
    try {
        return helper_->ParseData(*this, dictionaryString, userData);
    } catch (const std::exception& e) {
        Log::Warning("The dictionary helper failed: {0}", e.what());
        return false;
    }
}

// Same contract as the string overload, for binary data.
bool LocalizationComponent::ParseData(std::span<const uint8_t> dictionaryBytes, const std::any& userData) {
    if (!helper_) {
        Log::Error("The localization component has no dictionary helper.");
        return false;
    }
    try {
        return helper_->ParseData(*this, dictionaryBytes, userData);
    } catch (const std::exception& e) {
        Log::Warning("The dictionary helper failed: {0}", e.what());
        return false;
    }
}

// The pointer refers into the map: adding other keys leaves it valid, while removing this key or
// clearing the dictionary makes it dangle.
const std::string* LocalizationComponent::GetRawString(std::string_view key) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? nullptr : &it->second;
}

bool LocalizationComponent::AddRawString(std::string_view key, std::string_view value) {
    // An existing text is never overwritten; to replace one, remove its key first.
    if (key.empty() || HasRawString(key)) return false;
    strings_.emplace(std::string(key), std::string(value));
    return true;
}

bool LocalizationComponent::RemoveRawString(std::string_view key) {
    auto it = strings_.find(key);
    if (it == strings_.end()) return false;
    strings_.erase(it);
    return true;
}

// Returns the text as stored, with no formatting, so a "{0}" in it comes back unchanged.
std::string LocalizationComponent::GetString(std::string_view key) const {
    const std::string* v = GetRawString(key);
    return v ? *v : MissingKey(key);
}

std::string LocalizationComponent::GetStringWith(std::string_view key, std::span<const FormatArg> args) const {
    const std::string* v = GetRawString(key);
    // A missing key is answered before formatting, so its arguments are ignored.
    if (!v) return MissingKey(key);
    try {
        return Text::FormatArgs(*v, args);
    } catch (const FormatError& e) {
        Log::Warning("Dictionary text '{0}' of key '{1}' does not fit its arguments: {2}", *v, key, e.what());
        return *v;  // the raw text shows more than nothing
    }
}

}  // namespace gf
