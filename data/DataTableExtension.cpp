/*
 * Resolves a table name to its row class and starts reading the table's asset, and converts text
 * cells and binary fields into the values the row columns hold. Text parsers work on one cell at a
 * time, while binary readers move a shared position through the record, so fields must be read in
 * exactly the order they were written. Bad cells and damaged records throw DataRowError; a bad
 * table name only logs a warning and stops the load.
 */
#include "data/DataTableExtension.h"

#include "data/DataRowTypes.h"
#include "framework/DataTable.h"
#include "framework/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

// Fewer than count parts throws, while parts beyond count are ignored: "1,2,3,4" read as a
// three-component vector gives 1, 2, 3. The result has exactly count elements, so callers can
// index it directly.
std::vector<float> ParseFloats(std::string_view cell, size_t count, const char* what) {
    auto parts = gf::Text::Split(cell, ",");
    if (parts.size() < count)
        throw DataRowError(gf::Text::Format("'{0}' is not a {1}: {2} values needed.", cell, what, count));
    std::vector<float> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) out.push_back(DataTableExtension::ParseSingle(parts[i]));
    return out;
}

// Bounds check for the binary readers: throws before the position moves when fewer than n bytes
// are left. The text in what begins the error message. Callers copy out of the returned span
// before they return.
std::span<const uint8_t> Take(gf::BinaryReader& reader, size_t n, const char* what) {
    if (n > reader.remaining())
        throw DataRowError(gf::Text::Format("{0} of {1} bytes is past the end of the record ({2} left).", what, n,
                                            reader.remaining()));
    return reader.ReadBytes(n);
}

}  // namespace

void DataTableExtension::LoadDataTable(gf::DataTableComponent& dataTableComponent, std::string_view dataTableName,
                                       const std::string& dataTableAssetName, const std::any& userData) {
    std::string rowClassName, tableName;
    if (!SplitDataTableName(dataTableName, rowClassName, tableName)) {
        GameLog().Warning("Data table name is invalid.");
        return;
    }
    // Must come before the HasDataRowType check, which would otherwise reject the game's classes
    // if nothing had registered them yet.
    RegisterDataRowTypes();
    if (!gf::DataTableComponent::HasDataRowType(rowClassName)) {
        GameLog().Warning("Can not get data row type with class name '{0}'.", rowClassName);
        return;
    }
    gf::DataTableBase* table = dataTableComponent.CreateDataTable(rowClassName, tableName);
    if (!table) return;  // one of that class and name exists; the component said so
    table->ReadData(dataTableAssetName, DataTableAssetPriority, userData);
}

// "Item" gives class "RKGame.DRItem" and an empty table name; "Item_Name" gives the same class and
// the name "Name"; "A_B_C" is refused. Both outputs are left untouched when the result is false.
bool DataTableExtension::SplitDataTableName(std::string_view dataTableName, std::string& rowClassName,
                                            std::string& tableName) {
    if (dataTableName.empty()) return false;
    auto parts = gf::Text::Split(dataTableName, "_");
    if (parts.size() > 2) return false;
    rowClassName = std::string(DataRowClassPrefixName) + std::string(parts[0]);
    tableName = parts.size() == 2 ? std::string(parts[1]) : std::string();
    return true;
}

// The cells are views into dataRowString, so its text must outlive them. Splitting comes before
// trimming, so quotes do not protect a separator: "a|b" in quotes still becomes the two cells a
// and b.
std::vector<std::string_view> DataTableExtension::SplitRow(std::string_view dataRowString) {
    // The separator is a single char without a terminating zero, so the view is given its length
    // of 1 explicitly.
    auto cells = gf::Text::Split(dataRowString, std::string_view(&DataSplitSeparators, 1));
    for (auto& c : cells) {
        while (!c.empty() && c.front() == DataTrimSeparators) c.remove_prefix(1);
        while (!c.empty() && c.back() == DataTrimSeparators) c.remove_suffix(1);
    }
    return cells;
}

int32_t DataTableExtension::ParseInt32(std::string_view cell) {
    auto v = gf::Text::TryParseInt(cell);
    if (!v) throw DataRowError(gf::Text::Format("'{0}' is not an integer.", cell));
    return *v;
}

