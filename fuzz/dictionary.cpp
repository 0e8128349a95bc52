// Both dictionary readers: "csv <Language>\n<key|text lines>", "binary <Language>\n<pairs of
// strings>" or "xml <Language>\n<Dictionaries>...". Arabic texts also pass the shaper.
#include "FuzzWorld.h"
#include "data/CsvLocalizationHelper.h"
#include "data/XmlLocalizationHelper.h"
#include "framework/Language.h"
#include "framework/LocalizationComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [header, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    const size_t space = header.find(' ');
    const std::string_view form = header.substr(0, space);
    // A first line without a space, such as "csv", leaves the language empty.
    const std::string_view language = space == std::string_view::npos ? std::string_view() : header.substr(space + 1);
    auto* dictionary = world.Component<gf::LocalizationComponent>();
    // A name ParseLanguage does not know falls back to English, so the input is still read.
    dictionary->SetLanguage(gf::ParseLanguage(language).value_or(gf::Language::English));
    // The component outlives the input, so the strings of the one before are dropped first.
    dictionary->RemoveAllRawStrings();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (form == "xml") {
        RKGame::XmlLocalizationHelper xml;
        xml.ParseData(*dictionary, body, {});
    } else {
        // Any form other than "xml" comes here, and any but "binary" is read as text, even an
        // empty first line.
        RKGame::CsvLocalizationHelper csv;
        if (form == "binary")
            csv.ParseData(*dictionary, bytes, {});
        else
            csv.ParseData(*dictionary, body, {});
    }
    return 0;
}
