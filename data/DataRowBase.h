#pragma once
// The shared body of every data row: a row class lists its columns once, in file order, in a static
// VisitColumns; the text parser, the binary parser and the binary writer all walk that one list, so
// the two encodings cannot drift apart.
#include <any>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataTableExtension.h"
#include "framework/Binary.h"
#include "framework/DataTable.h"
#include "framework/Text.h"

namespace RKGame {

namespace detail {

/// Fills columns from the cells of a text row; cell 0 is ignored.
class TextColumnReader {
public:
    explicit TextColumnReader(std::string_view row) : cells_(DataTableExtension::SplitRow(row)) {}
    void operator()(int32_t& v) { v = DataTableExtension::ParseInt32(Next()); }
    void operator()(float& v) { v = DataTableExtension::ParseSingle(Next()); }
    void operator()(bool& v) { v = DataTableExtension::ParseBoolean(Next()); }
    void operator()(std::string& v) { v = std::string(Next()); }
    void operator()(std::vector<int32_t>& v) { v = DataTableExtension::ParseInt32Array(Next()); }
    void operator()(eng::Vector3& v) { v = DataTableExtension::ParseVector3(Next()); }

private:
    std::string_view Next() {
        if (next_ >= cells_.size())
            throw DataRowError(gf::Text::Format("The row has {0} cells; cell {1} is missing.", cells_.size(), next_));
        return cells_[next_++];
    }
    std::vector<std::string_view> cells_;
    size_t next_ = 1;
};

/// Fills columns from one binary record; bytes after the last column are ignored.
class BinaryColumnReader {
public:
    explicit BinaryColumnReader(std::span<const uint8_t> record) : reader_(record) {}
    void operator()(int32_t& v) { v = BinaryReaderExtension::Read7BitEncodedInt32(reader_); }
    void operator()(float& v) { v = BinaryReaderExtension::ReadSingle(reader_); }
    void operator()(bool& v) { v = BinaryReaderExtension::ReadBoolean(reader_); }
    void operator()(std::string& v) { v = BinaryReaderExtension::ReadString(reader_); }
    void operator()(std::vector<int32_t>& v) { v = BinaryReaderExtension::ReadInt32Array(reader_); }
    void operator()(eng::Vector3& v) { v = BinaryReaderExtension::ReadVector3(reader_); }

private:
    gf::BinaryReader reader_;
};

class BinaryColumnWriter {
public:
    explicit BinaryColumnWriter(gf::BinaryWriter& writer) : w_(writer) {}
    void operator()(const int32_t& v) { w_.Write7BitEncodedInt32(v); }
    void operator()(const float& v) { w_.WriteSingle(v); }
    void operator()(const bool& v) { w_.WriteBoolean(v); }
    void operator()(const std::string& v) { w_.WriteString(v); }
    void operator()(const std::vector<int32_t>& v) { BinaryWriterExtension::WriteInt32Array(w_, v); }
    void operator()(const eng::Vector3& v) { BinaryWriterExtension::WriteVector3(w_, v); }

private:
    gf::BinaryWriter& w_;
};

}  // namespace detail

/// Rows that the table compiler can write back in binary form.
class IWritableDataRow : public gf::IDataRow {
public:
    /// The row's record body (id first, then the columns), without the record's length.
    virtual void WriteDataRow(gf::BinaryWriter& writer) const = 0;
};

template <class Row>
class DataRowBase : public IWritableDataRow {
public:
    int Id() const override { return m_Id; }

    bool ParseDataRow(std::string_view dataRowString, const std::any&) override {
        detail::TextColumnReader reader(dataRowString);
        reader(m_Id);
        Row::VisitColumns(reader, static_cast<Row&>(*this));
        return true;
    }
    bool ParseDataRow(std::span<const uint8_t> dataRowBytes, const std::any&) override {
        detail::BinaryColumnReader reader(dataRowBytes);
        reader(m_Id);
        Row::VisitColumns(reader, static_cast<Row&>(*this));
        return true;
    }
    void WriteDataRow(gf::BinaryWriter& writer) const override {
        detail::BinaryColumnWriter w(writer);
        w(m_Id);
        Row::VisitColumns(w, static_cast<const Row&>(*this));
    }
    void GeneratePropertyArray() {}

protected:
    int32_t m_Id = 0;
};

}  // namespace RKGame
