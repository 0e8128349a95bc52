#pragma once
// Reads a dictionary from XML: <Dictionaries><Dictionary Language="English"><String Key=".."
// Value=".."/>...; only the dictionary of the current language is read.
#include "framework/LocalizationComponent.h"

namespace RKGame {

class XmlLocalizationHelper final : public gf::ILocalizationHelper {
public:
    bool ReadData(gf::LocalizationComponent& localizationManager, const std::string& dictionaryAssetName,
                  const eng::Asset& dictionaryAsset, const std::any& userData) override;
    bool ReadData(gf::LocalizationComponent& localizationManager, const std::string& dictionaryAssetName,
                  std::span<const uint8_t> dictionaryBytes, const std::any& userData) override;
    bool ParseData(gf::LocalizationComponent& localizationManager, std::string_view dictionaryString,
                   const std::any& userData) override;
    /// The bytes are the XML text in UTF-8.
    bool ParseData(gf::LocalizationComponent& localizationManager, std::span<const uint8_t> dictionaryBytes,
                   const std::any& userData) override;
    void ReleaseDataAsset(gf::LocalizationComponent& localizationManager, const gf::AssetPtr& dictionaryAsset) override;
};

}  // namespace RKGame
