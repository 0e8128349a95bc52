#pragma once
// The settings store: typed values by key, kept in "settings.json" in the user data folder and
// written (atomically) by Save. A damaged file is moved aside and the store starts empty.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Json.h"
#include "framework/FrameworkComponent.h"

namespace gf {

class SettingComponent : public FrameworkComponent {
    ENG_TYPE(SettingComponent, FrameworkComponent)

public:
    static constexpr const char* kFileName = "settings.json";

    const std::filesystem::path& FilePath() const { return path_; }
    /// Writes the file now; false (logged) when it could not be written. A store without changes
    /// since its file was read or written leaves the file as it is.
    bool Save();

    bool HasSetting(std::string_view name) const;
    bool RemoveSetting(std::string_view name);
    void RemoveAllSettings();
    size_t Count() const;
    std::vector<std::string> GetAllSettingNames() const;

    // A value of another kind than asked for reads as the default.
    bool GetBool(std::string_view name, bool defaultValue = false) const;
    void SetBool(std::string_view name, bool value);
    int GetInt(std::string_view name, int defaultValue = 0) const;
    void SetInt(std::string_view name, int value);
    float GetFloat(std::string_view name, float defaultValue = 0.0f) const;
    void SetFloat(std::string_view name, float value);
    std::string GetString(std::string_view name, std::string_view defaultValue = {}) const;
    void SetString(std::string_view name, std::string_view value);

    /// Objects are kept as their compact JSON text.
    void SetObjectJson(std::string_view name, const eng::OrderedJson& value);
    /// Null when the name is missing or its text is not JSON (warned).
    std::optional<eng::OrderedJson> GetObjectJson(std::string_view name) const;
    /// Through the type's JSON conversion (to_json / from_json for OrderedJson, or for Json, whose
    /// members come out sorted).
    template <class T>
    void SetObject(std::string_view name, const T& value) {
        if constexpr (std::is_constructible_v<eng::OrderedJson, const T&>)
            SetObjectJson(name, eng::OrderedJson(value));
        else
            SetObjectJson(name, eng::OrderedJson(eng::Json(value)));
    }
    template <class T>
    std::optional<T> GetObject(std::string_view name) const {
        auto j = GetObjectJson(name);
        if (!j) return std::nullopt;
        try {
            if constexpr (requires(const eng::OrderedJson& o) { o.template get<T>(); })
                return j->template get<T>();
            else
                return eng::Json(*j).template get<T>();
        } catch (const std::exception& e) {
            WarnBadObject(name, e.what());
            return std::nullopt;
        }
    }

protected:
    void Awake() override;
    /// Unsaved changes are written when the store goes.
    void OnDestroy() override;

private:
    void Load();
    const eng::Json* Find(std::string_view name) const;
    void Put(std::string_view name, eng::Json value);
    void WarnBadObject(std::string_view name, const std::string& why) const;

    std::filesystem::path path_;
    eng::Json values_ = eng::Json::object();
    bool dirty_ = false;
    bool blocked_ = false;  ///< the file could be neither read nor moved aside: never overwrite it
};

}  // namespace gf
