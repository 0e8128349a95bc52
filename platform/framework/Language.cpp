/*
 * Turns locale strings and member names into Language values and back. SystemLanguage picks one
 * environment variable and hands its text to LanguageFromLocale, which normalises it and takes the
 * first fitting row of a fixed table. The name functions share a second table, indexed by the
 * enum's numeric value. No state changes here, and unknown input yields an empty name, nullopt or
 * Unspecified.
 */
#include "framework/Language.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace gf {
namespace {

// Built from the same macro list as the enum, so a name's index equals its member's value;
// Unspecified is 0 in both.
constexpr std::string_view kNames[] = {
#define GF_LANGUAGE_NAME(name) #name,
    GF_LANGUAGES(GF_LANGUAGE_NAME)
#undef GF_LANGUAGE_NAME
};

struct LocaleEntry {
    // Must be lower case with '_' as separator, the form LanguageFromLocale compares against.
    std::string_view code;  ///< language code, or language and region
    Language language;
};

// Longer codes first so that a region decides where it matters.
constexpr LocaleEntry kLocales[] = {
    {"pt_br", Language::PortugueseBrazil},
    {"pt", Language::PortuguesePortugal},
    {"zh_tw", Language::ChineseTraditional},
    {"zh_hk", Language::ChineseTraditional},
    {"zh_mo", Language::ChineseTraditional},
    {"zh", Language::ChineseSimplified},
    {"sr_latn", Language::SerbianLatin},
    {"sr", Language::SerbianCyrillic},
    {"sh", Language::SerboCroatian},
    {"af", Language::Afrikaans},
    {"sq", Language::Albanian},
    {"ar", Language::Arabic},
    {"eu", Language::Basque},
    {"be", Language::Belarusian},
    {"bg", Language::Bulgarian},
    {"ca", Language::Catalan},
    {"hr", Language::Croatian},
    {"cs", Language::Czech},
    {"da", Language::Danish},
    {"nl", Language::Dutch},
    {"en", Language::English},
    {"et", Language::Estonian},
    {"fo", Language::Faroese},
    {"fi", Language::Finnish},
    {"fr", Language::French},
    {"ka", Language::Georgian},
    {"de", Language::German},
    {"el", Language::Greek},
    {"he", Language::Hebrew},
    {"iw", Language::Hebrew},
    {"hu", Language::Hungarian},
    {"is", Language::Icelandic},
    {"id", Language::Indonesian},
    {"in", Language::Indonesian},
    {"it", Language::Italian},
    {"ja", Language::Japanese},
    {"ko", Language::Korean},
    {"lv", Language::Latvian},
    {"lt", Language::Lithuanian},
    {"mk", Language::Macedonian},
    {"ml", Language::Malayalam},
    {"nb", Language::Norwegian},
    {"nn", Language::Norwegian},
    {"no", Language::Norwegian},
    {"fa", Language::Persian},
    {"pl", Language::Polish},
    {"ro", Language::Romanian},
    {"ru", Language::Russian},
    {"sk", Language::Slovak},
    {"sl", Language::Slovenian},
    {"es", Language::Spanish},
    {"sv", Language::Swedish},
    {"th", Language::Thai},
    {"tr", Language::Turkish},
    {"uk", Language::Ukrainian},
    {"vi", Language::Vietnamese},
};

}  // namespace

std::string_view LanguageName(Language language) {
    const auto i = static_cast<size_t>(language);
    // A negative value turns into a huge index in the cast, so this one test covers both ends.
    return i < std::size(kNames) ? kNames[i] : std::string_view();
}

// Case-sensitive linear search: "English" is found, "english" is not.
std::optional<Language> ParseLanguage(std::string_view name) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Language>(i);
    return std::nullopt;
}

Language LanguageFromLocale(std::string_view locale) {
    // "de_DE.UTF-8@euro" -> "de_de"; "sr_RS@latin" -> "sr_latn".
    const bool latin = locale.find("@latin") != std::string_view::npos;
    // The "@latin" test has to come before this cut, which drops the modifier. Without '.' or '@'
    // the whole string stays.
    locale = locale.substr(0, locale.find_first_of(".@"));
    std::string code;
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char c : locale) code += c == '-' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (latin && code.rfind("sr", 0) == 0) code = "sr_latn";
    for (const auto& e : kLocales) {
        if (code == e.code) return e.language;
        // The '_' check stops a code from matching inside a longer one: "fi_fi" fits "fi", but
        // "fil_ph" does not, as its third character is 'l'.
        if (code.size() > e.code.size() && code.compare(0, e.code.size(), e.code) == 0 && code[e.code.size()] == '_')
            return e.language;
    }
    return Language::Unspecified;
}

Language SystemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // The first variable that is set and not empty decides, even when its locale is unknown:
        // LC_ALL=C gives Unspecified and LANG is not consulted.
        if (v && *v) return LanguageFromLocale(v);
    }
    return Language::Unspecified;
}

}  // namespace gf
