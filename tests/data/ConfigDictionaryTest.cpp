// The global configuration and dictionary readers: text and binary forms, XML dictionaries, and
// right-to-left shaping of Arabic texts.
#include <gtest/gtest.h>

#include "data/ArabicShaper.h"
#include "data/CsvConfigHelper.h"
#include "data/CsvLocalizationHelper.h"
#include "data/XmlLocalizationHelper.h"
#include "framework/Binary.h"
#include "framework/FrameworkFixture.h"

using namespace RKGame;

namespace {

// Feeds small texts and byte buffers held in memory to the config and localization components,
// then checks the values they keep and the messages they log. SetUp lets the base fixture run
// first, then installs the CSV helpers and selects English; a test that needs XML or another
// language replaces these before it parses. Parsing adds to what the component already holds, so
// entries from one call are still there in the next, and several cases get their duplicates that
// way. The log is cleared before most calls whose messages matter, so an older message cannot
// satisfy a check.
class ConfigDictionaryTest : public test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        config()->SetConfigHelper(std::make_unique<CsvConfigHelper>());
        dictionary()->SetLocalizationHelper(std::make_unique<CsvLocalizationHelper>());
        dictionary()->SetLanguage(gf::Language::English);
    }
    gf::ConfigComponent* config() const { return Get<gf::ConfigComponent>(); }
    gf::LocalizationComponent* dictionary() const { return Get<gf::LocalizationComponent>(); }
    // A missing key comes back as a visible marker, so it fails the comparison with a readable
    // value and a null pointer is not followed.
    std::string Text(std::string_view key) const {
        const std::string* s = dictionary()->GetRawString(key);
        return s ? *s : "<missing>";
    }
};

// Builds the binary form: the strings of each pair written back to back, with no count in front,
// so only the end of the bytes marks the last pair.
std::vector<uint8_t> Pairs(std::initializer_list<std::pair<std::string, std::string>> pairs) {
    gf::BinaryWriter w;
    for (auto& [a, b] : pairs) {
        w.WriteString(a);
        w.WriteString(b);
    }
    return w.Take();
}

// An asset type without text or bytes, used to make ReadData refuse its input.
struct NotText : eng::Asset {};

}  // namespace

