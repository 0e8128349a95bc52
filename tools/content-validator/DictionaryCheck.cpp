/*
 * Checks the localisation dictionaries in two passes. The first loads each offered language
 * through the game's own CSV reader and judges its texts one by one for emptiness and brace
 * syntax. The second holds each loaded dictionary against English, key by key in both directions,
 * and compares the argument indices their formats use. The second pass leans on the first: files
 * that could not be read are absent from the map, and malformed texts have been reported by then.
 * Findings are appended to the caller's list, and nothing stops at the first one.
 */
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>

#include "data/CsvLocalizationHelper.h"
#include "framework/LocalizationComponent.h"
#include "framework/Text.h"
#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

namespace fs = std::filesystem;

namespace {

// The languages the launch offers; English is the reference every other dictionary follows.
constexpr gf::Language kLanguages[] = {
    gf::Language::English, gf::Language::Japanese,   gf::Language::German,  gf::Language::PortuguesePortugal,
    gf::Language::Spanish, gf::Language::Indonesian, gf::Language::Russian, gf::Language::Thai,
    gf::Language::Korean,  gf::Language::French,
};

// Key to the text as the game stores it.
using Entries = std::map<int, std::string>;

// Reads one dictionary through the game's reader; false when it is missing or does not parse. Every reader complaint becomes a violation, since packaged data should have none.
bool ReadDictionary(const fs::path& path, gf::Language language, const std::string& label, Entries& entries,
                    std::vector<std::string>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.push_back(gf::Text::Format("{0}: dictionary file is missing", path.string()));
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    auto dictionary = std::make_unique<gf::LocalizationComponent>();
    dictionary->SetLanguage(language);
    CsvLocalizationHelper helper;
    bool ok;
    {
        // The collector has its own scope so that it gathers just what this parse logs and is gone
        // before the code goes on. Its lines are copied out even when the parse succeeds, as the
        // reader may complain and still return true.
        LogCollector log;
        ok = helper.ParseData(*dictionary, std::string_view(text), {});
        for (auto& line : log.lines) out.push_back(label + ": " + line);
    }
    if (!ok) {
        out.push_back(label + ": dictionary does not parse");
        return false;
    }

    // The component does not list its keys; walk the lines the way the reader does to name them.
    const auto lines = gf::Text::SplitLines(text);
    // Starts at 1 because the first line carries no entry. Lines with fewer than two cells, or
    // whose key is not a positive number, are passed over without a violation here.
    for (size_t n = 1; n < lines.size(); ++n) {
        const auto cells = gf::Text::Split(gf::Text::Trim(lines[n]), "|");
        if (cells.size() < 2) continue;
        const int key = gf::Text::TryParseInt(cells[0]).value_or(0);
        if (key <= 0) continue;
        // The text comes from the component, not from the split cell, so later checks see what the
        // game would show. The lookup uses the number printed back as text, and a key the
        // component does not hold is left out.
        if (const std::string* stored = dictionary->GetRawString(std::to_string(key))) entries[key] = *stored;
    }
    return true;
}

// The argument indices a text's composite format names ("{0}", "{1:N1}"), or false when the
// braces are malformed so that formatting it would fail at run time.
bool Placeholders(std::string_view text, std::set<int>& indices) {
    // Doubled braces are literals and are stepped over as a pair: "{{0}}" is well formed and names
    // no index. A single closing brace met here has no opener, because the end of each placeholder
    // is consumed below.
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                ++i;
                continue;
            }
            return false;
        }
        if (c != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {
            ++i;
            continue;
        }
        const size_t close = text.find('}', i);
        if (close == std::string_view::npos) return false;
        std::string_view inner = text.substr(i + 1, close - i - 1);
        // Cuts off alignment and format, so "{1:N1}" and "{1,5}" both yield "1". Without a comma
        // or colon the whole inner text stays.
        inner = inner.substr(0, inner.find_first_of(",:"));
        const auto index = gf::Text::TryParseInt(inner);
        // The digit test is stricter than the number parse: a sign or a blank, as in "{+1}" or "{
        // 0}", counts as malformed.
        if (!index || *index < 0 || inner.find_first_not_of("0123456789") != std::string_view::npos) return false;
        indices.insert(*index);
        i = close;
    }
    return true;
}

std::string Describe(const std::set<int>& indices) {
    if (indices.empty()) return "none";
    std::string s;
    for (int i : indices) {
        if (!s.empty()) s += ' ';
        s += '{';
        s += std::to_string(i);
        s += '}';
    }
    return s;
}

}  // namespace

void CheckDictionaries(const fs::path& resourcesDir, std::vector<std::string>& out) {
    std::map<gf::Language, Entries> dictionaries;
    for (gf::Language language : kLanguages) {
        std::string label = "uiText_";
        label += gf::LanguageName(language);
        const fs::path path = resourcesDir / "Localization" / (label + ".csv");
        Entries entries;
        if (!ReadDictionary(path, language, label, entries, out)) continue;
        if (entries.empty()) out.push_back(label + ": dictionary has no entries");
        for (const auto& [key, text] : entries) {
            if (gf::Text::Trim(text).empty())
                out.push_back(gf::Text::Format("{0}: key {1} has an empty text", label, key));
            std::set<int> indices;
            if (!Placeholders(text, indices))
                out.push_back(gf::Text::Format("{0}: key {1} has malformed braces", label, key));
        }
        // Moves the entries away, so it has to follow the loop that reads them.
        dictionaries.emplace(language, std::move(entries));
    }

    const auto english = dictionaries.find(gf::Language::English);
    if (english == dictionaries.end()) return;  // already reported; nothing to compare against
    for (const auto& [language, entries] : dictionaries) {
        if (language == gf::Language::English) continue;
        std::string label = "uiText_";
        label += gf::LanguageName(language);
        for (const auto& [key, reference] : english->second) {
            const auto it = entries.find(key);
            if (it == entries.end()) {
                out.push_back(gf::Text::Format("{0}: key {1} is missing (English has it)", label, key));
                continue;
            }
            std::set<int> want, have;
            if (!Placeholders(reference, want) || !Placeholders(it->second, have)) continue;  // reported above
            // Sets are compared, so word order and repetition are free: "{1} of {0}" matches
            // "{0}/{1}". A translation that drops "{0}" gives "none" against "{0}" and is
            // reported.
            if (want != have)
                out.push_back(gf::Text::Format("{0}: key {1} has placeholders {2}, English has {3}", label, key,
                                               Describe(have), Describe(want)));
        }
        for (const auto& [key, text] : entries)
            if (!english->second.count(key))
                out.push_back(gf::Text::Format("{0}: key {1} is not in the English dictionary", label, key));
    }
}

}  // namespace RKGame
