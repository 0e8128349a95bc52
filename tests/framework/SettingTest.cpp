// The settings store: typed values that survive a restart, and a damaged file kept aside.
#include <gtest/gtest.h>

#include <cmath>

#include "FrameworkFixture.h"
#include "engine/AtomicFile.h"

using namespace gf;

namespace {

// The macro gives the struct its JSON conversion, which lets SetObject and GetObject take it
// directly.
struct Record {
    int level = 1;
    std::vector<int> items;
    NLOHMANN_DEFINE_TYPE_INTRUSIVE(Record, level, items)
};

class Settings : public test::FrameworkTest {
protected:
    // Brings up a new player and root over the same user folder, so the new store starts from what
    // the last one left on disk.
    void Restart() {
        StartPlayer();
        MakeRoot();
    }
    // Looked up on each call, because a restart replaces the component and a kept pointer would be
    // stale.
    SettingComponent* store() const { return Get<SettingComponent>(); }
    // Directory order is not specified, so a caller that compares several results has to sort
    // them.
    std::vector<std::filesystem::path> Aside() const {
        std::vector<std::filesystem::path> out;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; whatever follows the dash may vary.
        for (auto& e : std::filesystem::directory_iterator(userDir.path()))
            if (e.path().filename().string().rfind("settings.json.damaged-", 0) == 0) out.push_back(e.path());
        return out;
    }
};

}  // namespace

TEST_F(Settings, ValuesSurviveARestart) {
    store()->SetBool("Setting.MusicMuted", true);
    store()->SetInt("Setting.QualityLevel", 3);
    store()->SetFloat("Setting.MusicVolume", 0.25f);
    // JSON has no number for infinity, so this value shows that the store carries it through the
    // file all the same.
    store()->SetFloat("Far", INFINITY);
    store()->SetString("Setting.Language", "Arabic");
    store()->SetObject("UserProxy", Record{7, {1, 2}});
    store()->SetString("Gone", "x");
    EXPECT_TRUE(store()->RemoveSetting("Gone"));
    ASSERT_TRUE(store()->Save());
    EXPECT_EQ(store()->FilePath(), userDir.path() / "settings.json");

    Restart();
    EXPECT_TRUE(store()->HasSetting("Setting.MusicMuted"));
    EXPECT_TRUE(store()->GetBool("Setting.MusicMuted"));
    EXPECT_EQ(store()->GetInt("Setting.QualityLevel", 5), 3);
    EXPECT_FLOAT_EQ(store()->GetFloat("Setting.MusicVolume"), 0.25f);
    EXPECT_EQ(store()->GetFloat("Far"), INFINITY);
    EXPECT_EQ(store()->GetString("Setting.Language"), "Arabic");
    // An object is held as JSON text, with its keys in alphabetical order: items before level.
    EXPECT_EQ(store()->GetString("UserProxy"), R"({"items":[1,2],"level":7})");
    auto record = store()->GetObject<Record>("UserProxy");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->level, 7);
    EXPECT_EQ(record->items, (std::vector<int>{1, 2}));
    EXPECT_FALSE(store()->HasSetting("Gone"));
    // Seven keys were set and "Gone" was removed, which leaves six.
    EXPECT_EQ(store()->Count(), 6u);

    // Defaults for missing keys and for values of another kind.
    EXPECT_EQ(store()->GetInt("Missing", 5), 5);
    // Text read as an int gives the caller's default, an int read as a bool gives false, and text
    // that is no record gives an empty result.
    EXPECT_EQ(store()->GetInt("Setting.Language", 5), 5);
    EXPECT_FALSE(store()->GetBool("Setting.QualityLevel"));
    EXPECT_FALSE(store()->GetObject<Record>("Setting.Language"));

    // Unsaved changes are written when the store goes with the player.
    store()->SetInt("Setting.QualityLevel", 4);
    Restart();
    EXPECT_EQ(store()->GetInt("Setting.QualityLevel"), 4);
}

TEST_F(Settings, AFolderInPlaceOfTheFileIsMovedAsideSoSavingWorks) {
    // The old store writes unsaved changes when it goes, so it has to be gone before the test puts
    // its own content in place.
    StopPlayer();
    // Writing a file below this name makes settings.json itself a folder.
    userDir.Write("settings.json/inside", "x");
    logs->Clear();
    Restart();
    EXPECT_TRUE(logs->Contains("is kept aside"));
    EXPECT_FALSE(std::filesystem::exists(userDir.path() / "settings.json"));
    auto aside = Aside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_regular_file(aside[0] / "inside"));
    store()->SetInt("Setting.QualityLevel", 2);
    ASSERT_TRUE(store()->Save());
    Restart();
    EXPECT_EQ(store()->GetInt("Setting.QualityLevel"), 2);
}

TEST_F(Settings, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The first text lacks its closing brace; the second is valid JSON but an array, not an
    // object.
    for (const char* damage : {R"({"Setting.QualityLevel": 3)", "[1, 2]"}) {
        StopPlayer();
        userDir.Write("settings.json", damage);
        logs->Clear();
        Restart();
        EXPECT_EQ(store()->Count(), 0u) << damage;
        EXPECT_EQ(logs->Count(eng::LogType::Error), 1) << damage;
        EXPECT_TRUE(logs->Contains("is damaged")) << damage;
        EXPECT_FALSE(std::filesystem::exists(userDir.path() / "settings.json")) << damage;
        // A new value after the damage must produce a good file again. The second pass then
        // overwrites that file with its own damage, which is why two files end up aside.
        store()->SetInt("Setting.QualityLevel", 2);
        ASSERT_TRUE(store()->Save());
    }
    auto aside = Aside();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> kept;
    for (auto& p : aside) kept.push_back(*eng::AtomicFile::Read(p));
    // After sorting, '[' comes before '{', whatever order the folder was read in.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"[1, 2]", R"({"Setting.QualityLevel": 3)"}));
    Restart();
    EXPECT_EQ(store()->GetInt("Setting.QualityLevel"), 2);
}

TEST_F(Settings, ADeeplyNestedFileIsKeptAside) {
    StopPlayer();
    // 100000 open braces go far beyond the limit of 64. The text is also never closed, but the
    // depth is what must be logged.
    const std::string deep = R"({"Setting.QualityLevel": 3, "x": )" + std::string(100000, '{') + "}";
    userDir.Write("settings.json", deep);
    logs->Clear();
    Restart();
    EXPECT_EQ(store()->Count(), 0u);
    EXPECT_TRUE(logs->Contains("nests deeper than 64 levels"));
    ASSERT_EQ(Aside().size(), 1u);
    EXPECT_EQ(*eng::AtomicFile::Read(Aside()[0]), deep);
    store()->SetInt("Setting.QualityLevel", 2);
    ASSERT_TRUE(store()->Save());

    // A record stored as text inside a setting is refused the same way.
    store()->SetString("Nested", std::string(100, '['));
    // 100 brackets are over the same limit of 64, so the result is empty.
    EXPECT_FALSE(store()->GetObjectJson("Nested"));
}
