#include "data/ArabicShaper.h"

#include <fribidi.h>

#include <vector>

#include "engine/ui/Text.h"

namespace RKGame {

namespace {

std::string ShapeLine(std::string_view line) {
    if (line.empty()) return {};
    // Decoded here, not by FriBidi: its UTF-8 reader runs past the end of a cut-short sequence.
    const std::u32string decoded = eng::DecodeUtf8(line);
    std::vector<FriBidiChar> logical(decoded.begin(), decoded.end());
    logical.push_back(0);
    const auto n = static_cast<FriBidiStrIndex>(decoded.size());
    std::vector<FriBidiChar> visual(static_cast<size_t>(n) + 1);
    FriBidiParType base = FRIBIDI_PAR_RTL;
    if (fribidi_log2vis(logical.data(), n, &base, visual.data(), nullptr, nullptr, nullptr) == 0)
        return std::string(line);
    // A joined lam-alef leaves a zero-width filler where the alef was; fonts may draw it as a box.
    std::vector<FriBidiChar> kept;
    kept.reserve(static_cast<size_t>(n));
    for (FriBidiStrIndex i = 0; i < n; ++i)
        if (visual[i] != 0xFEFF) kept.push_back(visual[i]);
    std::string out(kept.size() * 4 + 1, '\0');
    const FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, kept.data(),
                                                             static_cast<FriBidiStrIndex>(kept.size()), out.data());
    out.resize(static_cast<size_t>(bytes));
    return out;
}

}  // namespace

std::string ArabicShaper::Shape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    while (true) {
        const size_t nl = text.find('\n', from);
        out += ShapeLine(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
        if (nl == std::string_view::npos) break;
        out += '\n';
        from = nl + 1;
    }
    return out;
}

}  // namespace RKGame
