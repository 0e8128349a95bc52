// The packaged dictionaries and sounds, and the validator's checks over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "data/CsvLocalizationHelper.h"
#include "framework/LocalizationComponent.h"
#include "support/Headless.h"
#include "tools/content-validator/ContentValidator.h"

namespace fs = std::filesystem;

namespace {

// Climbs three directories from TW_FIXTURE_SOURCES and then goes down into the game's Resources
// folder, so the tests read the packaged files themselves. A test that changes files has to work
// on a copy.
const fs::path kPackaged = fs::path(TW_FIXTURE_SOURCES) / ".." / ".." / ".." / "Assets" / "GameMain" / "Resources";

// Drives both the packaged test and the fixture below. A language left out of this list would have
// its packaged file neither loaded nor compared with English.
const gf::Language kLanguages[] = {
    gf::Language::English, gf::Language::Japanese,   gf::Language::German,  gf::Language::PortuguesePortugal,
    gf::Language::Spanish, gf::Language::Indonesian, gf::Language::Russian, gf::Language::Thai,
    gf::Language::Korean,  gf::Language::French,
};

// German gives "uiText_German.csv". The validator's messages start with the same stem, so the
// expected texts below depend on this pattern.
std::string FileName(gf::Language language) {
    std::string name = "uiText_";
    name += gf::LanguageName(language);
    name += ".csv";
    return name;
}

// Binary mode keeps the line endings and the UTF-8 bytes as stored. A file that cannot be opened
// yields an empty string rather than an error, so the caller has to check for that.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Matches a part of a line, so an expected text may be the fragment that matters and leave out the
// rest of the message.
bool Mentions(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

TEST(PackagedDictionaries, EveryLanguageLoadsTheSameKeysTranslated) {
    // Has to exist before the first dictionary loads, because the check after the loop counts the
    // warnings and errors of all the loads together.
    test::LogCapture logs;
    std::map<gf::Language, std::unique_ptr<gf::LocalizationComponent>> loaded;
    for (gf::Language language : kLanguages) {
        auto dictionary = std::make_unique<gf::LocalizationComponent>();
        dictionary->SetLanguage(language);
        RKGame::CsvLocalizationHelper helper;
        const std::string text = ReadAll(kPackaged / "Localization" / FileName(language));
        // Stops the test here when a file is missing or empty, since the comparisons below need
        // every dictionary in the map.
        ASSERT_FALSE(text.empty()) << FileName(language);
        EXPECT_TRUE(helper.ParseData(*dictionary, std::string_view(text), {})) << FileName(language);
        loaded.emplace(language, std::move(dictionary));
    }
    EXPECT_EQ(logs.Count(eng::LogType::Warning) + logs.Count(eng::LogType::Error), 0);

    const auto& english = *loaded.at(gf::Language::English);
    // Equal counts would also hold if all the dictionaries were empty.
    EXPECT_GT(english.Count(), 0u);
    for (const auto& [language, dictionary] : loaded) {
        const std::string name(gf::LanguageName(language));
        // Equal counts do not prove equal keys, so the keys used by code are also looked up by
        // name.
        EXPECT_EQ(dictionary->Count(), english.Count()) << name;
        // The texts the game's code looks up by key.
        for (const char* key : {"2", "9", "12", "13", "5004", "5006", "5013", "5014"})
            EXPECT_TRUE(dictionary->HasRawString(key)) << name << " " << key;
        // The argument has to reappear in the formatted text. A translation of key 13 that lost
        // its placeholder would return a sentence without "Tarnwick", and key 5004 would lack the
        // 3.
        EXPECT_NE(dictionary->GetString("13", "Tarnwick").find("Tarnwick"), std::string::npos) << name;
        EXPECT_NE(dictionary->GetString("5004", 3).find('3'), std::string::npos) << name;
        if (language == gf::Language::English) continue;
        // Texts equal to the English ones count as untranslated. Four of the eight keys above are
        // held to this, and the English dictionary is skipped because it would be compared with
        // itself.
        for (const char* key : {"9", "12", "5006", "5013"})
            EXPECT_NE(dictionary->GetString(key), english.GetString(key)) << name << " " << key << " is English";
    }
}

// Writes a small, consistent set of dictionaries into a temporary folder and runs the validator on
// it. Each test then starts from a state with no reports and adds the fault it wants to see.
class DictionaryCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (gf::Language language : kLanguages) {
            const bool english = language == gf::Language::English;
            // The other languages use {1} before {0}, while English has {0} first. The set must
            // still pass, which shows that the placeholders are compared without regard to their
            // order.
            Write(language, english ? "Key|English\n1|Hello\n2|Take {0} coins, {1}x\n"
                                    : "Key|Other\n1|Hallo\n2|{1}x: nimm {0} Münzen\n");
        }
    }
    void Write(gf::Language language, const std::string& text) const {
        dir.Write("Localization/" + FileName(language), text);
    }
    std::vector<std::string> Check() const {
        // A new list for each run, so reports from one case cannot be counted in the next.
        std::vector<std::string> out;
        RKGame::CheckDictionaries(dir.path(), out);
        return out;
    }
    test::TempDir dir;
};

