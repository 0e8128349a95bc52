#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace gf {

// clang-format off
#define GF_LANGUAGES(X)                                                                            \
    X(Unspecified) X(Afrikaans) X(Albanian) X(Arabic) X(Basque) X(Belarusian) X(Bulgarian)         \
    X(Catalan) X(ChineseSimplified) X(ChineseTraditional) X(Croatian) X(Czech) X(Danish) X(Dutch) \
    X(English) X(Estonian) X(Faroese) X(Finnish) X(French) X(Georgian) X(German) X(Greek)         \
    X(Hebrew) X(Hungarian) X(Icelandic) X(Indonesian) X(Italian) X(Japanese) X(Korean) X(Latvian) \
    X(Lithuanian) X(Macedonian) X(Malayalam) X(Norwegian) X(Persian) X(Polish)                   \
    X(PortugueseBrazil) X(PortuguesePortugal) X(Romanian) X(Russian) X(SerboCroatian)             \
    X(SerbianCyrillic) X(SerbianLatin) X(Slovak) X(Slovenian) X(Spanish) X(Swedish) X(Thai)       \
    X(Turkish) X(Ukrainian) X(Vietnamese)
// clang-format on

enum class Language : int32_t {
#define GF_LANGUAGE_MEMBER(name) name,
    GF_LANGUAGES(GF_LANGUAGE_MEMBER)
#undef GF_LANGUAGE_MEMBER
};

/// The member's name ("English", "PortuguesePortugal"); "" for a value outside the list.
std::string_view LanguageName(Language language);
/// A member's exact name; nullopt for anything else.
std::optional<Language> ParseLanguage(std::string_view name);
/// From a locale such as "de_DE.UTF-8", "pt_BR" or "zh_TW"; Unspecified when unknown.
Language LanguageFromLocale(std::string_view locale);
/// The language of the process's locale (LC_ALL, LC_MESSAGES, LANG).
Language SystemLanguage();

}  // namespace gf
