/*
 * Lays out text and turns it into one quad per character. The string is decoded from UTF-8, rich
 * text tags become a size, style and colour on each character, and glyph advances are then summed
 * to break lines. Measuring and drawing share that layout code, so preferred sizes follow the same
 * line breaks as the mesh at the same size and width. Preferred sizes are cached, and marking the
 * vertices or the layout dirty drops them. Layout needs a font and a current font library; without
 * them sizes are 0 and nothing is drawn.
 */
#include "engine/EngineTypes.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/Log.h"

namespace eng {

void RegisterTextTypes() { RegisterType<Text>(); }

// ---- UTF-8 ----

std::u32string DecodeUtf8(std::string_view s) {
    // Malformed input never fails; it becomes this replacement character. For valid input, bytes
    // C3 A9 give 3 from the lead byte, then (3 << 6) | 0x29 = 0xE9.
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += char32_t(b);
            ++i;
            continue;
        }
        int len = 0;
        // min is the smallest code point that needs this many bytes. A lower result is an overlong
        // form, such as C0 80 for 0, and is rejected below.
        char32_t cp = 0, min = 0;
        if ((b & 0xE0) == 0xC0) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        }
        // len stays 0 for a stray continuation byte or an invalid lead. The length test comes
        // before the loop so that it cannot read past the end.
        bool ok = len > 0 && i + size_t(len) <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {  // a stray or cut-short byte: replace it alone and look again from the next one
            out += kReplacement;
            ++i;
            continue;
        }
        // The sequence was well formed here, so a surrogate, overlong or too large value becomes
        // one replacement and all its bytes are consumed.
        const bool valid = cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        out += valid ? cp : kReplacement;
        i += size_t(len);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t cp : text) {
        // Values that UTF-8 cannot carry are replaced first, so the branches below need just the
        // upper limits. 0xE9 takes the two-byte one: 0xC0 | 3, then 0x80 | 0x29, giving C3 A9.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

namespace {

// ---- rich text ----

struct StyledChar {
    char32_t ch;
    int size;
    FontStyle style;
    // Empty when no colour tag is open; the character then takes the component's colour.
    std::optional<Color32> color;
};

const std::pair<const char*, Color32> kNamedColors[] = {
    {"aqua", {0, 255, 255}},    {"black", {0, 0, 0}},       {"blue", {0, 0, 255}},          {"brown", {165, 42, 42}},
    {"cyan", {0, 255, 255}},    {"darkblue", {0, 0, 160}},  {"fuchsia", {255, 0, 255}},     {"green", {0, 128, 0}},
    {"grey", {128, 128, 128}},  {"gray", {128, 128, 128}},  {"lightblue", {173, 216, 230}}, {"lime", {0, 255, 0}},
    {"magenta", {255, 0, 255}}, {"maroon", {128, 0, 0}},    {"navy", {0, 0, 128}},          {"olive", {128, 128, 0}},
    {"orange", {255, 165, 0}},  {"purple", {128, 0, 128}},  {"red", {255, 0, 0}},           {"silver", {192, 192, 192}},
    {"teal", {0, 128, 128}},    {"white", {255, 255, 255}}, {"yellow", {255, 255, 0}},
};

// Tags are plain ASCII. Other content gives an empty string, which matches no tag, so the text is
// shown as written.
std::string Narrow(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c >= 0x80) return {};
        out += char(c);
    }
    return out;
}

std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Accepts "#" with six or eight hex digits, or a lower-case name from the table. Six digits leave
// alpha at 255: "#FF8000" gives 255, 128, 0, 255.
std::optional<Color32> ParseTagColor(const std::string& v) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return std::nullopt;
        uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
            const int hi = hex(v[1 + k * 2]), lo = hex(v[2 + k * 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes[k] = uint8_t(hi * 16 + lo);
        }
        return Color32{bytes[0], bytes[1], bytes[2], bytes[3]};
    }
    for (auto& [name, c] : kNamedColors)
        if (v == name) return c;
    return std::nullopt;
}

