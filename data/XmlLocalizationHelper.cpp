/*
 * Loads the dictionary entries of the current language from XML text. Both ReadData overloads end
 * in the string form of ParseData, which has XmlReader build the complete element tree and then
 * passes each matching entry to CsvLocalizationHelper::AddEntry. Because the tree is finished
 * first, a syntax error anywhere means that no entry is added. XmlReader reports errors by
 * throwing; ParseData turns them into a warning and a false result.
 */
#include "data/XmlLocalizationHelper.h"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "data/CsvLocalizationHelper.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "framework/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

// Owns copies of its names and decoded values, so the tree does not depend on the source text once
// it is built.
struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;

    // Returns the first attribute of that name, or null when there is none, which keeps a missing
    // attribute distinct from an empty one. The pointer is valid only while the element lives and
    // its attribute list is unchanged.
    const std::string* Attribute(std::string_view n) const {
        for (auto& [k, v] : attributes)
            if (k == n) return &v;
        return nullptr;
    }
};

// Just enough XML for dictionaries: elements, attributes, entities; text, comments, CDATA,
// declarations and processing instructions are skipped.
class XmlReader {
public:
    // Keeps only a view, so the text must outlive the reader.
    explicit XmlReader(std::string_view text) : s_(text) {}

    std::unique_ptr<XmlElement> Root() {
        SkipMisc();
        if (AtEnd() || s_[pos_] != '<') Fail("no root element");
        auto root = Element(0);
        // Comments and white space may follow the root, but a second element or stray text is an
        // error.
        SkipMisc();
        if (!AtEnd()) Fail("content after the root element");
        return root;
    }

private:
    // Bounds the recursion of Element, and with it the stack use. The root has depth 0, so 65
    // nested levels are accepted and the next one fails.
    static constexpr int MaxDepth = 64;

    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error(gf::Text::Format("XML error at offset {0}: {1}", pos_, what));
    }
    bool AtEnd() const { return pos_ >= s_.size(); }
    // Relies on pos_ never passing the end of the text, as substr would throw out_of_range there;
    // pos_ equal to the size gives an empty view.
    bool StartsWith(std::string_view p) const { return s_.substr(pos_).starts_with(p); }
    static bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Defines a name by the characters that end it, so letters of any script pass, as do ':' and
    // '-'.
    static bool NameChar(char c) {
        return !Space(c) && c != '/' && c != '>' && c != '=' && c != '<' && c != '"' && c != '\'';
    }
    void SkipSpace() {
        while (!AtEnd() && Space(s_[pos_])) ++pos_;
    }
    void SkipPast(std::string_view end) {
        const size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) Fail(gf::Text::Format("missing '{0}'", end));
        pos_ = at + end.size();
    }
    // Declarations, comments, processing instructions and white space between elements.
    void SkipMisc() {
        // Loops because these items can follow one another in any order; it stops at the first
        // thing it does not recognise, without judging it.
        while (true) {
            SkipSpace();
            if (StartsWith("<?"))
                SkipPast("?>");
            else if (StartsWith("<!--"))
                SkipPast("-->");
            else if (StartsWith("<!DOCTYPE"))
                SkipPast(">");
            else
                return;
        }
    }
    std::string Name() {
        const size_t from = pos_;
        while (!AtEnd() && NameChar(s_[pos_])) ++pos_;
        if (pos_ == from) Fail("a name is missing");
        return std::string(s_.substr(from, pos_ - from));
    }
    // Works in a single pass, so the result of an entity is not decoded again: "&amp;lt;" gives
    // "&lt;". An '&' that does not begin a known entity is an error, not literal text.
    std::string Decode(std::string_view raw) const {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const size_t semi = raw.find(';', i);
            if (semi == std::string_view::npos) Fail("an entity has no ';'");
            const std::string_view e = raw.substr(i + 1, semi - i - 1);
            if (e == "lt")
                out += '<';
            else if (e == "gt")
                out += '>';
            else if (e == "amp")
                out += '&';
            else if (e == "quot")
                out += '"';
            else if (e == "apos")
                out += '\'';
            else if (e.size() > 1 && e[0] == '#')
                AppendCodePoint(out, e.substr(1));
            else
                Fail(gf::Text::Format("unknown entity '&{0};'", e));
            // Moves to the ';', which the loop increment then steps over.
            i = semi;
        }
        return out;
    }
    // Expects at least one character in num, which the size test in Decode ensures. Accepts
    // decimal "233" or hexadecimal "xE9" and appends the code point as UTF-8.
    void AppendCodePoint(std::string& out, std::string_view num) const {
        uint32_t cp = 0;
        const bool hex = num[0] == 'x' || num[0] == 'X';
        if (hex) num.remove_prefix(1);
        // Eight digits at most keep the sum within 32 bits, even for "xFFFFFFFF", so the range
        // check below sees the true value and not a wrapped one.
        if (num.empty() || num.size() > 8) Fail("bad character reference");
        for (char c : num) {
            int d = (c >= '0' && c <= '9')          ? c - '0'
                    : (hex && c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (hex && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                    : -1;
            if (d < 0) Fail("bad character reference");
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        }
        // Zero, values above the Unicode range and surrogate halves have no place in the UTF-8
        // output.
        if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) Fail("bad character reference");
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            // The lead byte carries the top bits and each following byte six more: 0xE9 gives C3
            // A9.
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            // Three bytes in the same way: 0x20AC gives E2 82 AC.
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Must be called with pos_ on the '<' of a start tag. Returns with pos_ just past the whole
    // element, which lets the content loop carry on directly after a child.
    std::unique_ptr<XmlElement> Element(int depth) {
        if (depth > MaxDepth) Fail("elements nest too deeply");
        ++pos_;  // '<'
        auto e = std::make_unique<XmlElement>();
        e->name = Name();
        while (true) {
            SkipSpace();
            if (AtEnd()) Fail("unterminated start tag");
            // A self-closing element returns here, before the content loop would look for an end
            // tag.
            if (StartsWith("/>")) {
                pos_ += 2;
                return e;
            }
            if (s_[pos_] == '>') {
                ++pos_;
                break;
            }
            std::string key = Name();
            SkipSpace();
            if (AtEnd() || s_[pos_] != '=') Fail("'=' expected after an attribute name");
            ++pos_;
            SkipSpace();
            if (AtEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) Fail("a quoted attribute value expected");
            const char quote = s_[pos_++];
            // Searches for the same kind of quote that opened the value, so the other kind, as
            // well as '<' and '>', may appear inside it.
            const size_t end = s_.find(quote, pos_);
            if (end == std::string_view::npos) Fail("unterminated attribute value");
            // Decoded before pos_ moves on, so an entity error reports the offset where the value
            // starts.
            e->attributes.emplace_back(std::move(key), Decode(s_.substr(pos_, end - pos_)));
            pos_ = end + 1;
        }
        while (true) {  // content
            // Jumping to the next '<' is what discards the text between elements.
            const size_t lt = s_.find('<', pos_);
            if (lt == std::string_view::npos) Fail(gf::Text::Format("element '{0}' is not closed", e->name));
            pos_ = lt;
            if (StartsWith("</")) {
                pos_ += 2;
                if (Name() != e->name) Fail(gf::Text::Format("end tag does not match '{0}'", e->name));
                SkipSpace();
                if (AtEnd() || s_[pos_] != '>') Fail("'>' expected");
                ++pos_;
                return e;
            }
            // Comments and CDATA are skipped as a whole, since a '<' inside them would otherwise
            // be read as a tag.
            if (StartsWith("<!--"))
                SkipPast("-->");
            else if (StartsWith("<![CDATA["))
                SkipPast("]]>");
            else if (StartsWith("<?"))
                SkipPast("?>");
            else
                e->children.push_back(Element(depth + 1));
        }
    }

    std::string_view s_;
    size_t pos_ = 0;
};

}  // namespace

