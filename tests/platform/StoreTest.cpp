/*
 * Checks that saved data survives interrupted writes, damaged files and restarts. Tests work in a
 * temporary user folder: they save or plant a prefs.json, restart the player so PlayerPrefs reads
 * it afresh, then look at both the values and the files left behind. Interrupted writes are
 * simulated by a static switch in AtomicFile that makes a write fail before its rename. The switch
 * stays on until turned off, so its place relative to each save and restart decides what reaches
 * the disk.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AtomicFile.h"
#include "engine/Json.h"
#include "engine/PlayerPrefs.h"
#include "support/Headless.h"

using namespace eng;

namespace {

// Collects files whose name starts with the stem and ".damaged-"; rfind from position 0 can match
// only at the start. Directory order is unspecified, so a caller that compares contents has to
// sort them.
std::vector<std::filesystem::path> Damaged(const std::filesystem::path& dir, const std::string& stem) {
    std::vector<std::filesystem::path> out;
    for (auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().rfind(stem + ".damaged-", 0) == 0) out.push_back(e.path());
    return out;
}

class Store : public test::Headless {
protected:
    void TearDown() override {
        // A failed ASSERT leaves a test early, possibly with the switch still on, and it would
        // then carry over into the next test.
        AtomicFile::SetFaultBeforeRenameForTest(false);
        Headless::TearDown();
    }
    std::filesystem::path prefs() const { return userDir.path() / "prefs.json"; }
};

}  // namespace

TEST_F(Store, WriteInterruptedBeforeTheRenameKeepsTheOldFile) {
    // Neither folder exists yet, so Write has to create both.
    const auto file = userDir.path() / "deep/folder/settings.json";
    ASSERT_TRUE(AtomicFile::Write(file, "old contents"));
    AtomicFile::SetFaultBeforeRenameForTest(true);
    EXPECT_FALSE(AtomicFile::Write(file, "new contents that never land"));
    EXPECT_EQ(AtomicFile::Read(file), "old contents");

    AtomicFile::SetFaultBeforeRenameForTest(false);
    ASSERT_TRUE(AtomicFile::Write(file, "new"));
    EXPECT_EQ(AtomicFile::Read(file), "new");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(Store, PrefsSaveInterruptedKeepsThePreviousValues) {
    PlayerPrefs::SetInt("level", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::SetInt("level", 4);
    AtomicFile::SetFaultBeforeRenameForTest(true);
    EXPECT_FALSE(PlayerPrefs::Save());
    StopPlayer();  // the save on exit is interrupted the same way
    // Turned off only after the old player has stopped; otherwise its save on exit would succeed
    // and store 4.
    AtomicFile::SetFaultBeforeRenameForTest(false);
    StartPlayer();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 3);
}

TEST_F(Store, DamagedPrefsAreKeptAsideAndTheStoreStartsEmpty) {
    // The first text is cut off; the second is valid JSON but an array, not an object of entries.
    for (const char* damage : {R"({"coins": {"t": "i", "v": 4)", "[1, 2, 3]"}) {
        userDir.Write("prefs.json", damage);
        StartPlayer();
        // Cleared after the start, so the message checked below must come from HasKey: the file is
        // read on first use.
        logs->Clear();
        EXPECT_FALSE(PlayerPrefs::HasKey("coins")) << damage;
        EXPECT_TRUE(logs->Contains("is damaged")) << damage;
        EXPECT_FALSE(std::filesystem::exists(prefs())) << damage;
        PlayerPrefs::SetInt("coins", 1);
        // Also needed for the next round: with a change still pending, the old player would save
        // on exit over the newly planted file.
        ASSERT_TRUE(PlayerPrefs::Save());
    }
    auto aside = Damaged(userDir.path(), "prefs.json");
    ASSERT_EQ(aside.size(), 2u);  // two in the same second keep distinct names
    std::vector<std::string> kept;
    for (auto& p : aside) kept.push_back(*AtomicFile::Read(p));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"[1, 2, 3]", R"({"coins": {"t": "i", "v": 4)"}));
}

TEST_F(Store, DeeplyNestedPrefsAreKeptAsideAndSaveAgain) {
    // Once read, a value this deep was copied and written back recursively, overflowing the stack.
    const std::string deep =
        R"({"coins": {"t": "i", "v": 4}, "odd": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    userDir.Write("prefs.json", deep);
    StartPlayer();
    // The coins entry is well formed, but the file is refused as a whole.
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_TRUE(logs->Contains("nests deeper than 64 levels"));
    PlayerPrefs::SetInt("coins", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    auto aside = Damaged(userDir.path(), "prefs.json");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(*AtomicFile::Read(aside[0]), deep);

    // As deep as a store may go: read and written back as it was.
    const std::string limit = R"({"odd": )" + std::string(63, '[') + std::string(63, ']') + "}";
    // The outer object is one level and the arrays are 63, which makes exactly the 64 allowed.
    userDir.Write("prefs.json", limit);
    StartPlayer();
    // A change, so that the save has something to write and the nested value goes through a
    // rewrite.
    PlayerPrefs::SetInt("coins", 3);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_EQ(Json::parse(*AtomicFile::Read(prefs())).at("odd"), Json::parse(limit).at("odd"));
    EXPECT_EQ(Damaged(userDir.path(), "prefs.json").size(), 1u);
}

TEST_F(Store, PrefsRoundTripAcrossARestart) {
    PlayerPrefs::SetInt("coins", -42);
    PlayerPrefs::SetFloat("volume", 0.1f);
    // JSON has no number for infinity, so this value needs a form of its own in the file.
    PlayerPrefs::SetFloat("far", INFINITY);
    PlayerPrefs::SetString("name", "Wren \"the\" Brave");
    PlayerPrefs::SetString("gone", "soon");
    PlayerPrefs::DeleteKey("gone");
    StartPlayer();  // saved when the old player ends

    EXPECT_EQ(PlayerPrefs::GetInt("coins"), -42);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_TRUE(std::isinf(PlayerPrefs::GetFloat("far")));
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Wren \"the\" Brave");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // Another type than stored gives the default.
    EXPECT_EQ(PlayerPrefs::GetInt("name", 7), 7);
    EXPECT_EQ(PlayerPrefs::GetString("coins", "none"), "none");
    // An int is not even widened to a float.
    EXPECT_EQ(PlayerPrefs::GetFloat("coins", 1.5f), 1.5f);

    PlayerPrefs::DeleteAll();
    // The restart shows that the deletion itself was saved, not just applied in memory.
    StartPlayer();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_EQ(logs->Count(LogType::Error), 0);
    EXPECT_EQ(logs->Count(LogType::Warning), 0);
}

TEST_F(Store, EntriesOfAnUnknownFormSurviveASave) {
    userDir.Write("prefs.json",
                  R"({"coins": {"t": "i", "v": 5}, "blob": {"t": "b", "v": "AAEC"}, "big": {"t": "i", "v": 1e3}})");
    StartPlayer();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
    // An entry that cannot be read is hidden from callers but kept, so a save writes it back
    // unchanged. Setting a key, as with "big", replaces its old entry.
    EXPECT_FALSE(PlayerPrefs::HasKey("blob"));
    EXPECT_TRUE(logs->Contains("entry 'blob' is unreadable"));
    PlayerPrefs::SetInt("big", 2);
    ASSERT_TRUE(PlayerPrefs::Save());
    Json saved = Json::parse(*AtomicFile::Read(prefs()));
    EXPECT_EQ(saved["blob"], Json::parse(R"({"t": "b", "v": "AAEC"})"));
    EXPECT_EQ(saved["big"]["v"], 2);
    // One unreadable entry does not make the whole file count as damaged.
    EXPECT_TRUE(Damaged(userDir.path(), "prefs.json").empty());
}