std::optional<int> ParseTagSize(const std::string& v) {
    // At most four digits, so std::stoi cannot overflow. Signs, spaces and units are refused, and
    // so is 0 below.
    if (v.empty() || v.size() > 4 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int n = std::stoi(v);
    return n > 0 ? std::optional<int>(n) : std::nullopt;
}

// Open tags are held as counters for bold and italic and as stacks for colour and size, so a
// closing tag restores the enclosing value. In "<size=30>A<size=20>B</size>C</size>" A is 30, B 20
// and C 30. Kinds are independent, so tags of different kinds may close in any order.
std::vector<StyledChar> Style(const std::u32string& s, bool rich, int baseSize, FontStyle baseStyle) {
    std::vector<StyledChar> out;
    out.reserve(s.size());
    // Material tags are counted just so that matching pairs vanish from the text; they change no
    // style.
    int bold = 0, italic = 0, material = 0;
    std::vector<Color32> colors;
    std::vector<int> sizes;
    auto current = [&](char32_t ch) {
        const bool b = IsBold(baseStyle) || bold > 0, i = IsItalic(baseStyle) || italic > 0;
        const FontStyle st = b && i ? FontStyle::BoldAndItalic
                             : b    ? FontStyle::Bold
                             : i    ? FontStyle::Italic
                                    : FontStyle::Normal;
        return StyledChar{ch, sizes.empty() ? baseSize : sizes.back(), st,
                          colors.empty() ? std::nullopt : std::optional<Color32>(colors.back())};
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (rich && s[i] == U'<') {
            const size_t close = s.find(U'>', i + 1);
            const size_t nextOpen = s.find(U'<', i + 1);
            // A tag must close before the next '<'. In "a<b<i>c" the first '<' is therefore shown
            // as text while "<i>" still counts as a tag.
            if (close != std::u32string::npos && (nextOpen == std::u32string::npos || nextOpen > close)) {
                const std::string tag = Narrow(std::u32string_view(s).substr(i + 1, close - i - 1));
                // Set to false for an unknown tag, a bad value or a closing tag with nothing open;
                // the '<' and what follows then appear literally.
                bool taken = true;
                if (tag == "b")
                    ++bold;
                else if (tag == "i")
                    ++italic;
                else if (tag == "/b" && bold > 0)
                    --bold;
                else if (tag == "/i" && italic > 0)
                    --italic;
                else if (tag == "/color" && !colors.empty())
                    colors.pop_back();
                else if (tag == "/size" && !sizes.empty())
                    sizes.pop_back();
                else if (tag == "/material" && material > 0)
                    --material;
                else if (tag.rfind("color=", 0) == 0) {
                    auto c = ParseTagColor(Unquote(tag.substr(6)));
                    if (c) colors.push_back(*c);
                    taken = c.has_value();
                } else if (tag.rfind("size=", 0) == 0) {
                    auto n = ParseTagSize(Unquote(tag.substr(5)));
                    if (n) sizes.push_back(std::min(*n, 2048));
                    taken = n.has_value();
                } else if (tag.rfind("material=", 0) == 0 && tag.size() > 9)
                    ++material;
                else
                    taken = false;
                if (taken) {
                    // Lands on the '>', and the loop's own increment steps past it.
                    i = close;
                    continue;
                }
            }
        }
        out.push_back(current(s[i]));
    }
    return out;
}

// ---- layout ----

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }
// Tab and newline count as control characters too, so callers that treat them specially test for
// them first.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
bool IsThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }
// Vowel signs and tone marks drawn above or below a base letter; a line must not begin with one.
bool IsThaiMark(char32_t c) { return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E); }

