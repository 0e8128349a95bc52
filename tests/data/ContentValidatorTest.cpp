// The content validator: the packaged data passes, and a broken copy reports each broken rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Headless.h"
#include "tools/content-validator/ContentValidator.h"

namespace fs = std::filesystem;

namespace {

// Runs the content validator over a copy of the packaged resources in which chosen files have been
// damaged, and looks for the message each broken rule should give. SetUp copies the whole tree
// into a temporary directory for each test, so files can be overwritten or removed without
// touching the packaged ones. Messages are matched by a part of their text and not by position,
// because one damaged file can break several rules at once. The rule for texts in prefabs is also
// called directly, once on bare strings and once on prefabs written for the test.
const fs::path kPackaged = fs::path(TW_FIXTURE_SOURCES) / ".." / ".." / ".." / "Assets" / "GameMain" / "Resources";

bool Mentions(const std::vector<std::string>& lines, std::string_view text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the content
// is on disk before the validator reads it, and binary mode keeps each \n as written.
void Write(const fs::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ContentValidatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(kPackaged, dir.path() / "Resources", fs::copy_options::recursive);
        root = dir.path() / "Resources";
    }
    test::TempDir dir;
    fs::path root;
};

}  // namespace

TEST_F(ContentValidatorTest, PackagedContentPasses) {
    const auto violations = RKGame::ValidateContent(root);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(violations.empty()) << violations.front();
}

TEST_F(ContentValidatorTest, BrokenContentReportsEveryRule) {
    // The ids run 0, 2, 1, which puts row 2 in the place of id 1. Row 1 pairs buff type 1 with the
    // value 95, which is below 100.
    Write(root / "DataTables" / "Skin.txt", "|0|0|a|-1|0|1\n|2|10|b|-1|0|1\n|1|10|c|1|95|1\n");
    // The two arrays pair up by position: in row 1, type 2 goes with 3 and type 0 with 10, and
    // that 10 is the speed buff reported.
    Write(root / "DataTables" / "Transportation.txt", "|0|0|0|-1|0|1|a|-1\n|1|0|10|2,0|3,10|2|b|25001\n");
    // The second cell is the module type. Type 1, the lucky spin, has eight rows, with item 1001
    // twice and the unknown item 77 in row 8; type 2, the nine-box, has a single prize and type 5,
    // the open chest, has two.
    Write(root / "DataTables" / "RewardRnd.txt",
          "|1|1|1001|5|1|g\n|2|1|1001|5|1|g\n|3|1|1|5|100|c\n|4|1|1|5|100|c\n"
          "|5|1|1|5|100|c\n|6|1|1|5|100|c\n|7|1|1|5|100|c\n|8|1|77|5|100|c\n"
          "|9|2|1|5|100|c\n|10|5|1|5|100|c\n|11|5|1|5|100|c\n|12|6|1|5|100|c\n");
    Write(root / "DataTables" / "Sound.txt", "|1|30001|Ambient|0|0|1|64|0|0|1|True\n");
    Write(root / "DataTables" / "UIForm.txt",
          "|10000|Main|Normal|0|False|False|False\n|9999|Bad|Normal|0|False|False|False\n");
    // The only row is 7, so the scene number 1 set for TarnwickScene finds nothing.
    Write(root / "DataTables" / "Scene.txt", "|7|TarnwickScene|1\n");
    // The repeated id 1 makes the table itself fail to parse.
    Write(root / "DataTables" / "Level.txt", "|1|12001\n|1|12002\n");
    fs::remove(root / "DataTables" / "VideoConfig.txt");
    // A file holding just a comment is a table without rows, reported differently from the missing
    // file above.
    Write(root / "DataTables" / "AdModule.txt", "# nothing yet\n");

    const auto v = RKGame::ValidateContent(root);
    const char* expected[] = {
        "Skin: row 2 is where id 1 belongs",
        "Skin: row 1 has a cash buff of 95, below 100 percent",
        "Transportation: row 1 has a speed buff of 10, below 100 percent",
        "lucky spin has 2 rows of item 1001",
        "gives item 77, which has no Item row",
        "unknown group 'Ambient'",
        "form id 9999 is outside",
        "no row 1 for 'Scene.TarnwickScene'",
        "Already exist '1'",
        "VideoConfig.txt: table file is missing",
        "AdModule: table has no rows",
        "the nine-box has 1 prizes, fewer than its 9 chests",
        "the open chest has 2 prizes, fewer than the 3 it shows and pays",
    };
    for (const char* text : expected) EXPECT_TRUE(Mentions(v, text)) << "no violation mentions: " << text;
}

TEST_F(ContentValidatorTest, AdModuleRowsMatchTheirFormsAndTheChestsHaveEnoughPrizes) {
    // The second cell is the module type and the last one the form it opens. Row 1 gives type 1
    // the form 10101 where 10102 belongs, row 2 uses the unknown type 9, and row 3 has the right
    // form but uses type 1 again.
    Write(root / "DataTables" / "AdModule.txt",
          "|1|1|LuckySpin|2|1|0|0|p|10101\n|2|9|Odd|2|2|0|0|p|10102\n|3|1|Again|2|3|0|0|p|10102\n"
          "|4|5|OpenChest|2|4|0|0|p|10106\n|5|2|NineBox|2|5|0|0|p|10101\n");
    std::stringstream rewards;
    // Adds row 90 to the packaged rewards and keeps the rest, since the nine-box must still have
    // enough prizes for the last check. The packaged file has to end with a line break, or row 90
    // would run into its last row.
    rewards << std::ifstream(root / "DataTables" / "RewardRnd.txt").rdbuf() << "|90|6|1|5|10|c\n";
    Write(root / "DataTables" / "RewardRnd.txt", rewards.str());
    // Six chests to open per showing: the five packaged open-chest rows are too few.
    Write(root / "Prefabs" / "UI" / "OpenChestUI#10106.prefab",
          R"({"name": "OpenChestDialog", "components": [{"type": "OpenChestDialog", "OpenNum": 6}]})");
    const auto v = RKGame::ValidateContent(root);
    for (const char* text :
         {"row 1 of module type 1 opens form 10101, not 10102", "row 2 has unknown module type 9",
          "row 3 repeats module type 1", "row 90 belongs to module type 6", "fewer than the 6 it shows and pays"})
        EXPECT_TRUE(Mentions(v, text)) << "no violation mentions: " << text;
    // The packaged nine-box prizes are still there, so the shortage seen in the previous test must
    // not show up.
    EXPECT_FALSE(Mentions(v, "the nine-box has"));
}