TEST_F(ConfigDictionaryTest, ConfigRowsOfFourCellsTakeNameAndValueAsTheyStand) {
    // A row splits into four cells: the empty one before the first separator, a cell that is not
    // used, the name and the value. The text mixes \r\n, \n and a lone \r as line ends, and the
    // comment and blank lines add nothing to the count.
    ASSERT_TRUE(config()->ParseData(
        std::string_view("#|comment|ignored\r\n\r\n|x|Scene.Game| 1 \n\n|y|Quoted|\"a b\"\r# trailing|comment")));
    EXPECT_EQ(config()->Count(), 2u);
    EXPECT_EQ(config()->GetString("Scene.Game"), " 1 ");
    EXPECT_EQ(config()->GetString("Quoted"), "\"a b\"");
    // Empty text is a success without rows, not an error.
    EXPECT_TRUE(config()->ParseData(std::string_view("")));

    struct Case {
        const char* text;
        // Matched as a part of the logged text, so a case may give just the start of a message.
        const char* message;
    };
    // Each text opens with a good row, which shows what survives the failure. '|b|Three' splits
    // into three cells and '|b|Five|1|2' into five, where four are needed; the last two have four
    // cells but a repeated name and an empty one.
    const Case cases[] = {
        {"|a|Kept|1\n|b|Three", "Can not parse config '|a|Kept|1\n|b|Three'."},
        {"|a|Kept|1\n|b|Five|1|2", "Can not parse config '"},
        {"|a|Kept|1\n|b|Kept|2", "Can not add raw string with config name 'Kept' which may be invalid or duplicate."},
        {"|a|Kept|1\n|b||1", "Can not add raw string with config name '' which may be invalid or duplicate."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this, the 'Kept' left by the previous case would make the good first row a
        // duplicate.
        config()->RemoveAllConfigs();
        logs->Clear();
        EXPECT_FALSE(config()->ParseData(std::string_view(c.text)));
        EXPECT_TRUE(logs->Contains(c.message));
        EXPECT_EQ(config()->GetString("Kept"), "1");  // rows before the failing one stay
    }
}

TEST_F(ConfigDictionaryTest, BinaryConfigIsPairsOfStrings) {
    const auto good = Pairs({{"A", "1"}, {"B", "two words"}});
    CsvConfigHelper helper;
    // The .bytes ending of the name selects the reader of string pairs.
    ASSERT_TRUE(helper.ReadData(*config(), "GlobalConfig.bytes", std::span<const uint8_t>(good), {}));
    EXPECT_EQ(config()->GetInt("A"), 1);
    EXPECT_EQ(config()->GetString("B"), "two words");

    logs->Clear();
    // 'A' is still held from the first buffer, so the second pair fails the call.
    EXPECT_FALSE(config()->ParseData(std::span<const uint8_t>(Pairs({{"C", "3"}, {"A", "again"}}))));
    EXPECT_TRUE(logs->Contains("Can not add config with config name 'A' which may be invalid or duplicate."));

    auto cut = Pairs({{"D", "a long value"}});
    // Leaves 9 of the 12 characters that the value's length prefix announces, so the read runs out
    // inside the value and the pair is not added.
    cut.resize(cut.size() - 3);
    logs->Clear();
    EXPECT_FALSE(config()->ParseData(std::span<const uint8_t>(cut)));
    EXPECT_TRUE(logs->Contains("Can not parse config bytes with exception '"));
    EXPECT_FALSE(config()->HasConfig("D"));

    // Any other name is text, even when read from bytes.
    const std::string text = "|a|FromText|5";
    ASSERT_TRUE(helper.ReadData(*config(), "GlobalConfig.csv",
                                {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, {}));
    EXPECT_EQ(config()->GetInt("FromText"), 5);
    logs->Clear();
    EXPECT_FALSE(helper.ReadData(*config(), "GlobalConfig.csv", NotText{}, {}));
    EXPECT_TRUE(logs->Contains("Config asset 'GlobalConfig.csv' is invalid."));
}

TEST_F(ConfigDictionaryTest, DictionaryLinesAfterTheHeader) {
    logs->Clear();
    // Lines with a bad key or too few cells are logged and skipped, and the call still succeeds.
    // Unlike a config value, the text is trimmed, and a backslash followed by n becomes a line
    // break.
    ASSERT_TRUE(
        dictionary()->ParseData(std::string_view("1|Looks like an entry\r\n"
                                                 "  5006 |  Tap to\\nstart  |extra cell\n"
                                                 "\n"
                                                 "0|zero\n"
                                                 "-3|negative\n"
                                                 "abc|not a number\n"
                                                 "no separator here\n"
                                                 "7|a|b\n")));
    EXPECT_FALSE(dictionary()->HasRawString("1"));  // the header never counts
    EXPECT_EQ(Text("5006"), "Tap to\nstart");
    EXPECT_EQ(Text("7"), "a");
    EXPECT_EQ(dictionary()->Count(), 2u);
    EXPECT_TRUE(logs->Contains("CsvLocalizationHelper.ParseDictionary() ERROR, why length < 2, length = 1"));
    EXPECT_TRUE(logs->Contains("CsvLocalizationHelper.ParseDictionary() ERROR, why key <=0,key=0"));
    EXPECT_TRUE(logs->Contains("CsvLocalizationHelper.ParseDictionary() ERROR, why key <=0,key=-3"));
    // One for each rejected line: the blank one, 0, -3, abc and the one without a separator.
    EXPECT_EQ(logs->Count(eng::LogType::Error), 5);

    logs->Clear();
    // A duplicate does stop the parse: 8 was added before it and stays, 9 comes after it and is
    // not reached. ' 7 ' collides with the earlier 7 because spaces around a key do not count.
    EXPECT_FALSE(dictionary()->ParseData(std::string_view("Key|Text\n8|first\n 7 |again\n9|never read")));
    EXPECT_TRUE(logs->Contains("Can not add raw string with key '7' which may be invalid or duplicate."));
    EXPECT_EQ(Text("8"), "first");
    EXPECT_FALSE(dictionary()->HasRawString("9"));

    // The binary form: pairs of key and text.
    EXPECT_TRUE(dictionary()->ParseData(std::span<const uint8_t>(Pairs({{"10", "ten"}}))));
    EXPECT_EQ(Text("10"), "ten");
    logs->Clear();
    auto cut = Pairs({{"11", "eleven"}});
    // One byte is enough: the prefix says six characters and five are left.
    cut.pop_back();
    EXPECT_FALSE(dictionary()->ParseData(std::span<const uint8_t>(cut)));
    EXPECT_TRUE(logs->Contains("Can not parse dictionary bytes with exception '"));
}

TEST_F(ConfigDictionaryTest, ArabicTextsAreShapedRightToLeft) {
    // seen lam alef meem: seen initial, lam-alef final ligature, meem isolated, in display order.
    const std::string salam = "\u0633\u0644\u0627\u0645";
    // Four letters give three glyphs, because lam and alef merge into one. Meem stands alone
    // because alef does not join to the letter after it.
    const std::string shaped = "\uFEE1\uFEFC\uFEB3";
    EXPECT_EQ(ArabicShaper::Shape(salam), shaped);
    // Digits stay Western and in reading order; each line keeps its place.
    EXPECT_EQ(ArabicShaper::Shape(salam + " 2024\nabc"), "2024 " + shaped + "\nabc");
    // A diacritic stays with its letter: beh with fatha alone is the isolated beh then the mark.
    EXPECT_EQ(ArabicShaper::Shape("\u0628\u064E"), "\uFE8F\u064E");
    // Invalid or cut-short UTF-8 becomes U+FFFD instead of being read past its end.
    for (const std::string& bad : {std::string("\xD8"), std::string("\xE2\x82"), std::string("\xF0\x9F\x98"),
                                   std::string("\xC0\xAF"), std::string("\xED\xA0\x80")}) {
        // The inputs are a lone lead byte, the first two bytes of a three-byte character, the
        // first three of a four-byte one, an overlong slash and an encoded surrogate.
        // PrintToString escapes them, so the trace stays readable.
        SCOPED_TRACE(testing::PrintToString(bad));
        const std::string shaped = ArabicShaper::Shape(bad);
        EXPECT_NE(shaped.find("\uFFFD"), std::string::npos);
        EXPECT_EQ(shaped.find(bad), std::string::npos);
    }

    // The language is set before each parse: the same text comes back shaped under Arabic and
    // unchanged under French.
    dictionary()->SetLanguage(gf::Language::Arabic);
    ASSERT_TRUE(dictionary()->ParseData(std::string_view("Key|Text\n1|" + salam + "\n")));
    EXPECT_EQ(Text("1"), shaped);
    // Key 1 must be gone before the second parse, or it would be refused as a duplicate.
    dictionary()->RemoveAllRawStrings();
    dictionary()->SetLanguage(gf::Language::French);
    ASSERT_TRUE(dictionary()->ParseData(std::string_view("Key|Text\n1|" + salam + "\n")));
    EXPECT_EQ(Text("1"), salam);
}

TEST_F(ConfigDictionaryTest, XmlDictionaryReadsTheCurrentLanguageOnly) {
    dictionary()->SetLocalizationHelper(std::make_unique<XmlLocalizationHelper>());
    // The French entry has the same key and comes first, so reading both languages would fail on a
    // duplicate. The declaration follows the opening parenthesis directly because XML allows
    // nothing before it.
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<!-- dictionaries -->
<Dictionaries>
  <Dictionary Language="French"><String Key="1" Value="Bonjour"/></Dictionary>
  <Dictionary Language="English">
    <String Key="1" Value="Hello &amp; welcome"/>
    <Note Key="2" Value="skipped"/>
    <String Key="3" Value="caf&#233; &lt;3&gt;"></String>
  </Dictionary>
</Dictionaries>)";
    ASSERT_TRUE(dictionary()->ParseData(std::string_view(xml)));
    EXPECT_EQ(Text("1"), "Hello & welcome");
    EXPECT_EQ(Text("3"), "caf\u00E9 <3>");
    EXPECT_FALSE(dictionary()->HasRawString("2"));

    struct Case {
        const char* xml;
        const char* message;
    };
    // The dictionary is not emptied between cases: key 1 from the document above is what makes the
    // first one a duplicate. In the second, String is still open when Dictionary closes.
    const Case cases[] = {
        {R"(<Dictionaries><Dictionary Language="English"><String Key="1" Value="again"/></Dictionary></Dictionaries>)",
         "Can not add raw string with key '1' which may be invalid or duplicate."},
        {R"(<Dictionaries><Dictionary Language="English"><String Key="9" Value="x"></Dictionary>)",
         "Can not parse dictionary data with exception '"},
        {R"(<Other/>)", "the root element is not 'Dictionaries'"},
        {"", "no root element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        logs->Clear();
        EXPECT_FALSE(dictionary()->ParseData(std::string_view(c.xml)));
        EXPECT_TRUE(logs->Contains(c.message));
    }
    // Key 9 stood in the document with the mismatched tags, and it was not added.
    EXPECT_FALSE(dictionary()->HasRawString("9"));
}
