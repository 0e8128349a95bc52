/*
 * Fills a data table from the contents of one text or binary file and reports the outcome as a
 * bool. The ReadData overloads choose the format by the ending of the asset name, then pass the
 * data to the matching ParseData. Both parsers hand rows to the table in file order and stop at
 * the first one it refuses; rows added before that are not taken back here. Standard exceptions
 * raised while parsing are logged and become false.
 */
#include "data/DataTableHelper.h"

#include "data/DataTableExtension.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

// The view shares the caller's bytes, so it must not be kept longer than they are.
std::string_view AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::vector<std::string_view> DataTableHelper::TextRows(std::string_view text) {
    std::vector<std::string_view> rows;
    // Only a '#' in the first column marks a comment; a line that starts with a space still counts
    // as a row. The empty test has to come first because front() needs at least one character.
    for (std::string_view line : gf::Text::SplitLines(text))
        if (!line.empty() && line.front() != '#') rows.push_back(line);
    return rows;
}

bool DataTableHelper::ReadData(gf::DataTableBase& table, const std::string& dataTableAssetName,
                               const eng::Asset& dataTableAsset, const std::any& userData) {
    // Casting the pointer gives null for another asset type, where casting a reference would
    // throw.
    const auto* text = dynamic_cast<const eng::TextAsset*>(&dataTableAsset);
    if (!text) {
        GameLog().Warning("Data table asset '{0}' is invalid.", dataTableAssetName);
        return false;
    }
    if (dataTableAssetName.ends_with(BytesAssetExtension)) return ParseData(table, text->bytes(), userData);
    return ParseData(table, std::string_view(text->text()), userData);
}

bool DataTableHelper::ReadData(gf::DataTableBase& table, const std::string& dataTableAssetName,
                               std::span<const uint8_t> dataTableBytes, const std::any& userData) {
    if (dataTableAssetName.ends_with(BytesAssetExtension)) return ParseData(table, dataTableBytes, userData);
    return ParseData(table, AsText(dataTableBytes), userData);
}

bool DataTableHelper::ParseData(gf::DataTableBase& table, std::string_view dataTableString, const std::any& userData) {
    try {
        for (std::string_view line : TextRows(dataTableString)) {
            if (!table.AddDataRow(line, userData)) {
                GameLog().Warning("Can not parse data row string '{0}'.", line);
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse data table string with exception '{0}'.", e.what());
        return false;
    }
}

bool DataTableHelper::ParseData(gf::DataTableBase& table, std::span<const uint8_t> dataTableBytes,
                                const std::any& userData) {
    try {
        gf::BinaryReader reader(dataTableBytes);
        // Empty input skips the loop and succeeds with no rows.
        while (!reader.AtEnd()) {
            // Taken before the length is read, so errors point at the start of the record and not
            // behind its prefix.
            const size_t offset = reader.position();
            int32_t length = 0;
            try {
                length = BinaryReaderExtension::Read7BitEncodedInt32(reader);
            } catch (const DataRowError& e) {
                throw DataRowError(gf::Text::Format("Record length at offset {0}: {1}", offset, e.what()));
            }
            // With 5 bytes left, a length of 6 throws here before ReadBytes is reached. A length
            // of 0 passes and hands the table an empty row.
            if (length < 0 || static_cast<size_t>(length) > reader.remaining())
                throw DataRowError(
                    gf::Text::Format("Record of {0} bytes at offset {1} is past the end of the data.", length, offset));
            if (!table.AddDataRow(reader.ReadBytes(static_cast<size_t>(length)), userData)) {
                GameLog().Warning("Can not parse data row bytes.");
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse data table bytes with exception '{0}'.", e.what());
        return false;
    }
}

void DataTableHelper::ReleaseDataAsset(gf::DataTableBase&, const gf::AssetPtr& dataTableAsset) {
    if (auto* resources = gf::Framework::GetComponent<gf::ResourceComponent>()) resources->UnloadAsset(dataTableAsset);
}

}  // namespace RKGame