TEST_F(ContentValidatorTest, MissingFloorKindAndBadConfigAreReported) {
    // After the id come the floor, the kind and the step. Floor 1 has kind 1 at step 1 and kind 2
    // at step 2 only, so kind 2 lacks its first step and kind 3 has no rows.
    Write(root / "DataTables" / "FactoryUpgradeConfig.txt", "|1|1|1|1|100|a\n|2|1|2|2|100|b\n");
    // Splits into three cells, while a config row needs four.
    Write(root / "Configs" / "GlobalConfig.csv", "|Scene|Scene.TarnwickScene\n");
    const auto v = RKGame::ValidateContent(root);
    EXPECT_TRUE(Mentions(v, "no rows for floor 1 kind 3"));
    EXPECT_TRUE(Mentions(v, "floor 1 kind 2 skips step 1"));
    EXPECT_TRUE(Mentions(v, "Can not parse config"));
}

TEST(PrefabTextRule, WordsOfAnyLanguageNeedAKeySignsAndNumbersDoNot) {
    struct Case {
        const char* literal;
        bool words;
    };
    // Tags are not counted, so '<b>12</b>' is just a number, but the text inside a link is. A
    // single letter, or one beside digits as in 'x2', passes as a sign, while the two letters of
    // '12 km' already make a word. Capitals alone do not excuse a text: 'FULL' needs a key, though
    // 'TARNWICK' does not.
    const Case cases[] = {
        {"", false},         {"0", false},        {"+0", false},
        {"08:00:00", false}, {"x2", false},       {"X", false},
        {"∞", false},        {"TARNWICK", false}, {"<b>12</b>", false},
        {"FULL", true},      {"Retry", true},     {"已满", true},
        {"ปิด", true},        {"xyz", true},       {"<a href=https://example.com/p.html>Privacy Policy</a>", true},
        {"12 km", true},
    };
    for (const Case& c : cases) EXPECT_EQ(RKGame::IsPlayerLanguageText(c.literal), c.words) << c.literal;
}

TEST_F(ContentValidatorTest, PrefabLiteralsAndUnknownKeysAreReported) {
    const fs::path ui = root / "Prefabs" / "UI";
    // Two of the six children are correct: 'x0' is a sign, and key 18 is in the dictionary. The
    // other four each break the rule in a different way.
    Write(ui / "Probe#10990.prefab", R"({"name": "Probe", "rectTransform": true, "children": [
        {"name": "Title", "rectTransform": true, "components": [{"type": "Text", "text": "钻石商店"}]},
        {"name": "Count", "rectTransform": true, "components": [{"type": "Text", "text": "x0"}]},
        {"name": "Good", "rectTransform": true, "components": [{"type": "LocalizationText", "KeyString": "18", "text": ""}]},
        {"name": "Lost", "rectTransform": true, "components": [{"type": "LocalizationText", "KeyString": "98765"}]},
        {"name": "Bare", "rectTransform": true, "components": [{"type": "LocalizationText", "text": "Close"}]},
        {"name": "Link", "rectTransform": true, "components": [{"type": "HyperlinkText", "text": "<a href=u>Terms</a>"}]}]})");
    // 'Keyed' passes because its label names a known key and the text beside it is empty.
    Write(root / "Prefabs" / "World" / "Sign#30999.prefab", R"({"name": "Sign", "children": [
        {"name": "Plain", "components": [{"type": "TextLabel3D", "text": "FULL"}]},
        {"name": "Keyed", "components": [{"type": "LocalizationLabel", "KeyString": "117"}, {"type": "TextLabel3D", "text": ""}]}]})");
    std::vector<std::string> out;
    RKGame::CheckPrefabTexts(root, out);
    std::string all;
    for (const auto& l : out) all += l + "\n";
    EXPECT_TRUE(Mentions(out, "'Probe/Title' (Text) shows the literal \"钻石商店\"")) << all;
    EXPECT_TRUE(Mentions(out, "'Probe/Lost' (LocalizationText) names key 98765")) << all;
    EXPECT_TRUE(Mentions(out, "'Probe/Bare' (LocalizationText) has no dictionary key")) << all;
    EXPECT_TRUE(Mentions(out, "'Probe/Link' (HyperlinkText) shows the literal")) << all;
    EXPECT_TRUE(Mentions(out, "'Sign/Plain' (TextLabel3D) shows the literal \"FULL\"")) << all;
    // Four from Probe and one from Sign, which also means that the packaged prefabs add none.
    EXPECT_EQ(out.size(), 5u) << all;
    // The untouched copy passes, so what is reported here comes from the two added prefabs.
    EXPECT_FALSE(RKGame::ValidateContent(root).empty());
}
