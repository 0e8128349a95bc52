// Sounds and music by table id, group mutes kept in the settings, and the per-id throttle on
// the game clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/DRSound.h"
#include "data/SoundExtension.h"
#include "data/SoundManager.h"
#include "engine/Player.h"
#include "engine/audio/AudioSource.h"
#include "support/GameServices.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "framework/SoundUIFixture.h"

using namespace RKGame;
using Kind = eng::NullAudioBackend::Event::Kind;

namespace {

// Each clip is named after its asset id, so a test can follow a sound id through its table row to
// the clip that the null backend reports. Row 2002 leads to clip "9002", for example. Sound ids
// are passed to the code under test; clip names are used only for counting plays.
class SoundByIdTest : public test::WithGameServices<test::SoundUITest> {
protected:
    void Configure() override {
        for (const char* g : {"Music", "Sound", "UISound", "SleepBGMusic"}) sound->AddSoundGroup(g, 4);
        auto* table = Get<gf::DataTableComponent>()->CreateDataTable<DRSound>();
        // id | asset | group | spatial | time | volume | priority | max distance | doppler | pitch | loop
        for (const char* row : {"|2002|9002|Sound|0|0|0.5|3|100|1|1|False", "|2005|9005|Sound|0|0|1|5|100|1|1|False",
                                "|1001|9101|Music|0|0|0.8|0|100|1|1|True", "|4001|9401|SleepBGMusic|0|0|1|0|100|1|1|True",
                                "|3000|7777|Sound|0|0|1|0|100|1|1|False"})
            ASSERT_TRUE(table->AddDataRow(std::string_view(row)));
        // Clips exist for four of the five assets in the rows. Asset 7777 is left out, so sound
        // 3000 has a table row but nothing to load.
        for (int asset : {9002, 9005, 9101, 9401}) {
            const std::string path = "Assets/GameMain/Sounds/clip#" + std::to_string(asset) + ".wav";
            assets.assets[path] = eng::AudioClip::Create(std::to_string(asset), std::vector<float>(1000, 0.0f), 1, 100);
        }
        // The path built here must match the one used as the key in the loop above, otherwise the
        // clips would not be found. Returning nullopt for 7777 stands for an asset that has no
        // known path.
        SoundExtension::SetAssetPathLookup([](int asset) -> std::optional<std::string> {
            if (asset == 7777) return std::nullopt;
            return "Assets/GameMain/Sounds/clip#" + std::to_string(asset) + ".wav";
        });
    }
    void TearDown() override {
        SoundUITest::TearDown();
    }
    // Counts the Play events recorded so far by the null backend, adding 1 for each event whose
    // clip name is equal. The count covers everything played earlier in the test, so a later check
    // needs a baseline.
    size_t Plays(const std::string& clip) {
        size_t n = 0;
        for (auto& e : eng::Audio::nullBackend()->EventsOf(Kind::Play)) n += e.clip == clip;
        return n;
    }
};

TEST_F(SoundByIdTest, PlaysRowsAndReportsWhatIsMissing) {
    // Row 2002 carries volume 0.5 and priority 3, and both must arrive at the agent that plays it.
    auto id = SoundExtension::PlaySound(*sound, 2002);
    ASSERT_TRUE(id.has_value());
    gf::SoundAgent* agent = sound->GetSoundGroup("Sound")->FindAgent(*id);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Priority(), 3);
    EXPECT_FLOAT_EQ(agent->VolumeInSoundGroup(), 0.5f);
    EXPECT_EQ(SoundExtension::SoundSerialId(), id);

    // The log is emptied so that the next checks see only their own messages. A negative id is
    // refused silently, an id without a row gives one warning, and a row whose asset has no path
    // names the asset, not the sound id.
    logs->Clear();
    EXPECT_FALSE(SoundExtension::PlaySound(*sound, -1).has_value());
    EXPECT_TRUE(logs->entries().empty());
    EXPECT_FALSE(SoundExtension::PlaySound(*sound, 555).has_value());
    EXPECT_EQ(logs->Count(eng::LogType::Warning), 1);
    EXPECT_FALSE(SoundExtension::PlaySound(*sound, 3000).has_value());
    EXPECT_TRUE(logs->Contains("Can not load sound '7777' from AssetTable.xml."));

    SoundExtension::StopSound(*sound);
    EXPECT_FALSE(SoundExtension::SoundSerialId().has_value());
}

