#pragma once
// Right-to-left shaping of Arabic texts for a renderer that draws glyphs left to right: letters
// take their contextual presentation forms (lam-alef joined), each line is put in display order,
// diacritics stay with their letters and digits stay Western.
#include <string>
#include <string_view>

namespace RKGame {

class ArabicShaper {
public:
    /// UTF-8 in, UTF-8 out; lines (split at '\n') are shaped one by one and keep their order.
    /// An invalid or cut-short sequence becomes U+FFFD.
    static std::string Shape(std::string_view text);
};

}  // namespace RKGame