/// Whether a line may start at character i (between i - 1 and i).
bool BreakBefore(const std::vector<StyledChar>& cs, size_t i) {
    // Needs i >= 1. A space never starts a line but stays at the end of the one before, and the
    // character after it may start the next. Between CJK characters any position will do.
    const char32_t prev = cs[i - 1].ch, cur = cs[i].ch;
    if (IsSpace(cur)) return false;
    if (IsSpace(prev)) return true;
    if (IsCjk(cur) || IsCjk(prev)) return true;
    // Thai has no spaces between words; any base letter may start a line, its marks stay with it.
    return IsThai(cur) && IsThai(prev) && !IsThaiMark(cur);
}

struct Line {
    // Half-open range into the layout's characters. The lines cover the text without gaps, spaces
    // and newlines included.
    size_t begin = 0, end = 0;
    float width = 0, ascent = 0, height = 0;
};

struct Layout {
    std::vector<StyledChar> chars;
    // chars, glyphs and penX run in parallel: the same index means the same character in all
    // three.
    std::vector<GlyphMetrics> glyphs;
    std::vector<float> penX;  ///< from the line's start
    std::vector<Line> lines;
    float width = 0, height = 0;
};

struct LayoutSettings {
    int size;
    FontStyle style;
    bool rich;
    bool wrap;
    // Read just when wrap is set; a caller that does not wrap may pass 0.
    float wrapWidth;
    float lineSpacing;
};

Layout BuildLayout(FontLibrary& lib, const Font& font, const std::string& utf8, const LayoutSettings& st) {
    Layout L;
    L.chars = Style(DecodeUtf8(utf8), st.rich, st.size, st.style);
    const size_t n = L.chars.size();
    L.glyphs.resize(n);
    L.penX.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const StyledChar& c = L.chars[i];
        if (c.ch == U'\t') {
            // A tab has the advance of four spaces, wherever it stands on the line; there are no
            // tab stops.
            L.glyphs[i] = lib.Glyph(font, U' ', c.size, c.style);
            L.glyphs[i].advance *= 4;
        } else if (!IsControl(c.ch)) {
            L.glyphs[i] = lib.Glyph(font, c.ch, c.size, c.style);
        }
        // An empty box makes the quad invisible while the advance is kept, so spaces still move
        // the pen.
        if (IsSpace(c.ch) || IsControl(c.ch))
            L.glyphs[i].minX = L.glyphs[i].maxX = L.glyphs[i].minY = L.glyphs[i].maxY = 0;
    }

    // Closes a line: sets pen positions from 0 and takes its height from the largest character on
    // it. The width ends at the last visible character, so trailing spaces do not shift centred or
    // right-aligned text.
    auto finish = [&](size_t begin, size_t end) {
        Line line{begin, end};
        int maxSize = 0;
        float x = 0;
        for (size_t k = begin; k < end; ++k) {
            L.penX[k] = x;
            x += L.glyphs[k].advance;
            if (!IsSpace(L.chars[k].ch) && !IsControl(L.chars[k].ch)) line.width = x;
            if (L.chars[k].ch != U'\n') maxSize = std::max(maxSize, L.chars[k].size);
        }
        // A blank line has no character but its newline, so it takes the base size and keeps a
        // normal height.
        if (maxSize == 0) maxSize = st.size;
        line.ascent = lib.Ascent(font, maxSize);
        line.height = lib.LineHeight(font, maxSize) * st.lineSpacing;
        L.lines.push_back(line);
    };

    constexpr float kSlack = 0.01f;  // rounding must not push an exactly fitting word to the next line
    size_t lineStart = 0, lastBreak = 0;
    float x = 0;
    for (size_t i = 0; i < n; ++i) {
        const char32_t ch = L.chars[i].ch;
        if (ch == U'\n') {
            // The newline belongs to the line it ends. "A\n\nB" gives three lines, while "A\n"
            // gives one, as nothing is left for the last step to close.
            finish(lineStart, i + 1);
            lineStart = i + 1;
            lastBreak = 0;
            x = 0;
            continue;
        }
        if (i > lineStart && BreakBefore(L.chars, i)) lastBreak = i;
        const float adv = L.glyphs[i].advance;
        // Spaces never cause a wrap; they may hang past the edge. Requiring i > lineStart puts at
        // least one character on each line, so even a zero width makes progress.
        if (st.wrap && !IsSpace(ch) && i > lineStart && x + adv > st.wrapWidth + kSlack) {
            // Breaks at the last allowed place on this line, or in mid-word when there is none.
            // With advances of 10 and a width of 50, "ab cdef" overflows at 'e' and breaks before
            // 'c', giving "ab " and "cdef".
            const size_t breakAt = lastBreak > lineStart ? lastBreak : i;
            finish(lineStart, breakAt);
            lineStart = breakAt;
            lastBreak = 0;
            x = 0;
            // The characters moved down are measured again from the new line's start, and their
            // break points are found anew. In the example 'c' and 'd' bring x to 20 before 'e' is
            // added.
            for (size_t k = breakAt; k < i; ++k) {
                if (k > breakAt && BreakBefore(L.chars, k)) lastBreak = k;
                x += L.glyphs[k].advance;
            }
        }
        x += adv;
    }
    if (lineStart < n) finish(lineStart, n);
    for (auto& line : L.lines) {
        L.width = std::max(L.width, line.width);
        L.height += line.height;
    }
    return L;
}

}  // namespace