float DataTableExtension::ParseSingle(std::string_view cell) {
    // from_chars underneath: the same in every locale.
    auto v = gf::Text::TryParseFloat(cell);
    if (!v) throw DataRowError(gf::Text::Format("'{0}' is not a number.", cell));
    return *v;
}

bool DataTableExtension::ParseBoolean(std::string_view cell) {
    auto v = gf::Text::TryParseBool(cell);
    if (!v) throw DataRowError(gf::Text::Format("'{0}' is not True or False.", cell));
    return *v;
}

// One part that is not an integer fails the whole cell; no partial array is returned.
std::vector<int32_t> DataTableExtension::ParseInt32Array(std::string_view cell) {
    std::vector<int32_t> out;
    for (auto part : gf::Text::Split(cell, ",")) out.push_back(ParseInt32(part));
    return out;
}

eng::Vector2 DataTableExtension::ParseVector2(std::string_view cell) {
    auto f = ParseFloats(cell, 2, "two-component vector");
    return {f[0], f[1]};
}

eng::Vector3 DataTableExtension::ParseVector3(std::string_view cell) {
    auto f = ParseFloats(cell, 3, "three-component vector");
    return {f[0], f[1], f[2]};
}

eng::Vector4 DataTableExtension::ParseVector4(std::string_view cell) {
    auto f = ParseFloats(cell, 4, "four-component vector");
    return {f[0], f[1], f[2], f[3]};
}

// The four values are passed on in cell order, the same order in which ReadQuaternion passes its
// four floats.
eng::Quaternion DataTableExtension::ParseQuaternion(std::string_view cell) {
    auto f = ParseFloats(cell, 4, "quaternion");
    return {f[0], f[1], f[2], f[3]};
}

eng::Rect DataTableExtension::ParseRect(std::string_view cell) {
    auto f = ParseFloats(cell, 4, "rectangle");
    return {f[0], f[1], f[2], f[3]};
}

eng::Color DataTableExtension::ParseColor(std::string_view cell) {
    auto f = ParseFloats(cell, 4, "colour");
    return {f[0], f[1], f[2], f[3]};
}

Color32 DataTableExtension::ParseColor32(std::string_view cell) {
    auto parts = gf::Text::Split(cell, ",");
    if (parts.size() < 4) throw DataRowError(gf::Text::Format("'{0}' is not a byte colour.", cell));
    uint8_t c[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t v = ParseInt32(parts[i]);
        // The range is checked before narrowing, because a cast to a byte would wrap silently: 256
        // would turn into 0. Parts after the fourth are ignored.
        if (v < 0 || v > 255) throw DataRowError(gf::Text::Format("'{0}' is not a byte colour.", cell));
        c[i] = static_cast<uint8_t>(v);
    }
    return {c[0], c[1], c[2], c[3]};
}

// Each byte carries seven bits, lowest group first, and a set high bit means another byte follows.
// AC 02 gives 44 + (2 << 7) = 300. Negative numbers take all five bytes: FF FF FF FF 0F is -1. The
// value is gathered unsigned so that shifting into the top bit is well defined.
int32_t BinaryReaderExtension::Read7BitEncodedInt32(gf::BinaryReader& reader) {
    uint32_t value = 0;
    for (int shift = 0; shift < 28; shift += 7) {
        if (reader.AtEnd()) throw DataRowError("An integer is cut off by the end of the record.");
        const uint8_t b = reader.ReadByte();
        value |= uint32_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<int32_t>(value);
    }
    if (reader.AtEnd()) throw DataRowError("An integer is cut off by the end of the record.");
    const uint8_t last = reader.ReadByte();
    if (last & 0x80) throw DataRowError("7 bit encoded int is invalid.");
    // Four bytes have already supplied 28 bits, so only the low four bits of the fifth still fit
    // in 32.
    value |= uint32_t(last & 0x0F) << 28;
    return static_cast<int32_t>(value);
}

