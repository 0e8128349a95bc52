#pragma once
// SHA-1 digests as 40 lowercase hex characters: the file names of the disk caches.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace RKGame {

class CryptoUtils {
public:
    /// Of the text's UTF-8 bytes.
    static std::string Sha1(std::string_view text);
    static std::string Sha1(std::span<const uint8_t> bytes);
};

}  // namespace RKGame
