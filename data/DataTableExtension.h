#pragma once
// Loading a data table by name, and the cell parsers (text) and field readers (binary) that the row
// classes share. Readers check every length and count against the record before reading or
// allocating, and throw DataRowError on a bad cell or a damaged record.
#include <any>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "framework/Binary.h"

namespace gf {
class DataTableComponent;
}

namespace RKGame {

/// A cell that does not parse or a record that ends early.
class DataRowError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

class DataTableExtension {
public:
    static constexpr std::string_view DataRowClassPrefixName = "RKGame.DR";
    static constexpr char DataSplitSeparators = '|';
    static constexpr char DataTrimSeparators = '"';
    static constexpr int DataTableAssetPriority = 100;

    /// Resolves "Item" or "Item_Name" to its row class and starts reading the asset; the result
    /// arrives as the framework's load data table event. Bad names are warned and nothing is read.
    static void LoadDataTable(gf::DataTableComponent& dataTableComponent, std::string_view dataTableName,
                              const std::string& dataTableAssetName, const std::any& userData = {});

    /// The row class name ("RKGame.DRItem") and the table's own name ("" when none) of a table
    /// name; false for an empty name or one of three or more parts.
    static bool SplitDataTableName(std::string_view dataTableName, std::string& rowClassName, std::string& tableName);

    /// The cells of a text row, each trimmed of '"' at both ends.
    static std::vector<std::string_view> SplitRow(std::string_view dataRowString);

    static int32_t ParseInt32(std::string_view cell);
    static float ParseSingle(std::string_view cell);
    static bool ParseBoolean(std::string_view cell);
    static std::vector<int32_t> ParseInt32Array(std::string_view cell);
    static eng::Vector2 ParseVector2(std::string_view cell);
    static eng::Vector3 ParseVector3(std::string_view cell);
    static eng::Vector4 ParseVector4(std::string_view cell);
    static eng::Quaternion ParseQuaternion(std::string_view cell);
    static eng::Rect ParseRect(std::string_view cell);
    static eng::Color ParseColor(std::string_view cell);
    static Color32 ParseColor32(std::string_view cell);
};

/// Field readers over one record; every read is bounded by the record.
class BinaryReaderExtension {
public:
    /// At most five bytes; a fifth byte with its high bit set is invalid.
    static int32_t Read7BitEncodedInt32(gf::BinaryReader& reader);
    static std::string ReadString(gf::BinaryReader& reader);
    static float ReadSingle(gf::BinaryReader& reader);
    static bool ReadBoolean(gf::BinaryReader& reader);
    static std::vector<int32_t> ReadInt32Array(gf::BinaryReader& reader);
    static eng::Vector2 ReadVector2(gf::BinaryReader& reader);
    static eng::Vector3 ReadVector3(gf::BinaryReader& reader);
    static eng::Vector4 ReadVector4(gf::BinaryReader& reader);
    static eng::Quaternion ReadQuaternion(gf::BinaryReader& reader);
    static eng::Rect ReadRect(gf::BinaryReader& reader);
    static eng::Color ReadColor(gf::BinaryReader& reader);
    static Color32 ReadColor32(gf::BinaryReader& reader);
    /// Ticks of 100 ns since 0001-01-01.
    static int64_t ReadDateTime(gf::BinaryReader& reader);
};

/// The writers matching the readers above, for the table compiler.
class BinaryWriterExtension {
public:
    static void WriteInt32Array(gf::BinaryWriter& writer, const std::vector<int32_t>& values);
    static void WriteVector3(gf::BinaryWriter& writer, eng::Vector3 v);
};

}  // namespace RKGame