TEST_F(DictionaryCheckTest, ConsistentDictionariesPass) {
    const auto out = Check();
    EXPECT_TRUE(out.empty()) << Joined(out);
}

TEST_F(DictionaryCheckTest, EachFaultIsReported) {
    struct Case {
        gf::Language language;
        const char* text;  // null removes the file
        const char* expected;
        // The exact number of reports, so a fault that sets off further messages fails the case.
        // The duplicate key 1 in the Korean file is the one case that expects two.
        size_t lines = 1;
    };
    const Case cases[] = {
        {gf::Language::German, "Key|German\n1|Hallo\n", "uiText_German: key 2 is missing (English has it)"},
        {gf::Language::French, "Key|French\n1|Salut\n2|{0} {1}\n3|Encore\n",
         "uiText_French: key 3 is not in the English dictionary"},
        {gf::Language::Japanese, "Key|Japanese\n1|やあ\n2|{1}枚\n",
         "uiText_Japanese: key 2 has placeholders {1}, English has {0} {1}"},
        {gf::Language::Spanish, "Key|Spanish\n1|Hola\n2|Toma {0 monedas {1}\n",
         "uiText_Spanish: key 2 has malformed braces"},
        {gf::Language::English, "Key|English\n1|\n2|Take {0} coins, {1}x\n", "uiText_English: key 1 has an empty text"},
        {gf::Language::Korean, "Key|Korean\n1|안녕\n1|안녕하세요\n2|{0} {1}\n",
         "uiText_Korean: dictionary does not parse", 2},
        {gf::Language::Thai, "Key|Thai\n0|ศูนย์\n1|สวัสดี\n2|{0} {1}\n",
         "uiText_Thai: CsvLocalizationHelper.ParseDictionary() ERROR, why key <=0"},
        {gf::Language::Russian, nullptr, "uiText_Russian.csv: dictionary file is missing"},
    };
    for (const Case& c : cases) {
        // Writes all ten files again, which undoes the previous case. Without it the German file
        // would still lack key 2 during the French case, giving two reports where one is expected.
        SetUp();
        if (c.text)
            Write(c.language, c.text);
        else
            fs::remove(dir.path() / "Localization" / FileName(c.language));
        const auto out = Check();
        EXPECT_TRUE(Mentions(out, c.expected)) << c.expected << "\ngot:\n" << Joined(out);
        EXPECT_EQ(out.size(), c.lines) << Joined(out);
    }
}

TEST(SoundCheck, EverySoundRowNeedsOneReadableClip) {
    test::TempDir dir;
    const fs::path root = dir.path() / "Resources";
    // The test deletes, overwrites and renames clips, so it works on a full copy and leaves the
    // packaged folder unchanged.
    fs::copy(kPackaged, root, fs::copy_options::recursive);
    const fs::path sounds = root / "Sounds";
    // Removing a file that does not exist is not an error, so without this check a renamed clip
    // would turn the next step into a no-op.
    ASSERT_TRUE(fs::exists(sounds / "Coins#30015.wav"));

    fs::remove(sounds / "Coins#30015.wav");
    // The stream is a temporary that closes at the end of the statement, so the bytes are on disk
    // before the check reads them. They begin like a WAV file but hold no usable sound.
    std::ofstream(sounds / "Unlock#30019.wav", std::ios::binary | std::ios::trunc) << "RIFF....WAVEjunk";
    fs::copy_file(sounds / "ButtonClick#30010.wav", sounds / "Click#30010.wav");
    fs::rename(sounds / "LiftUp#30021.wav", sounds / "LiftUp#30021.ogg");

    std::vector<std::string> out;
    const RKGame::GameContent content = RKGame::LoadGameContent(root, RKGame::ContentForm::Text, out);
    // CheckSounds adds to the same list, so it has to be empty here for the count of four to
    // belong to the sound checks.
    ASSERT_TRUE(out.empty()) << Joined(out);
    RKGame::CheckSounds(content, root, out);
    for (const char* expected : {"Sound: row 2005 plays asset 30015, which has no sound file",
                                 "Sound: Unlock#30019.wav does not read as a clip",
                                 "Sound: asset 30010 names 2 sound files", "Sound: LiftUp#30021.ogg is not a WAV file"})
        EXPECT_TRUE(Mentions(out, expected)) << expected << "\ngot:\n" << Joined(out);
    // One report for each of the four changes. The clip renamed to .ogg is reported for its type
    // and not a second time as a missing sound.
    EXPECT_EQ(out.size(), 4u) << Joined(out);
}