// ---- Text ----

void Text::Reflect(Reflector<Text>& r) {
    // Text and font size load through their setters, so the size is clamped. The others are bound
    // to the members themselves and bypass the setters.
    r.Property<std::string>("text", &Text::text, &Text::set_text)
        .Field("font", &Text::font_)
        .Property<int>("fontSize", &Text::fontSize, &Text::set_fontSize)
        .Field("fontStyle", &Text::fontStyle_)
        .Field("alignment", &Text::alignment_)
        .Field("alignByGeometry", &Text::alignByGeometry_)
        .Field("horizontalOverflow", &Text::horizontalOverflow_)
        .Field("verticalOverflow", &Text::verticalOverflow_)
        .Field("lineSpacing", &Text::lineSpacing_)
        .Field("supportRichText", &Text::supportRichText_)
        .Field("resizeTextForBestFit", &Text::bestFit_)
        .Field("resizeTextMinSize", &Text::bestFitMin_)
        .Field("resizeTextMaxSize", &Text::bestFitMax_);
}

void Text::Changed() {
    SetVerticesDirty();
    SetLayoutDirty();
}

// Clears the cached sizes here as well as in SetLayoutDirty, so a caller that marks just one of
// the two cannot leave an old measurement behind.
void Text::SetVerticesDirty() {
    preferredWidthValid_ = false;
    // -1 stands for no measured width; the next preferredHeight then lays the text out again.
    preferredHeightFor_ = -1;
    Graphic::SetVerticesDirty();
}

void Text::SetLayoutDirty() {
    preferredWidthValid_ = false;
    preferredHeightFor_ = -1;
    Graphic::SetLayoutDirty();
}

