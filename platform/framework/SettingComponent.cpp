/*
 * Keeps the settings as one JSON object in memory and mirrors it to a file. Awake fixes the path
 * and loads; the typed getters read through Find, and the setters go through Put, which marks the
 * store dirty when a value really changes. Save writes the whole object and clears the mark, and
 * OnDestroy saves what is left. If a damaged file could not be moved aside, the store still works
 * in memory but Save refuses to write.
 */
#include "framework/SettingComponent.h"

#include <cmath>
#include <stdexcept>

#include "engine/AtomicFile.h"
#include "engine/Player.h"
#include "engine/StoreHealth.h"
#include "framework/Log.h"

namespace gf {

void SettingComponent::Awake() {
    FrameworkComponent::Awake();
    // Must come before Load, which reads from this path.
    path_ = eng::Player::Get().options().userDataDir / kFileName;
    Load();
}

void SettingComponent::OnDestroy() {
    // Save reports a blocked file before it looks at dirty_, so the test here spares an unchanged
    // store that error.
    if (dirty_) Save();
    FrameworkComponent::OnDestroy();
}

void SettingComponent::Load() {
    values_ = eng::Json::object();
    std::error_code ec;
    // Asked before the read, because the read may move the file away. Without it a missing file,
    // as on a first start, could be reported as damaged.
    const bool existed = std::filesystem::exists(path_, ec);
    const bool loaded = eng::AtomicFile::ReadOrQuarantine(path_, [this](const std::string& text) {
        eng::Json j = eng::ParseJson(text);  // throws with the place of the damage
        // Valid JSON such as [1, 2] is refused too, since the rest of the class looks values up by
        // name.
        if (!j.is_object()) throw std::runtime_error("the top level is not an object");
        values_ = std::move(j);
        return true;
    });
    if (existed && !loaded) {
        values_ = eng::Json::object();
        // A file still in place after the failed read was not moved aside, so it may hold the only
        // copy of the old settings.
        blocked_ = std::filesystem::exists(path_, ec);
        if (blocked_)
            Log::Error(
                "Settings file '{0}' is damaged and could not be moved aside; the settings start empty and "
                "are not saved over it.",
                path_.string());
        else
            Log::Error("Settings file '{0}' is damaged; it is kept aside and the settings start empty.",
                       path_.string());
    }
    dirty_ = false;
}

bool SettingComponent::Save() {
    if (blocked_) {
        Log::Error("Settings file '{0}' could not be read or moved aside; it is not overwritten.", path_.string());
        eng::StoreHealth::WriteFailed(path_);
        return false;
    }
    if (path_.empty()) return false;
    // Nothing changed since the file was read or written: a rewrite would gain nothing.
    std::error_code ec;
    // The file must also exist: an unchanged store whose file is missing is written out, if only
    // as an empty object.
    if (!dirty_ && std::filesystem::exists(path_, ec)) return true;
    std::string text;
    // The strict dump throws on invalid UTF-8. The second one substitutes the bad bytes in the
    // output, while the values in memory keep them.
    try {
        text = values_.dump(2);
    } catch (const std::exception& e) {  // text that is not UTF-8
        text = values_.dump(2, ' ', false, eng::Json::error_handler_t::replace);
        Log::Warning("Settings hold text that is not UTF-8; it is saved with replacement marks ({0}).", e.what());
    }
    // Saved about once a second of play: the flush to the device runs in the background.
    if (!eng::AtomicFile::Write(path_, text, eng::AtomicFile::Flush::Background)) return false;
    // Cleared only after a successful write, so a failed one is tried again by the next Save.
    dirty_ = false;
    return true;
}

// The result points into values_, so it should not be kept across a change to the store.
const eng::Json* SettingComponent::Find(std::string_view name) const {
    auto it = values_.find(std::string(name));
    return it == values_.end() ? nullptr : &*it;
}

void SettingComponent::Put(std::string_view name, eng::Json value) {
    // Indexing creates a null entry for a new name, which the next test tells from a stored value.
    // The types are compared as well because JSON numbers compare by value: after SetInt of 1,
    // SetFloat of 1.0 is equal but must still replace the integer.
    eng::Json& slot = values_[std::string(name)];
    if (!slot.is_null() && slot.type() == value.type() && slot == value) return;
    slot = std::move(value);
    dirty_ = true;
}

bool SettingComponent::HasSetting(std::string_view name) const { return Find(name) != nullptr; }

bool SettingComponent::RemoveSetting(std::string_view name) {
    const bool removed = values_.erase(std::string(name)) != 0;
    // Or-ed in, so that removing an absent name does not forget an earlier unsaved change.
    dirty_ |= removed;
    return removed;
}

void SettingComponent::RemoveAllSettings() {
    dirty_ |= !values_.empty();
    values_ = eng::Json::object();
}

size_t SettingComponent::Count() const { return values_.size(); }

std::vector<std::string> SettingComponent::GetAllSettingNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : values_.items()) out.push_back(k);
    return out;
}

