/*
 * Fills the LocalizationComponent with keyed texts from a text or binary dictionary. ReadData
 * chooses the format by the asset name's suffix; ParseData then passes each text through
 * ForLanguage and stores it through AddEntry. Shaping happens while loading, so the manager's
 * language must be set before parsing. A refused entry ends the parse with false, leaving earlier
 * entries in place, while malformed text lines are logged and skipped.
 */
#include "data/CsvLocalizationHelper.h"

#include "data/ArabicShaper.h"
#include "data/DataTableExtension.h"
#include "framework/Framework.h"
#include "framework/ResourceComponent.h"
#include "framework/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {

// Turns the two characters backslash and 'n' into one line break, since a text entry has to fit on
// a single line of the file. There is no escape for the backslash itself: two backslashes and an
// 'n' become one backslash and a break.
std::string ReplaceEscapedBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The bounds check lets a backslash at the very end pass through unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            // Steps over the 'n'; the loop's own increment passes the backslash.
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

const eng::TextAsset* CsvLocalizationHelper::DictionaryText(const std::string& dictionaryAssetName,
                                                            const eng::Asset& dictionaryAsset) {
    const auto* text = dynamic_cast<const eng::TextAsset*>(&dictionaryAsset);
    if (!text) GameLog().Warning("Dictionary asset '{0}' is invalid.", dictionaryAssetName);
    return text;
}

std::string CsvLocalizationHelper::ForLanguage(gf::Language language, std::string text) {
    if (language == gf::Language::Arabic) return ArabicShaper::Shape(text);
    return text;
}

bool CsvLocalizationHelper::ReadData(gf::LocalizationComponent& localizationManager,
                                     const std::string& dictionaryAssetName, const eng::Asset& dictionaryAsset,
                                     const std::any& userData) {
    const eng::TextAsset* text = DictionaryText(dictionaryAssetName, dictionaryAsset);
    if (!text) return false;
    // The name alone decides the format; the content is not inspected.
    if (dictionaryAssetName.ends_with(BytesAssetExtension))
        return ParseData(localizationManager, text->bytes(), userData);
    return ParseData(localizationManager, std::string_view(text->text()), userData);
}

bool CsvLocalizationHelper::ReadData(gf::LocalizationComponent& localizationManager,
                                     const std::string& dictionaryAssetName, std::span<const uint8_t> dictionaryBytes,
                                     const std::any& userData) {
    if (dictionaryAssetName.ends_with(BytesAssetExtension))
        return ParseData(localizationManager, dictionaryBytes, userData);
    return ParseData(localizationManager,
                     std::string_view(reinterpret_cast<const char*>(dictionaryBytes.data()), dictionaryBytes.size()),
                     userData);
}

// Shared by both ParseData overloads, which stop at its first false, so a single duplicate key
// leaves the rest of the dictionary unread.
bool CsvLocalizationHelper::AddEntry(gf::LocalizationComponent& localizationManager, const std::string& key,
                                     const std::string& text) {
    if (localizationManager.AddRawString(key, text)) return true;
    GameLog().Warning("Can not add raw string with key '{0}' which may be invalid or duplicate.", key);
    return false;
}

bool CsvLocalizationHelper::ParseData(gf::LocalizationComponent& localizationManager, std::string_view dictionaryString,
                                      const std::any&) {
    try {
        const auto lines = gf::Text::SplitLines(dictionaryString);
        // A dictionary with nothing after its header adds no entries and still succeeds.
        for (size_t n = 1; n < lines.size(); ++n) {  // line 0 is the header
            // Cells past the second are ignored, so a '|' inside a text cuts it short: "12|Yes|No"
            // stores "Yes" under 12.
            const auto cells = gf::Text::Split(gf::Text::Trim(lines[n]), "|");
            if (cells.size() < 2) {
                GameLog().Error("CsvLocalizationHelper.ParseDictionary() ERROR, why length < 2, length = {0}",
                                cells.size());
                continue;
            }
            // A cell that is not a number becomes 0 and is rejected together with zero and
            // negative keys.
            const int key = gf::Text::TryParseInt(cells[0]).value_or(0);
            if (key <= 0) {
                GameLog().Error("CsvLocalizationHelper.ParseDictionary() ERROR, why key <=0,key={0}", key);
                continue;
            }
            // The order matters. Trimming comes first, so escaped breaks at either end of the text
            // survive it. Breaks are replaced before shaping because Shape reorders each line
            // separately and would otherwise treat the backslash and 'n' as ordinary characters of
            // one line.
            std::string text =
                ForLanguage(localizationManager.GetLanguage(), ReplaceEscapedBreaks(gf::Text::Trim(cells[1])));
            // Rebuilt from the number, so the stored key is in plain decimal form however the cell
            // spelled it.
            const std::string keyText = std::to_string(key);
            if (!AddEntry(localizationManager, keyText, text)) return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse dictionary data with exception '{0}'.", e.what());
        return false;
    }
}

bool CsvLocalizationHelper::ParseData(gf::LocalizationComponent& localizationManager,
                                      std::span<const uint8_t> dictionaryBytes, const std::any&) {
    try {
        gf::BinaryReader reader(dictionaryBytes);
        // Binary data has no header to skip, and its strings are neither trimmed nor searched for
        // escaped breaks. Keys are stored as read, without the positive-number check of the text
        // format.
        while (!reader.AtEnd()) {
            const std::string key = BinaryReaderExtension::ReadString(reader);
            std::string text =
                ForLanguage(localizationManager.GetLanguage(), BinaryReaderExtension::ReadString(reader));
            if (!AddEntry(localizationManager, key, text)) return false;
        }
        return true;
    } catch (const std::exception& e) {
        GameLog().Warning("Can not parse dictionary bytes with exception '{0}'.", e.what());
        return false;
    }
}

void CsvLocalizationHelper::ReleaseDataAsset(gf::LocalizationComponent&, const gf::AssetPtr& dictionaryAsset) {
    // The component is looked up on each call, so this helper holds no reference; without one,
    // nothing is unloaded.
    if (auto* resources = gf::Framework::GetComponent<gf::ResourceComponent>()) resources->UnloadAsset(dictionaryAsset);
}

}  // namespace RKGame