std::string BinaryReaderExtension::ReadString(gf::BinaryReader& reader) {
    const int32_t n = Read7BitEncodedInt32(reader);
    // Tested before the cast to size_t, where a negative length would become a huge one. The
    // length counts bytes, not characters, and zero gives an empty string.
    if (n < 0) throw DataRowError(gf::Text::Format("String length {0} is invalid.", n));
    auto b = Take(reader, static_cast<size_t>(n), "A string");
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

float BinaryReaderExtension::ReadSingle(gf::BinaryReader& reader) {
    // Take is called only when it is bound to throw, for its error message. Calling it every time
    // would consume the four bytes, and the read below would then return the following field.
    if (reader.remaining() < 4) (void)Take(reader, 4, "A float");
    return reader.ReadSingle();
}

// Any nonzero byte counts as true.
bool BinaryReaderExtension::ReadBoolean(gf::BinaryReader& reader) { return Take(reader, 1, "A bool")[0] != 0; }

// The count and the elements are plain four-byte integers, unlike the 7-bit form used for single
// int columns and string lengths. Two elements therefore take 4 + 8 = 12 bytes. This must stay in
// step with WriteInt32Array.
std::vector<int32_t> BinaryReaderExtension::ReadInt32Array(gf::BinaryReader& reader) {
    if (reader.remaining() < 4) (void)Take(reader, 4, "An array count");
    const int32_t count = reader.ReadInt32();
    if (count < 0) throw DataRowError(gf::Text::Format("Array count {0} is invalid.", count));
    // Check before allocating: a damaged count must not reserve gigabytes.
    if (static_cast<size_t>(count) > reader.remaining() / 4)
        throw DataRowError(gf::Text::Format("Array count {0} is past the end of the record ({1} bytes left).", count,
                                            reader.remaining()));
    std::vector<int32_t> out(static_cast<size_t>(count));
    for (auto& v : out) v = reader.ReadInt32();
    return out;
}

eng::Vector2 BinaryReaderExtension::ReadVector2(gf::BinaryReader& reader) {
    const float x = ReadSingle(reader), y = ReadSingle(reader);
    return {x, y};
}

eng::Vector3 BinaryReaderExtension::ReadVector3(gf::BinaryReader& reader) {
    // Declarators in one statement are initialised from left to right, so x, y and z are read in
    // the order WriteVector3 writes them.
    const float x = ReadSingle(reader), y = ReadSingle(reader), z = ReadSingle(reader);
    return {x, y, z};
}

eng::Vector4 BinaryReaderExtension::ReadVector4(gf::BinaryReader& reader) {
    const float x = ReadSingle(reader), y = ReadSingle(reader), z = ReadSingle(reader), w = ReadSingle(reader);
    return {x, y, z, w};
}

eng::Quaternion BinaryReaderExtension::ReadQuaternion(gf::BinaryReader& reader) {
    const auto v = ReadVector4(reader);
    return {v.x, v.y, v.z, v.w};
}

eng::Rect BinaryReaderExtension::ReadRect(gf::BinaryReader& reader) {
    const auto v = ReadVector4(reader);
    return {v.x, v.y, v.z, v.w};
}

eng::Color BinaryReaderExtension::ReadColor(gf::BinaryReader& reader) {
    const auto v = ReadVector4(reader);
    return {v.x, v.y, v.z, v.w};
}

Color32 BinaryReaderExtension::ReadColor32(gf::BinaryReader& reader) {
    auto b = Take(reader, 4, "A byte colour");
    return {b[0], b[1], b[2], b[3]};
}

// Returns the stored eight-byte value as it is, with no conversion to a calendar type.
int64_t BinaryReaderExtension::ReadDateTime(gf::BinaryReader& reader) {
    if (reader.remaining() < 8) (void)Take(reader, 8, "A date");
    return reader.ReadInt64();
}

// An empty vector still writes its zero count, which ReadInt32Array needs in order to find the
// next field. Changing the width of the count or the elements here makes already compiled tables
// unreadable unless the reader changes too and they are compiled again.
void BinaryWriterExtension::WriteInt32Array(gf::BinaryWriter& writer, const std::vector<int32_t>& values) {
    writer.WriteInt32(static_cast<int32_t>(values.size()));
    for (int32_t v : values) writer.WriteInt32(v);
}

void BinaryWriterExtension::WriteVector3(gf::BinaryWriter& writer, eng::Vector3 v) {
    writer.WriteSingle(v.x);
    writer.WriteSingle(v.y);
    writer.WriteSingle(v.z);
}

}  // namespace RKGame