bool SettingComponent::GetBool(std::string_view name, bool defaultValue) const {
    const eng::Json* v = Find(name);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}
void SettingComponent::SetBool(std::string_view name, bool value) { Put(name, value); }

// A stored 3000000000 is above the int maximum of 2147483647 and gives the default instead of
// wrapping. A number stored as 3.0 is not an integer and gives the default too.
int SettingComponent::GetInt(std::string_view name, int defaultValue) const {
    const eng::Json* v = Find(name);
    if (!v || !v->is_number_integer()) return defaultValue;
    const int64_t n = v->get<int64_t>();
    return n < INT32_MIN || n > INT32_MAX ? defaultValue : static_cast<int>(n);
}
void SettingComponent::SetInt(std::string_view name, int value) { Put(name, value); }

float SettingComponent::GetFloat(std::string_view name, float defaultValue) const {
    const eng::Json* v = Find(name);
    if (!v) return defaultValue;
    // Integers are accepted here, so a setting written as 2 by SetInt reads as 2.0.
    if (v->is_number()) return v->get<float>();
    if (v->is_string()) {  // JSON has no non-finite numbers
        const std::string& s = v->get_ref<const std::string&>();
        if (s == "NaN") return NAN;
        if (s == "Infinity") return INFINITY;
        if (s == "-Infinity") return -INFINITY;
    }
    return defaultValue;
}
void SettingComponent::SetFloat(std::string_view name, float value) {
    // A non-finite number would be written to the file as null and lost, so it is stored as a
    // word. The spellings must match those in GetFloat.
    if (std::isfinite(value))
        Put(name, value);
    else
        Put(name, std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity"));
}

std::string SettingComponent::GetString(std::string_view name, std::string_view defaultValue) const {
    const eng::Json* v = Find(name);
    return v && v->is_string() ? v->get<std::string>() : std::string(defaultValue);
}
void SettingComponent::SetString(std::string_view name, std::string_view value) { Put(name, std::string(value)); }

// Stored as a string inside the outer JSON, which keeps the member order of the ordered value.
void SettingComponent::SetObjectJson(std::string_view name, const eng::OrderedJson& value) {
    Put(name, value.dump(-1, ' ', false, eng::OrderedJson::error_handler_t::replace));
}

// A missing name or a value that is not a string gives nullopt silently; only text that fails to
// parse is warned about.
std::optional<eng::OrderedJson> SettingComponent::GetObjectJson(std::string_view name) const {
    const eng::Json* v = Find(name);
    if (!v || !v->is_string()) return std::nullopt;
    try {
        return eng::ParseJson<eng::OrderedJson>(v->get_ref<const std::string&>());
    } catch (const std::exception& e) {
        WarnBadObject(name, e.what());
        return std::nullopt;
    }
}

void SettingComponent::WarnBadObject(std::string_view name, const std::string& why) const {
    Log::Warning("Setting '{0}' does not hold the object asked for: {1}", name, why);
}

}  // namespace gf