TEST_F(SoundByIdTest, MusicIsReplacedAndRemembered) {
    auto first = SoundExtension::PlayMusic(*sound, 1001, std::string("menu"));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(SoundExtension::LastMusicId(), 1001);
    // The agent must have the MusicPriority constant; the priority column of row 1001 is 0.
    EXPECT_EQ(sound->GetSoundGroup("Music")->FindAgent(*first)->Priority(), SoundExtension::MusicPriority);

    // EnsureMusic starts the remembered id anew even though it was already started, which shows as
    // a different serial id and the loss of the first agent.
    SoundExtension::EnsureMusic(*sound);
    auto again = SoundExtension::MusicSerialId();
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again, first);
    EXPECT_EQ(sound->GetSoundGroup("Music")->FindAgent(*first), nullptr);  // one music at a time

    // An id without a row still stops the music, and nothing is remembered to restart.
    EXPECT_FALSE(SoundExtension::PlayMusic(*sound, 999).has_value());
    EXPECT_FALSE(SoundExtension::MusicSerialId().has_value());
    EXPECT_EQ(SoundExtension::LastMusicId(), 0);
    // Clip 9101 has been started earlier in this test, so only the difference counts. With the
    // remembered id at 0, EnsureMusic has nothing to start.
    const size_t before = Plays("9101");
    SoundExtension::EnsureMusic(*sound);
    EXPECT_EQ(Plays("9101"), before);
}

TEST_F(SoundByIdTest, GroupMutesAndVolumesGoToTheSettings) {
    auto* settings = Get<gf::SettingComponent>();
    // The unsaved mute has to come first: Mute writes the key "Setting.SoundMuted", after which
    // its absence could no longer be checked.
    SoundExtension::MuteWithoutSave(*sound, "Sound", true);
    EXPECT_TRUE(SoundExtension::IsMuted(*sound, "Sound"));
    EXPECT_FALSE(settings->HasSetting("Setting.SoundMuted"));

    SoundExtension::Mute(*sound, "Sound", true);
    SoundExtension::SetVolume(*sound, "Music", 0.25f);
    EXPECT_TRUE(settings->GetBool("Setting.SoundMuted"));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*sound, "Music"), 0.25f);
    EXPECT_TRUE(std::filesystem::exists(settings->FilePath()));  // saved, not only set
    // Reading the file back as text proves that the volume key reached the disk and is not held
    // only in memory.
    std::ifstream file(settings->FilePath());
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(file), {}).find("Setting.MusicVolume"), std::string::npos);

    logs->Clear();
    // An empty or unknown group name is logged and answered with a fixed value: muted for the
    // empty name, volume 0 for "Voices". Muting an unknown group must not leave a key for it in
    // the settings.
    EXPECT_TRUE(SoundExtension::IsMuted(*sound, ""));
    EXPECT_TRUE(logs->Contains("Sound group is invalid."));
    EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*sound, "Voices"), 0.0f);
    EXPECT_TRUE(logs->Contains("Sound group 'Voices' is invalid."));
    SoundExtension::Mute(*sound, "Voices", true);
    EXPECT_FALSE(settings->HasSetting("Setting.VoicesMuted"));
}

TEST_F(SoundByIdTest, StartUpMutesTheSleepLoopWithTheSounds) {
    auto* settings = Get<gf::SettingComponent>();
    // Only the key of "Sound" is stored, yet UISound and SleepBGMusic must end up muted as well,
    // while Music stays audible. The volumes start at 0.3 so that the reset to 1 can be seen.
    settings->SetBool("Setting.SoundMuted", true);
    for (const char* g : {"Music", "Sound", "UISound", "SleepBGMusic"}) sound->GetSoundGroup(g)->SetVolume(0.3f);
    SoundExtension::InitSoundSettings(*sound);
    EXPECT_FALSE(SoundExtension::IsMuted(*sound, "Music"));
    for (const char* g : {"Sound", "UISound", "SleepBGMusic"}) EXPECT_TRUE(SoundExtension::IsMuted(*sound, g)) << g;
    for (const char* g : {"Music", "Sound", "UISound", "SleepBGMusic"})
        EXPECT_FLOAT_EQ(SoundExtension::GetVolume(*sound, g), 1.0f) << g;
}

TEST_F(SoundByIdTest, ThrottleFollowsTheGameClock) {
    auto& manager = SoundManager::Instance();
    int started = 0;
    // The calls fall at 0, 0.03, 0.06 s and so on up to 0.57 s. Three frames make only 0.09 s, so
    // a start needs four: calls 0, 4, 8, 12 and 16 play, which gives 5.
    for (int i = 0; i < 20; ++i) {  // every 30 ms: the first call, then one start per 0.1 s
        started += manager.PlaySoundFast(2002, 0.1f);
        RunFrames(1, 0.03f);
    }
    EXPECT_EQ(started, 5);
    EXPECT_EQ(Plays("9002"), 5u);
    EXPECT_EQ(manager.SoundPoolMap().at(2002).playCount, 5);

    // Id 2005 is used because 2002 already has a throttle entry from the first loop. Frames still
    // run, but no game time passes, so the 0.1 s interval never ends.
    eng::Time::set_timeScale(0);  // frozen game time: only the first call of a new id plays
    started = 0;
    for (int i = 0; i < 10; ++i) {
        started += manager.PlaySoundFast(2005, 0.1f);
        RunFrames(1, 0.03f);
    }
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Plays("9005"), 1u);
}

}  // namespace
