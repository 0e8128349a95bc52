#pragma once
// Reads the global configuration: text rows of four '|' cells (cell 2 the name, cell 3 the value)
// or, from a ".bytes" asset, pairs of length-prefixed strings.
#include <array>
#include <string_view>

#include "engine/Object.h"
#include "framework/ConfigComponent.h"

namespace gf {
class ResourceComponent;
}

namespace RKGame {

class CsvConfigHelper final : public gf::IConfigHelper {
public:
    static constexpr std::array<std::string_view, 3> RowSplitSeparator = {"\r\n", "\r", "\n"};
    static constexpr std::string_view ColumnSplitSeparator = "|";
    static constexpr std::string_view BytesAssetExtension = ".bytes";

    /// Finds the framework's resource component; a fatal log line when there is none.
    CsvConfigHelper();

    bool ReadData(gf::ConfigComponent& configManager, const std::string& configAssetName, const eng::Asset& configAsset,
                  const std::any& userData) override;
    bool ReadData(gf::ConfigComponent& configManager, const std::string& configAssetName,
                  std::span<const uint8_t> configBytes, const std::any& userData) override;
    bool ParseData(gf::ConfigComponent& configManager, std::string_view configString,
                   const std::any& userData) override;
    bool ParseData(gf::ConfigComponent& configManager, std::span<const uint8_t> configBytes,
                   const std::any& userData) override;
    void ReleaseDataAsset(gf::ConfigComponent& configManager, const gf::AssetPtr& configAsset) override;

private:
    eng::Ref<gf::ResourceComponent> resourceComponent_;
};

}  // namespace RKGame
