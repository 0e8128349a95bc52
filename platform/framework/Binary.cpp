/*
 * Encodes and decodes records byte by byte with shifts, so the layout does not depend on the
 * host's byte order. Reads all end in ReadBytes, which holds the bounds check and advances the
 * position. Nothing in the data marks a field's type, so fields must be read in the order they
 * were written.
 */
#include "framework/Binary.h"

#include <cstring>

namespace gf {

void BinaryReader::Skip(size_t n) { (void)ReadBytes(n); }

std::span<const uint8_t> BinaryReader::ReadBytes(size_t n) {
    // Comparing with what is left avoids the overflow that pos_ + n could have, and throwing here
    // leaves the position unmoved.
    if (n > remaining()) throw BinaryError("unexpected end of data");
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

uint8_t BinaryReader::ReadByte() { return ReadBytes(1)[0]; }

int32_t BinaryReader::ReadInt32() {
    auto b = ReadBytes(4);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

int64_t BinaryReader::ReadInt64() {
    // Going through uint32_t stops a negative low half from sign-extending over the high half.
    const uint64_t lo = static_cast<uint32_t>(ReadInt32());
    const uint64_t hi = static_cast<uint32_t>(ReadInt32());
    return static_cast<int64_t>(lo | hi << 32);
}

float BinaryReader::ReadSingle() {
    const uint32_t bits = static_cast<uint32_t>(ReadInt32());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int32_t BinaryReader::Read7BitEncodedInt32() {
    uint32_t value = 0;
    for (int shift = 0; shift < 28; shift += 7) {
        const uint8_t b = ReadByte();
        value |= uint32_t(b & 0x7F) << shift;
        if ((b & 0x80) == 0) return static_cast<int32_t>(value);
    }
    const uint8_t last = ReadByte();
    // Four groups fill 28 bits, so the fifth byte may carry only the top four; a larger value, or
    // a continuation bit, cannot fit.
    if (last > 0x0F) throw BinaryError("7 bit encoded int is invalid.");
    value |= uint32_t(last) << 28;
    return static_cast<int32_t>(value);
}

std::string BinaryReader::ReadString() {
    const int32_t n = Read7BitEncodedInt32();
    // Bytes FF FF FF FF 0F decode to -1, which would become a huge size_t below.
    if (n < 0) throw BinaryError("negative string length");
    auto b = ReadBytes(static_cast<size_t>(n));
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

void BinaryWriter::WriteInt32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void BinaryWriter::WriteInt64(int64_t v) {
    WriteInt32(static_cast<int32_t>(static_cast<uint64_t>(v) & 0xFFFFFFFFu));
    WriteInt32(static_cast<int32_t>(static_cast<uint64_t>(v) >> 32));
}

void BinaryWriter::WriteSingle(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteInt32(static_cast<int32_t>(bits));
}

void BinaryWriter::Write7BitEncodedInt32(int32_t v) {
    // Unsigned, so the shift brings in zeros and negative values end after five bytes. 300 is
    // written as AC 02: 0x2C with the continuation bit, then 300 >> 7 = 2.
    uint32_t u = static_cast<uint32_t>(v);
    while (u >= 0x80) {
        bytes_.push_back(static_cast<uint8_t>(u | 0x80));
        u >>= 7;
    }
    bytes_.push_back(static_cast<uint8_t>(u));
}

void BinaryWriter::WriteString(std::string_view s) {
    Write7BitEncodedInt32(static_cast<int32_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
}

}  // namespace gf
