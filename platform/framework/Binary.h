#pragma once
// Little-endian binary records: 7-bit-encoded integers, length-prefixed UTF-8 strings, 32-bit
// integers and floats. The reader throws BinaryError on damaged or truncated data.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace gf {

class BinaryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> data) : data_(data) {}

    size_t position() const { return pos_; }
    size_t remaining() const { return data_.size() - pos_; }
    bool AtEnd() const { return pos_ >= data_.size(); }
    void Skip(size_t n);
    /// The next `n` bytes, consumed.
    std::span<const uint8_t> ReadBytes(size_t n);

    uint8_t ReadByte();
    bool ReadBoolean() { return ReadByte() != 0; }
    int32_t ReadInt32();
    int64_t ReadInt64();
    float ReadSingle();
    /// Seven bits per byte, low groups first, at most five bytes.
    int32_t Read7BitEncodedInt32();
    /// A 7-bit-encoded byte count, then that many bytes of UTF-8.
    std::string ReadString();

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

class BinaryWriter {
public:
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::vector<uint8_t> Take() { return std::move(bytes_); }

    void WriteByte(uint8_t b) { bytes_.push_back(b); }
    void WriteBoolean(bool b) { WriteByte(b ? 1 : 0); }
    void WriteInt32(int32_t v);
    void WriteInt64(int64_t v);
    void WriteSingle(float v);
    void Write7BitEncodedInt32(int32_t v);
    void WriteString(std::string_view s);
    void WriteBytes(std::span<const uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace gf
