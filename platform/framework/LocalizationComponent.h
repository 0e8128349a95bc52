#pragma once
// The current language and its dictionary: key to text, read from a data file through a dictionary
// helper that the game supplies. GetString fills composite formats ("{0}", "{0:N1}") with arguments.
#include <any>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/Language.h"
#include "framework/ResourceManager.h"
#include "framework/Text.h"

namespace gf {

class LocalizationComponent;

class ILocalizationHelper {
public:
    virtual ~ILocalizationHelper() = default;
    virtual bool ReadData(LocalizationComponent& localization, const std::string& dictionaryAssetName,
                          const eng::Asset& dictionaryAsset, const std::any& userData) = 0;
    virtual bool ReadData(LocalizationComponent& localization, const std::string& dictionaryAssetName,
                          std::span<const uint8_t> dictionaryBytes, const std::any& userData) = 0;
    virtual bool ParseData(LocalizationComponent& localization, std::string_view dictionaryString,
                           const std::any& userData) = 0;
    virtual bool ParseData(LocalizationComponent& localization, std::span<const uint8_t> dictionaryBytes,
                           const std::any& userData) = 0;
    virtual void ReleaseDataAsset(LocalizationComponent&, const AssetPtr&) {}
};

class LocalizationComponent : public FrameworkComponent {
    ENG_TYPE(LocalizationComponent, FrameworkComponent)

public:
    void SetLocalizationHelper(std::unique_ptr<ILocalizationHelper> helper) { helper_ = std::move(helper); }
    ILocalizationHelper* LocalizationHelper() const { return helper_.get(); }

    Language GetLanguage() const { return language_; }
    /// Unspecified is refused with an error.
    void SetLanguage(Language language);
    Language GetSystemLanguage() const { return SystemLanguage(); }

    /// Reads the file through the resource manager; the result arrives as a load dictionary success
    /// or failure event.
    void ReadData(const std::string& dictionaryAssetName, int priority = 0, std::any userData = {});
    void ReadData(const std::string& dictionaryAssetName, std::any userData) {
        ReadData(dictionaryAssetName, 0, std::move(userData));
    }
    bool ParseData(std::string_view dictionaryString, const std::any& userData = {});
    bool ParseData(std::span<const uint8_t> dictionaryBytes, const std::any& userData = {});

    bool HasRawString(std::string_view key) const { return strings_.find(key) != strings_.end(); }
    /// The stored text, or null.
    const std::string* GetRawString(std::string_view key) const;
    /// False for an empty key or one that exists already.
    bool AddRawString(std::string_view key, std::string_view value);
    bool RemoveRawString(std::string_view key);
    void RemoveAllRawStrings() { strings_.clear(); }
    size_t Count() const { return strings_.size(); }

    /// The text, or the key in brackets ("[5006]") when it is missing.
    std::string GetString(std::string_view key) const;
    /// The text as a composite format filled with `args`; the raw text (warned) when they do not fit.
    template <class... A>
    std::string GetString(std::string_view key, const A&... args) const {
        const std::vector<FormatArg> list{Text::ToFormatArg(args)...};
        return GetStringWith(key, list);
    }
    std::string GetStringWith(std::string_view key, std::span<const FormatArg> args) const;

protected:
    void Start() override;

private:
    std::unique_ptr<ILocalizationHelper> helper_;
    Language language_ = Language::Unspecified;
    std::map<std::string, std::string, std::less<>> strings_;
};

}  // namespace gf
