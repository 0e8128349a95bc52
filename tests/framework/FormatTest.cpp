// Composite formats, number parsing, and the configuration and dictionary stores built on them.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"

using namespace gf;
using test::FrameworkTest;

// Table of formats and results, then formats that must throw. Among those, 18446744073709551616 is
// 2 to the 64th: an index that wrapped at 64 bits would become 0 and wrongly pick the one argument
// there is.
TEST(Text, CompositeFormats) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        // Rounding comes before padding, so 7.6 under 00 gives 08. The double nearest 2.675 lies
        // slightly below it, yet 2.68 is expected, so rounding must follow the decimal digits and
        // not the exact binary value. A negative number that rounds to zero loses its sign: -0.4
        // gives 0.
        const char* expected;
    } cases[] = {
        {"{0}", {int64_t(5)}, "5"},
        {"{1} of {0}", {int64_t(3), std::string("two")}, "two of 3"},
        {"{0:N1}", {1234.56}, "1,234.6"},
        {"{0:N1}", {-1234.56}, "-1,234.6"},
        {"{0:N0}", {int64_t(1234567)}, "1,234,567"},
        {"{0:N}", {0.5}, "0.50"},
        {"{0:00}", {int64_t(7)}, "07"},
        {"{0:00}", {int64_t(123)}, "123"},
        {"{0:00}", {7.6f}, "08"},
        {"{0:00}:{1:00}", {int64_t(3), int64_t(9)}, "03:09"},
        {"{0:F2}", {2.5}, "2.50"},
        {"{0:F2}", {0.125}, "0.13"},  // halves round away from zero
        {"{0:F2}", {2.675}, "2.68"},
        {"{0:F0}", {-0.4}, "0"},
        {"{0:F1}", {int64_t(4)}, "4.0"},
        {"{0:D3}", {int64_t(-7)}, "-007"},
        {"{0:0.0#}", {3.14159}, "3.14"},
        {"{0:#,##0}", {int64_t(98765)}, "98,765"},
        {"{0:0%}", {0.25}, "25%"},
        {"{0:X}", {int64_t(255)}, "FF"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {1.5e-6}, "1.5E-06"},
        {"{0}", {1e6}, "1000000"},
        {"{0}", {true}, "True"},
        {"{0,4}|{1,-3}|", {int64_t(5), std::string("ab")}, "   5|ab |"},
        {"{{0}} {0:N2}", {std::string("text")}, "{0} text"},  // strings ignore number formats
    };
    for (auto& c : cases) EXPECT_EQ(Text::FormatArgs(c.format, c.args), c.expected) << c.format;

    // Alignments and indexes too large to be meant overflowed or asked for gigabytes.
    for (const char* bad : {"{1}", "{0", "}", "{x}", "{0:Q}", "{0,99999999999}", "{0,2000000000}", "{0,-2000000000}",
                            "{0,1000000}", "{99999999999999999999}", "{18446744073709551616}"})
        EXPECT_THROW(Text::FormatArgs(bad, std::vector<FormatArg>{2.0}), FormatError) << bad;
    EXPECT_EQ(Text::Format("{0}-{1}-{2}", 1, 2.5f, "x"), "1-2.5-x");
    // The widest field accepted here: one digit and 999,998 spaces. A width of 1000000 is in the
    // refused list above.
    EXPECT_EQ(Text::FormatArgs("{0,999999}", std::vector<FormatArg>{int64_t(1)}).size(), 999999u);
    // A zero, the point and 99 decimals make 101 characters.
    EXPECT_EQ(Text::FormatArgs("{0:F99}", std::vector<FormatArg>{0.5}).size(), 101u);
}

TEST(Text, NumberParsing) {
    // Spaces around the number are dropped, but one inside it, as in 4 2, makes the text invalid.
    EXPECT_EQ(Text::TryParseInt(" 42 "), 42);
    EXPECT_EQ(Text::TryParseInt("+7"), 7);
    // The lowest int has a magnitude one above the highest, so 2147483648 is valid only with the
    // minus sign.
    EXPECT_EQ(Text::TryParseInt("-2147483648"), INT32_MIN);
    for (const char* bad : {"", " ", "4 2", "1.0", "2147483648", "+-1", "0x10"})
        EXPECT_FALSE(Text::TryParseInt(bad)) << bad;
    EXPECT_EQ(Text::TryParseFloat(" 1.5 "), 1.5f);
    EXPECT_EQ(Text::TryParseFloat("-2e3"), -2000.0f);
    EXPECT_EQ(Text::TryParseFloat("3"), 3.0f);
    // The point is the only decimal separator, the whole text must be used up, and the words for
    // infinity and not-a-number are refused although C's own parser takes them.
    for (const char* bad : {"", "1,5", "abc", "inf", "nan", "1.5x"}) EXPECT_FALSE(Text::TryParseFloat(bad)) << bad;
    // Case does not matter, but only the two words count; 1 is not read as true.
    EXPECT_EQ(Text::TryParseBool(" TRUE "), true);
    EXPECT_EQ(Text::TryParseBool("false"), false);
    for (const char* bad : {"", "1", "yes", "tru"}) EXPECT_FALSE(Text::TryParseBool(bad)) << bad;
}