void Text::set_text(std::string value) {
    if (value == text_) return;
    text_ = std::move(value);
    Changed();
}
void Text::set_font(std::shared_ptr<Font> f) {
    if (f == font_) return;
    font_ = std::move(f);
    Changed();
}
void Text::set_fontSize(int size) {
    // 0 is allowed and means the font's own size, see EffectiveSize.
    size = std::clamp(size, 0, 2048);
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}
void Text::set_fontStyle(FontStyle s) {
    if (s == fontStyle_) return;
    fontStyle_ = s;
    Changed();
}
void Text::set_alignment(TextAnchor a) {
    if (a == alignment_) return;
    alignment_ = a;
    // Alignment moves the glyphs without changing the measured size, so no new layout is
    // requested.
    SetVerticesDirty();
}
void Text::set_horizontalOverflow(HorizontalWrapMode m) {
    if (m == horizontalOverflow_) return;
    horizontalOverflow_ = m;
    Changed();
}
void Text::set_verticalOverflow(VerticalWrapMode m) {
    if (m == verticalOverflow_) return;
    verticalOverflow_ = m;
    Changed();
}
void Text::set_lineSpacing(float s) {
    if (s == lineSpacing_) return;
    lineSpacing_ = s;
    Changed();
}
void Text::set_supportRichText(bool v) {
    if (v == supportRichText_) return;
    supportRichText_ = v;
    Changed();
}
void Text::set_resizeTextForBestFit(bool v) {
    if (v == bestFit_) return;
    bestFit_ = v;
    Changed();
}
// Stored as given, even if above the maximum; OnPopulateMesh puts the two in order when it
// searches.
void Text::set_resizeTextMinSize(int v) {
    if (v == bestFitMin_) return;
    bestFitMin_ = v;
    Changed();
}
void Text::set_resizeTextMaxSize(int v) {
    if (v == bestFitMax_) return;
    bestFitMax_ = v;
    Changed();
}

int Text::EffectiveSize() const { return fontSize_ > 0 ? fontSize_ : font_ ? font_->fontSize() : 0; }

// Measured without wrapping, so it is the width of the longest line between explicit newlines. It
// uses the set size, not the one best fit would choose.
float Text::preferredWidth() const {
    if (preferredWidthValid_) return preferredWidth_;
    preferredWidth_ = 0;
    if (auto* lib = FontLibrary::Current(); lib && font_)
        preferredWidth_ =
            BuildLayout(*lib, *font_, text(), {EffectiveSize(), fontStyle_, supportRichText_, false, 0, lineSpacing_})
                .width;
    preferredWidthValid_ = true;
    return preferredWidth_;
}

float Text::GetPreferredHeight(float width) const {
    auto* lib = FontLibrary::Current();
    if (!lib || !font_) return 0;
    const bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    return BuildLayout(*lib, *font_, text(), {EffectiveSize(), fontStyle_, supportRichText_, wrap, width, lineSpacing_})
        .height;
}

float Text::preferredHeight() const {
    // Wrapped height depends on width, so the result is cached for one width and measured again
    // when the rectangle's width changes. A layout pass should settle the width before asking for
    // the height.
    const float width = GetPixelAdjustedRect().width;
    if (preferredHeightFor_ != width) {
        preferredHeight_ = GetPreferredHeight(width);
        preferredHeightFor_ = width;
    }
    return preferredHeight_;
}

