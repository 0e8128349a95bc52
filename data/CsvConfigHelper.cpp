/*
 * Loads configuration entries into the ConfigComponent from text rows or binary pairs. ReadData
 * chooses the format by the asset name's suffix and hands the content to the matching ParseData,
 * which adds entries one by one and stops at the first failure. Entries added before a failure are
 * not taken back here. The resource component looked up at construction is used only to release
 * assets.
 */
#include "data/CsvConfigHelper.h"

#include "data/DataTableExtension.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "framework/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

// The lookup happens once, so the resource component must be registered before this helper is
// built.
CsvConfigHelper::CsvConfigHelper() {
    auto* resources = gf::Framework::GetComponent<gf::ResourceComponent>();
    if (!resources) {
        GameLog().Error("Resource component is invalid.");
        return;
    }
    resourceComponent_ = eng::Ref<gf::ResourceComponent>(resources);
}

bool CsvConfigHelper::ReadData(gf::ConfigComponent& configManager, const std::string& configAssetName,
                               const eng::Asset& configAsset, const std::any& userData) {
    // The pointer form of the cast yields null for another asset type instead of throwing.
    const auto* text = dynamic_cast<const eng::TextAsset*>(&configAsset);
    if (!text) {
        GameLog().Warning("Config asset '{0}' is invalid.", configAssetName);
        return false;
    }
    // The suffix test is case-sensitive: a name ending in ".BYTES" is read as text.
    if (configAssetName.ends_with(BytesAssetExtension)) return ParseData(configManager, text->bytes(), userData);
    return ParseData(configManager, std::string_view(text->text()), userData);
}

bool CsvConfigHelper::ReadData(gf::ConfigComponent& configManager, const std::string& configAssetName,
                               std::span<const uint8_t> configBytes, const std::any& userData) {
    if (configAssetName.ends_with(BytesAssetExtension)) return ParseData(configManager, configBytes, userData);
    // The view borrows configBytes without copying, so the bytes must outlive the parse.
    return ParseData(configManager,
                     std::string_view(reinterpret_cast<const char*>(configBytes.data()), configBytes.size()), userData);
}

bool CsvConfigHelper::ParseData(gf::ConfigComponent& configManager, std::string_view configString, const std::any&) {
    try {
        for (std::string_view row : gf::Text::SplitLines(configString)) {
            // Only a '#' in the very first position marks a comment; with a space before it, the
            // row is treated as data.
            if (row.empty() || row.front() == '#') continue;
            auto cells = gf::Text::Split(row, ColumnSplitSeparator);
            // The row "1|note|Speed|5" stores Speed = 5, and the first two cells are ignored. One
            // row with another cell count ends the whole parse.
            if (cells.size() != 4) {
                GameLog().Warning("Can not parse config '{0}'.", configString);
                return false;
            }
            if (!configManager.AddConfig(cells[2], cells[3])) {
                GameLog().Warning("Can not add raw string with config name '{0}' which may be invalid or duplicate.",
                                  cells[2]);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse config data with exception '{0}'.", e.what());
        return false;
    }
}

bool CsvConfigHelper::ParseData(gf::ConfigComponent& configManager, std::span<const uint8_t> configBytes,
                                const std::any&) {
    try {
        gf::BinaryReader reader(configBytes);
        while (!reader.AtEnd()) {
            // Name and value are read in separate statements because each read advances the
            // reader, and the order must match the file.
            const std::string name = BinaryReaderExtension::ReadString(reader);
            const std::string value = BinaryReaderExtension::ReadString(reader);
            if (!configManager.AddConfig(name, value)) {
                GameLog().Warning("Can not add config with config name '{0}' which may be invalid or duplicate.", name);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse config bytes with exception '{0}'.", e.what());
        return false;
    }
}

void CsvConfigHelper::ReleaseDataAsset(gf::ConfigComponent&, const gf::AssetPtr& configAsset) {
    // Nothing is unloaded when the reference yields no component.
    if (auto* resources = resourceComponent_.get()) resources->UnloadAsset(configAsset);
}

}  // namespace RKGame