TEST(Text, LanguageNames) {
    EXPECT_EQ(ParseLanguage("Arabic"), Language::Arabic);
    EXPECT_EQ(ParseLanguage("PortuguesePortugal"), Language::PortuguesePortugal);
    // Names must match in case as well, unlike the words for a bool.
    EXPECT_EQ(ParseLanguage("arabic"), std::nullopt);
    EXPECT_EQ(ParseLanguage(""), std::nullopt);
    EXPECT_EQ(LanguageName(Language::English), "English");
    // The part after the dot has no effect. The country decides where a language has two entries,
    // as BR and PT do for Portuguese, and a bare en is enough for English. C and POSIX name no
    // language.
    struct Case {
        const char* locale;
        Language language;
    } cases[] = {
        {"de_DE.UTF-8", Language::German},
        {"pt_BR", Language::PortugueseBrazil},
        {"pt_PT.UTF-8", Language::PortuguesePortugal},
        {"zh_TW", Language::ChineseTraditional},
        {"zh_CN.UTF-8", Language::ChineseSimplified},
        {"ar_EG", Language::Arabic},
        {"en", Language::English},
        {"C", Language::Unspecified},
        {"POSIX", Language::Unspecified},
    };
    for (auto& c : cases) EXPECT_EQ(LanguageFromLocale(c.locale), c.language) << c.locale;
}

TEST_F(FrameworkTest, ConfigValuesAndDictionaryStrings) {
    auto* config = Get<ConfigComponent>();
    // The value is kept as text with its spaces and parsed on reading, so the same entry serves
    // below as the int 12 and as the float 12.0.
    EXPECT_TRUE(config->AddConfig("Scene.TarnwickScene", " 12 "));
    EXPECT_TRUE(config->AddConfig("Speed", "1.5"));
    EXPECT_TRUE(config->AddConfig("Open", "True"));
    EXPECT_TRUE(config->AddConfig("Title", " \"Tarnwick\" "));
    EXPECT_FALSE(config->AddConfig("", "1"));
    // The first value stays: Speed still reads as 1.5 below.
    EXPECT_FALSE(config->AddConfig("Speed", "2"));
    EXPECT_EQ(config->GetInt("Scene.TarnwickScene"), 12);
    EXPECT_FLOAT_EQ(config->GetFloat("Speed"), 1.5f);
    EXPECT_FLOAT_EQ(config->GetFloat("Scene.TarnwickScene"), 12.0f);
    EXPECT_TRUE(config->GetBool("Open"));
    EXPECT_EQ(config->GetString("Title"), " \"Tarnwick\" ");  // as it stands
    EXPECT_EQ(config->GetInt("Missing", -1), -1);
    logs->Clear();
    // The entry exists but 1.5 does not parse as an int, so the caller gets the default and the
    // log tells why.
    EXPECT_EQ(config->GetInt("Speed", 4), 4);  // not an int
    EXPECT_TRUE(logs->Contains("is not an int"));
    EXPECT_TRUE(config->HasConfig("Open"));
    EXPECT_TRUE(config->RemoveConfig("Open"));
    EXPECT_FALSE(config->HasConfig("Open"));

    auto* loc = Get<LocalizationComponent>();
    loc->SetLanguage(Language::German);
    EXPECT_EQ(loc->GetLanguage(), Language::German);
    EXPECT_TRUE(loc->AddRawString("5006", "Level {0:00} reached"));
    EXPECT_TRUE(loc->AddRawString("5007", "{0:N1}K coins, {1:F2}x"));
    EXPECT_TRUE(loc->AddRawString("5008", "Plain"));
    EXPECT_FALSE(loc->AddRawString("", "x"));
    EXPECT_FALSE(loc->AddRawString("5008", "again"));
    EXPECT_EQ(loc->GetString("5008"), "Plain");
    EXPECT_EQ(loc->GetString("5006", 7), "Level 07 reached");
    // Each placeholder formats its own argument: 1234.56 under N1 gives 1,234.6, and the int 2
    // under F2 gives 2.00.
    EXPECT_EQ(loc->GetString("5007", 1234.56, 2), "1,234.6K coins, 2.00x");
    // An unknown key comes back in brackets, so a gap in the dictionary shows on screen instead of
    // an empty text.
    EXPECT_EQ(loc->GetString("9999"), "[9999]");
    logs->Clear();
    // Placeholder 1 has no argument. The raw string is returned and the problem logged, so a bad
    // translation does not throw into the caller.
    EXPECT_EQ(loc->GetString("5007", 1), "{0:N1}K coins, {1:F2}x");  // one argument short
    EXPECT_TRUE(logs->Contains("does not fit its arguments"));
}
