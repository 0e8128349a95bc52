#pragma once
// The game's reader of whole table files for the framework's data table component: text tables
// one row a line, binary tables as records of a 7-bit length and that many bytes.
#include <string_view>
#include <vector>

#include "framework/DataTable.h"

namespace RKGame {

class DataTableHelper final : public gf::IDataTableHelper {
public:
    static constexpr std::string_view BytesAssetExtension = ".bytes";

    /// The row lines of a text table: empty lines and '#' comments left out.
    static std::vector<std::string_view> TextRows(std::string_view text);

    bool ReadData(gf::DataTableBase& table, const std::string& dataTableAssetName, const eng::Asset& dataTableAsset,
                  const std::any& userData) override;
    bool ReadData(gf::DataTableBase& table, const std::string& dataTableAssetName,
                  std::span<const uint8_t> dataTableBytes, const std::any& userData) override;
    bool ParseData(gf::DataTableBase& table, std::string_view dataTableString, const std::any& userData) override;
    bool ParseData(gf::DataTableBase& table, std::span<const uint8_t> dataTableBytes,
                   const std::any& userData) override;
    void ReleaseDataAsset(gf::DataTableBase& table, const gf::AssetPtr& dataTableAsset) override;
};

}  // namespace RKGame
