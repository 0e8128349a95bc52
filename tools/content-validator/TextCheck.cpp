/*
 * Finds prefab texts that would stay untranslated: words typed straight into a component, and
 * dictionary keys that do not exist. The keys come from the English dictionary alone. Each prefab
 * is parsed as JSON and its object tree walked, with the components of an object deciding whether
 * its key is looked up or its literal is judged. What counts as words is settled by one test on
 * the literal, after markup and signs are taken away.
 */
#include <fstream>
#include <iterator>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/ui/Text.h"
#include "framework/Text.h"
#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

namespace fs = std::filesystem;

namespace {

// Texts the same in every language: the game's name and the debug button.
const std::set<std::string, std::less<>> kNeutralWords = {"TARNWICK", "GM"};

// Collects the first cell of each '|'-separated line that holds a positive number; other lines are
// passed over. A file that cannot be opened yields no keys, so each key a prefab names is then
// reported as lacking.
std::set<std::string> DictionaryKeys(const fs::path& path) {
    std::set<std::string> keys;
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto lines = gf::Text::SplitLines(text);
    // Starts at 1 because the first line is not read as an entry.
    for (size_t n = 1; n < lines.size(); ++n) {
        const auto cells = gf::Text::Split(gf::Text::Trim(lines[n]), "|");
        if (cells.size() < 2) continue;
        // The number is written back in plain decimal, and prefab keys are compared with that text
        // exactly.
        if (const auto key = gf::Text::TryParseInt(cells[0]); key && *key > 0) keys.insert(std::to_string(*key));
    }
    return keys;
}

// Of ASCII, only the letters count as words. Above it, everything outside the symbol range does,
// so U+00E9 (an accented e) or a Chinese character marks a text as words.
bool IsNeutralCharacter(char32_t c) {
    if (c < 0x80) return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    return c >= 0x2000 && c <= 0x2BFF;  // punctuation, arrows, mathematical and other symbols
}

}  // namespace

bool IsPlayerLanguageText(std::string_view literal) {
    std::string shown(literal);
    // Rich-text and link tags are markup, not words.
    for (size_t open; (open = shown.find('<')) != std::string::npos;) {
        const size_t close = shown.find('>', open);
        // An unclosed '<' is ordinary text, and leaving the loop here also stops it from finding
        // the same '<' forever.
        if (close == std::string::npos) break;
        shown.erase(open, close - open + 1);
    }
    const std::string_view trimmed = gf::Text::Trim(shown);
    if (kNeutralWords.count(trimmed)) return false;
    std::u32string chars = eng::DecodeUtf8(trimmed);
    // A multiplier ("x2", "x0") or a close cross ("X") is a sign, not a word.
    if (!chars.empty() && (chars[0] == U'x' || chars[0] == U'X')) chars.erase(0, 1);
    // One character that is not neutral is enough. "x2" is down to "2" by now and passes as a
    // sign, while "Play 2" is caught at the 'P'.
    for (char32_t c : chars)
        if (!IsNeutralCharacter(c)) return true;
    return false;
}

void CheckPrefabTexts(const fs::path& resourcesDir, std::vector<std::string>& out) {
    const std::set<std::string> keys = DictionaryKeys(resourcesDir / "Localization" / "uiText_English.csv");
    const fs::path prefabs = resourcesDir / "Prefabs";
    if (!fs::is_directory(prefabs)) return;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefabs))
        if (entry.is_regular_file() && entry.path().extension() == ".prefab") files.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the report the same from run to run.
    std::sort(files.begin(), files.end());

    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, resourcesDir).generic_string();
        std::ifstream in(file, std::ios::binary);
        // With exceptions turned off, bad JSON comes back as a discarded value, so one broken
        // prefab does not end the check of the others.
        const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
        if (root.is_discarded()) {
            out.push_back(name + ": prefab does not parse");
            continue;
        }
        // A key that is absent or not a string, such as a bare number, is reported as no key at
        // all.
        auto checkKey = [&](const std::string& where, const nlohmann::json& key) {
            const std::string k = key.is_string() ? key.get<std::string>() : std::string();
            if (k.empty())
                out.push_back(gf::Text::Format("{0}: {1} has no dictionary key", name, where));
            else if (!keys.count(k))
                out.push_back(gf::Text::Format("{0}: {1} names key {2}, which the dictionaries lack", name, where, k));
        };
        // Objects nest through "children"; a component list may hold a localiser beside a world label.
        std::vector<std::pair<const nlohmann::json*, std::string>> stack{{&root, root.value("name", std::string())}};
        while (!stack.empty()) {
            // Copied, not referenced: the pop destroys the entry. The node pointers stay good
            // because root outlives the walk and is not changed.
            auto [node, path] = stack.back();
            stack.pop_back();
            if (!node->is_object()) continue;
            // A world label and its localiser may stand in either order in the list, so both are
            // only noted here and judged after the whole list is read.
            const nlohmann::json* label = nullptr;
            const nlohmann::json* localiser = nullptr;
            if (auto it = node->find("components"); it != node->end() && it->is_array()) {
                for (const auto& c : *it) {
                    if (!c.is_object()) continue;
                    const std::string type = c.value("type", std::string());
                    const std::string where = gf::Text::Format("'{0}' ({1})", path, type);
                    const auto text = c.find("text");
                    const std::string literal = text != c.end() && text->is_string() ? text->get<std::string>() : "";
                    if (type == "LocalizationText" || ((type == "HyperlinkText") && c.contains("KeyString"))) {
                        // With IsOpenLocalize set to false neither the key nor the literal is
                        // checked; when the field is absent it counts as true.
                        if (c.value("IsOpenLocalize", true)) checkKey(where, c.value("KeyString", nlohmann::json()));
                    } else if (type == "LocalizationLabel") {
                        localiser = &c;
                        checkKey(where, c.value("KeyString", nlohmann::json()));
                    } else if (type == "TextLabel3D") {
                        label = &c;
                    } else if ((type == "Text" || type == "HyperlinkText") && IsPlayerLanguageText(literal)) {
                        out.push_back(gf::Text::Format("{0}: {1} shows the literal \"{2}\"; give it a dictionary key",
                                                       name, where, literal));
                    }
                }
            }
            if (label && !localiser) {
                const auto text = label->find("text");
                const std::string literal = text != label->end() && text->is_string() ? text->get<std::string>() : "";
                if (IsPlayerLanguageText(literal))
                    out.push_back(gf::Text::Format(
                        "{0}: '{1}' (TextLabel3D) shows the literal \"{2}\"; give it a LocalizationLabel", name, path,
                        literal));
            }
            if (auto it = node->find("children"); it != node->end() && it->is_array())
                for (const auto& child : *it)
                    stack.emplace_back(&child, path + "/" + child.value("name", std::string()));
        }
    }
}

}  // namespace RKGame
