#pragma once
// Reads a dictionary: a header line, then "key|text" lines; texts of the Arabic dictionary are
// shaped right to left. From a ".bytes" asset: pairs of length-prefixed strings (key, text).
#include <string_view>

#include "framework/LocalizationComponent.h"

namespace eng {
class TextAsset;
}

namespace RKGame {

class CsvLocalizationHelper final : public gf::ILocalizationHelper {
public:
    static constexpr std::string_view BytesAssetExtension = ".bytes";

    bool ReadData(gf::LocalizationComponent& localizationManager, const std::string& dictionaryAssetName,
                  const eng::Asset& dictionaryAsset, const std::any& userData) override;
    bool ReadData(gf::LocalizationComponent& localizationManager, const std::string& dictionaryAssetName,
                  std::span<const uint8_t> dictionaryBytes, const std::any& userData) override;
    bool ParseData(gf::LocalizationComponent& localizationManager, std::string_view dictionaryString,
                   const std::any& userData) override;
    bool ParseData(gf::LocalizationComponent& localizationManager, std::span<const uint8_t> dictionaryBytes,
                   const std::any& userData) override;
    void ReleaseDataAsset(gf::LocalizationComponent& localizationManager, const gf::AssetPtr& dictionaryAsset) override;

    /// The text as stored for the current language: shaped when it is Arabic, else unchanged.
    static std::string ForLanguage(gf::Language language, std::string text);
    /// The dictionary asset as text; null, with the readers' warning, when it is not a text asset.
    static const eng::TextAsset* DictionaryText(const std::string& dictionaryAssetName,
                                                const eng::Asset& dictionaryAsset);
    /// Adds one entry; a refused key logs the readers' warning and answers false.
    static bool AddEntry(gf::LocalizationComponent& localizationManager, const std::string& key,
                         const std::string& text);
};

}  // namespace RKGame