bool XmlLocalizationHelper::ReadData(gf::LocalizationComponent& localizationManager,
                                     const std::string& dictionaryAssetName, const eng::Asset& dictionaryAsset,
                                     const std::any& userData) {
    const eng::TextAsset* text = CsvLocalizationHelper::DictionaryText(dictionaryAssetName, dictionaryAsset);
    // A null text gives false without any parsing.
    return text && ParseData(localizationManager, std::string_view(text->text()), userData);
}

bool XmlLocalizationHelper::ReadData(gf::LocalizationComponent& localizationManager, const std::string&,
                                     std::span<const uint8_t> dictionaryBytes, const std::any& userData) {
    return ParseData(localizationManager, dictionaryBytes, userData);
}

bool XmlLocalizationHelper::ParseData(gf::LocalizationComponent& localizationManager, std::string_view dictionaryString,
                                      const std::any&) {
    try {
        const auto root = XmlReader(dictionaryString).Root();
        if (root->name != "Dictionaries") throw std::runtime_error("the root element is not 'Dictionaries'");
        const std::string_view language = gf::LanguageName(localizationManager.GetLanguage());
        for (auto& dictionary : root->children) {
            if (dictionary->name != "Dictionary") continue;
            const std::string* lang = dictionary->Attribute("Language");
            // The comparison is exact, including case. Dictionaries of other languages are passed
            // over, so a file without the current language still returns true, with nothing added.
            if (!lang || *lang != language) continue;
            for (auto& entry : dictionary->children) {
                if (entry->name != "String") continue;
                const std::string* key = entry->Attribute("Key");
                const std::string* value = entry->Attribute("Value");
                // A missing Key or Value is handed on as an empty string. The first refusal ends
                // the load, and entries passed on earlier are not withdrawn here.
                if (!CsvLocalizationHelper::AddEntry(localizationManager, key ? *key : std::string(),
                                                     value ? *value : std::string()))
                    return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse dictionary data with exception '{0}'.", e.what());
        return false;
    }
}

bool XmlLocalizationHelper::ParseData(gf::LocalizationComponent& localizationManager,
                                      std::span<const uint8_t> dictionaryBytes, const std::any& userData) {
    // Views the bytes as text without copying them; this is enough because parsing ends before the
    // call returns.
    return ParseData(localizationManager,
                     std::string_view(reinterpret_cast<const char*>(dictionaryBytes.data()), dictionaryBytes.size()),
                     userData);
}

void XmlLocalizationHelper::ReleaseDataAsset(gf::LocalizationComponent&, const gf::AssetPtr& dictionaryAsset) {
    // Does nothing when no resource component is registered.
    if (auto* resources = gf::Framework::GetComponent<gf::ResourceComponent>()) resources->UnloadAsset(dictionaryAsset);
}

}  // namespace RKGame