void Text::OnPopulateMesh(VertexHelper& vh) {
    glyphs_.clear();
    lineCount_ = 0;
    // Set before the early return, so the reported size is current even when nothing can be drawn.
    sizeUsed_ = EffectiveSize();
    auto* lib = FontLibrary::Current();
    if (!lib || !font_) return;

    const Rect rect = GetPixelAdjustedRect();
    const bool wrap = horizontalOverflow_ == HorizontalWrapMode::Wrap;
    auto layoutAt = [&](int size) {
        return BuildLayout(*lib, *font_, text(), {size, fontStyle_, supportRichText_, wrap, rect.width, lineSpacing_});
    };
    Layout L;
    if (bestFit_) {
        // The largest size whose lines fit the rectangle; the smallest when none does.
        int lo = std::max(1, std::min(bestFitMin_, bestFitMax_)), hi = std::max(lo, bestFitMax_);
        // With wrapping on, just the height is tested, because lines are already broken to the
        // width. The small tolerance absorbs rounding.
        auto fits = [&](const Layout& l) {
            return l.height <= rect.height + 0.01f && (wrap || l.width <= rect.width + 0.01f);
        };
        sizeUsed_ = lo;
        // Binary search, which relies on larger sizes not fitting once a smaller one fails. From
        // 10..40 with 22 the largest that fits, it tries 25, 17, 21, 23 and 22. Sizes given by
        // tags are absolute and do not shrink with it.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (fits(layoutAt(mid))) {
                sizeUsed_ = mid;
                lo = mid + 1;
            } else
                hi = mid - 1;
        }
        L = layoutAt(sizeUsed_);
    } else {
        L = layoutAt(sizeUsed_);
    }

    size_t kept = L.lines.size();
    float height = L.height;
    // Keeps whole lines from the top while they fit: a height of 50 with lines of 20 keeps two.
    // The count may be zero when even the first is too tall.
    if (verticalOverflow_ == VerticalWrapMode::Truncate) {
        float h = 0;
        kept = 0;
        while (kept < L.lines.size() && h + L.lines[kept].height <= rect.height + 0.01f) h += L.lines[kept++].height;
        // Alignment below uses the height of the kept lines, so truncated text is centred by what
        // is visible.
        height = h;
    }
    lineCount_ = int(kept);

    const int anchor = int(alignment_);
    // The anchor counts row by row, three columns each: 5 gives row 1 and column 2, the middle
    // right.
    const int row = anchor / 3, col = anchor % 3;
    // y grows upwards, and this is the top edge of the whole block. In a rectangle from 0 to 100
    // with text 40 high it is 100, 70 or 40 for the three rows.
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + height * 0.5f : rect.yMin() + height;
    const Color base = color_;
    constexpr float kSlant = 0.2f;
    for (size_t li = 0; li < kept; ++li) {
        const Line& line = L.lines[li];
        const float baseline = top - line.ascent;
        const float left = col == 0   ? rect.xMin()
                           : col == 1 ? rect.center().x - line.width * 0.5f
                                      : rect.xMax() - line.width;
        for (size_t k = line.begin; k < line.end; ++k) {
            const StyledChar& c = L.chars[k];
            const GlyphMetrics& g = L.glyphs[k];
            Color32 color = base;
            // A tag replaces the colour but its alpha is scaled by the component's, so fading the
            // component fades tagged text too: 128 at half alpha becomes 64.
            if (c.color) color = Color32{c.color->r, c.color->g, c.color->b, uint8_t(std::lround(c.color->a * base.a))};
            const float pen = left + L.penX[k];
            const float x0 = pen + g.minX, x1 = pen + g.maxX, y0 = baseline + g.minY, y1 = baseline + g.maxY;
            // Shears the quad about the baseline when the face has no real italic. A top at 10
            // moves right by 2, and a descender at -5 moves left by 1.
            const float slantTop = g.syntheticItalic ? g.maxY * kSlant : 0,
                        slantBottom = g.syntheticItalic ? g.minY * kSlant : 0;
            const std::array<UIVertex, 4> quad = [&] {
                std::array<UIVertex, 4> q{};
                q[0].position = {x0 + slantTop, y1, 0};
                q[1].position = {x1 + slantTop, y1, 0};
                q[2].position = {x1 + slantBottom, y0, 0};
                q[3].position = {x0 + slantBottom, y0, 0};
                q[0].uv0 = {0, 1};
                q[1].uv0 = {1, 1};
                q[2].uv0 = {1, 0};
                q[3].uv0 = {0, 0};
                for (auto& v : q) {
                    v.color = color;
                    // The glyph's position in glyphs_ counted from 1, the same on all four
                    // corners. It is right only because the glyph is pushed after its quad is
                    // built.
                    v.uv1 = {float(glyphs_.size() + 1), 0};
                }
                return q;
            }();
            // Spaces and newlines get a quad as well, so quads and glyphs_ entries correspond one
            // to one.
            vh.AddUIVertexQuad(quad);
            glyphs_.push_back(TextGlyph{c.ch,
                                        {pen, baseline},
                                        c.size,
                                        c.style,
                                        color,
                                        g.syntheticItalic,
                                        g.maxX > g.minX && g.maxY > g.minY,
                                        int(li),
                                        g.face});
        }
        // Each line moves down by its own height, so lines of mixed sizes do not overlap at normal
        // spacing.
        top -= line.height;
    }
}

}  // namespace eng
