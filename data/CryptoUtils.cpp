/*
 * Computes SHA-1 digests as hex text. Both Sha1 overloads end in one fresh Sha1State: Update
 * gathers bytes into a 64-byte block and compresses each full one, then HexDigest pads the message
 * and prints the hash words. HexDigest alters the state, so an instance serves for one digest.
 */
#include "data/CryptoUtils.h"

#include <array>

namespace RKGame {
namespace {

// n must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

class Sha1State {
public:
    void Update(const uint8_t* data, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            block_[used_++] = data[i];
            if (used_ == 64) Compress();
        }
        length_ += n;
    }
    std::string HexDigest() {
        // Taken before padding, since Update adds the padding bytes to length_ as well.
        const uint64_t bits = length_ * 8;
        const uint8_t pad = 0x80;
        Update(&pad, 1);
        // Zeros run up to byte 56, leaving room for the 8 length bytes. With 60 bytes waiting,
        // 0x80 makes 61, three zeros complete that block, and 56 more fill the next.
        const uint8_t zero = 0;
        while (used_ != 56) Update(&zero, 1);
        // The length goes in high byte first; its last byte fills the block and triggers the final
        // Compress.
        for (int i = 7; i >= 0; --i) {
            const uint8_t b = static_cast<uint8_t>(bits >> (i * 8));
            Update(&b, 1);
        }
        static constexpr char kHex[] = "0123456789abcdef";
        std::string out;
        for (uint32_t w : h_)
            for (int i = 28; i >= 0; i -= 4) out += kHex[(w >> i) & 0xf];
        return out;
    }

private:
    void Compress() {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = uint32_t(block_[i * 4]) << 24 | uint32_t(block_[i * 4 + 1]) << 16 |
                   uint32_t(block_[i * 4 + 2]) << 8 | uint32_t(block_[i * 4 + 3]);
        for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
            e = d;
            d = c;
            c = Rotl(b, 30);
            b = a;
            a = t;
        }
        h_[0] += a;
        h_[1] += b;
        h_[2] += c;
        h_[3] += d;
        h_[4] += e;
        // Old bytes stay in block_ and are overwritten by the next ones.
        used_ = 0;
    }

    std::array<uint32_t, 5> h_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::array<uint8_t, 64> block_{};
    size_t used_ = 0;
    uint64_t length_ = 0;
};

}  // namespace

std::string CryptoUtils::Sha1(std::string_view text) {
    return Sha1(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string CryptoUtils::Sha1(std::span<const uint8_t> bytes) {
    Sha1State s;
    s.Update(bytes.data(), bytes.size());
    return s.HexDigest();
}

}  // namespace RKGame
