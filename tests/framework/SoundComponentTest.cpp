// The sound component: groups reaching their agents' sources, replacement in a full group, stopping
// by serial id, and the failure report.
#include <gtest/gtest.h>

#include "SoundUIFixture.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"

using namespace gf;
using Kind = eng::NullAudioBackend::Event::Kind;

namespace {

class SoundTest : public test::SoundUITest {
protected:
    /// A clip of `seconds` under an asset name.
    std::string Clip(const std::string& name, float seconds = 10) {
        const std::string asset = "Assets/GameMain/Sounds/" + name + ".wav";
        // Silence at 100 samples a second in one channel: the default 10 seconds make 1000
        // samples.
        assets.assets[asset] = eng::AudioClip::Create(name, std::vector<float>(size_t(seconds * 100), 0.0f), 1, 100);
        return asset;
    }
    // Looping sounds do not end by themselves while frames run, so an agent is freed only by a
    // stop or a replacement.
    static PlaySoundParams Looping(int priority = 0, float volume = 1) {
        PlaySoundParams p;
        p.Loop = true;
        p.Priority = priority;
        p.VolumeInSoundGroup = volume;
        return p;
    }
    eng::NullAudioBackend& backend() { return *eng::Audio::nullBackend(); }
};

TEST_F(SoundTest, GroupMuteAndVolumeReachEveryAgentAtOnce) {
    ASSERT_TRUE(sound->AddSoundGroup("Music", 2, false, 0.5f));
    // A second group of the same name is refused and the first keeps its two agents.
    EXPECT_FALSE(sound->AddSoundGroup("Music", 1));
    SoundGroup* music = sound->GetSoundGroup("Music");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(sound->HasSoundGroup("Music"));
    EXPECT_FALSE(sound->HasSoundGroup("Sound"));
    // Agents are sources on child objects of the group's object, under the component.
    eng::GameObject* agentObject = music->Agent(0)->Object();
    EXPECT_EQ(agentObject->transform()->parent()->parent(), root->transform());
    EXPECT_EQ(agentObject->GetComponent<eng::AudioSource>(), music->Agent(0)->Source());

    auto played = Collect<PlaySoundSuccessEventArgs>();
    int owner = 0;
    const int id = sound->PlaySound(Clip("theme"), "Music", 20, Looping(64, 0.8f), &owner);
    SoundAgent* agent = music->FindAgent(id);
    ASSERT_NE(agent, nullptr);
    // The assets are not held back, so the clip loads and plays inside PlaySound; only the success
    // event waits for a frame.
    auto plays = backend().EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "theme");
    // The source gets the sound's volume times the group's: 0.8 x 0.5 = 0.4.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.4f);
    EXPECT_TRUE(plays[0].loop);
    // The source's scale runs the other way: a more important sound gets a lower number, and
    // priority 0 would give 128.
    EXPECT_EQ(plays[0].priority, 128 - 64);

    backend().Clear();
    music->SetVolume(0.25f);
    // 0.8 x 0.25 = 0.2 for the playing sound. The idle agent has no sound of its own to scale by,
    // so it shows the group's 0.25.
    EXPECT_FLOAT_EQ(agent->Source()->volume(), 0.2f);
    EXPECT_FLOAT_EQ(music->Agent(1)->Source()->volume(), 0.25f);  // the idle agent follows too
    music->SetMute(true);
    EXPECT_TRUE(music->Agent(0)->Source()->mute());
    EXPECT_TRUE(music->Agent(1)->Source()->mute());
    music->SetMute(false);
    auto volumes = backend().EventsOf(Kind::Volume);
    // Three reports and not six: only the playing agent reaches the backend. They are the new
    // volume, the mute as 0, and the return to 0.2.
    ASSERT_EQ(volumes.size(), 3u);
    EXPECT_FLOAT_EQ(volumes[0].volume, 0.2f);
    EXPECT_FLOAT_EQ(volumes[1].volume, 0.0f);
    EXPECT_FLOAT_EQ(volumes[2].volume, 0.2f);

    // New agents take the group's settings.
    music->SetMute(true);
    music->SetAgentCount(3);
    ASSERT_EQ(music->AgentCount(), 3);
    EXPECT_TRUE(music->Agent(2)->Source()->mute());
    EXPECT_FLOAT_EQ(music->Agent(2)->Source()->volume(), 0.25f);

    RunFrames(1);
    ASSERT_EQ(played->size(), 1u);
    EXPECT_EQ((*played)[0].serialId, id);
    EXPECT_EQ((*played)[0].soundAgent, agent);
    EXPECT_TRUE(UserDataIs((*played)[0].userData, &owner));
}

TEST_F(SoundTest, AFullGroupReplacesTheLeastImportantSoundOrRefusesTheNewOne) {
    struct Case {
        const char* name;
        bool avoidSamePriority;
        int first, second, incoming;
        int replaced;  ///< 0 or 1: which playing sound gives way; -1: the new one is refused
    };
    // In the first row the priorities 3 and 1 meet an incoming 2: the 1 is lowest and below 2, so
    // index 1 gives way. With 2, 2 and an incoming 2 the older sound goes, unless the group avoids
    // replacing equals; then the new one is refused.
    const Case cases[] = {
        {"lower one gives way", false, 3, 1, 2, 1},
        {"lowest of two lower ones", false, 1, 0, 5, 1},
        {"oldest of equals", false, 2, 2, 2, 0},
        {"equals kept when avoided", true, 2, 2, 2, -1},
        {"lower one still gives way when avoided", true, 2, 1, 2, 1},
        {"nothing less important", false, 3, 4, 1, -1},
    };
    auto refused = Collect<PlaySoundFailureEventArgs>();
    const std::string clip = Clip("loop");
    for (const Case& c : cases) {
        // Each case has its own group of two agents, named after the case, so looping sounds from
        // earlier cases take no place in it.
        ASSERT_TRUE(sound->AddSoundGroup(c.name, 2, false, 1.0f, c.avoidSamePriority));
        SoundGroup* g = sound->GetSoundGroup(c.name);
        // A braced list is evaluated from left to right, so ids[0] is the older sound; the "oldest
        // of equals" case depends on that.
        const int ids[] = {sound->PlaySound(clip, c.name, 0, Looping(c.first)),
                           sound->PlaySound(clip, c.name, 0, Looping(c.second))};
        // A refused sound still gets a serial id, which ties the failure event to this call.
        const int incoming = sound->PlaySound(clip, c.name, 0, Looping(c.incoming));
        // The refusal arrives as an event, so a frame has to pass before it can be checked.
        RunFrames(1);
        if (c.replaced < 0) {
            EXPECT_NE(g->FindAgent(ids[0]), nullptr) << c.name;
            EXPECT_NE(g->FindAgent(ids[1]), nullptr) << c.name;
            EXPECT_EQ(g->FindAgent(incoming), nullptr) << c.name;
            ASSERT_FALSE(refused->empty()) << c.name;
            EXPECT_EQ(refused->back().serialId, incoming) << c.name;
            EXPECT_EQ(refused->back().errorCode, PlaySoundErrorCode::IgnoredDueToLowPriority) << c.name;
        } else {
            EXPECT_EQ(g->FindAgent(ids[c.replaced]), nullptr) << c.name;
            EXPECT_NE(g->FindAgent(ids[1 - c.replaced]), nullptr) << c.name;
            ASSERT_NE(g->FindAgent(incoming), nullptr) << c.name;
            EXPECT_TRUE(g->FindAgent(incoming)->IsPlaying()) << c.name;
        }
    }
    // Only the two rows marked -1 report a failure; a sound that gives way raises none.
    EXPECT_EQ(refused->size(), 2u);
}

TEST_F(SoundTest, StopSoundEndsOnlyThatSoundAndFadesWhenAsked) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 2));
    SoundGroup* g = sound->GetSoundGroup("Sound");
    const std::string clip = Clip("engine");
    const int a = sound->PlaySound(clip, "Sound", 30, Looping());
    const int b = sound->PlaySound(clip, "Sound", 30, Looping());
    SoundAgent* agentA = g->FindAgent(a);
    SoundAgent* agentB = g->FindAgent(b);
    ASSERT_TRUE(agentA && agentB);

    // Without a fade the source stops inside the call and the clip is handed back, which makes the
    // first unload.
    EXPECT_TRUE(sound->StopSound(a));
    EXPECT_FALSE(agentA->Source()->isPlaying());
    EXPECT_TRUE(agentB->IsPlaying());
    EXPECT_EQ(backend().EventsOf(Kind::Stop).size(), 1u);
    // A sound already stopped and an id never given out both return false, and neither unloads
    // anything: the count stays at 1.
    EXPECT_FALSE(sound->StopSound(a));
    EXPECT_FALSE(sound->StopSound(12345));
    EXPECT_EQ(assets.unloads, 1);

    // A fade-out lowers the volume over the time given, then stops.
    EXPECT_TRUE(sound->StopSound(b, 0.5f));
    // The serial id is released as soon as the fade begins, although the source still plays.
    EXPECT_EQ(g->FindAgent(b), nullptr);
    // 15 frames at 1/60 are 0.25 s, half of the fade, so the volume is near 0.5. Another 20 frames
    // make about 0.58 s, past the end at 0.5 s.
    RunFrames(15, 1.0f / 60.0f);
    EXPECT_TRUE(agentB->Source()->isPlaying());
    EXPECT_GT(agentB->Source()->volume(), 0.3f);
    EXPECT_LT(agentB->Source()->volume(), 0.7f);
    RunFrames(20, 1.0f / 60.0f);
    EXPECT_FALSE(agentB->Source()->isPlaying());

    // A sound stopped while it loads never plays.
    assets.hold = true;
    backend().Clear();
    const int c = sound->PlaySound(clip, "Sound", 30, Looping());
    EXPECT_TRUE(sound->IsLoadingSound(c));
    EXPECT_EQ(sound->GetAllLoadingSoundSerialIds(), std::vector<int>{c});
    EXPECT_TRUE(sound->StopSound(c));
    EXPECT_FALSE(sound->IsLoadingSound(c));
    // The clip arrives after the stop. Its id is no longer wanted, so it must neither play nor
    // take an agent.
    assets.Answer();
    EXPECT_TRUE(backend().EventsOf(Kind::Play).empty());
    EXPECT_EQ(g->FindAgent(c), nullptr);
}

TEST_F(SoundTest, ASoundThatCannotPlayIsLoggedAndReported) {
    ASSERT_TRUE(sound->AddSoundGroup("Sound", 1));
    ASSERT_TRUE(sound->AddSoundGroup("Silent", 0));
    // This asset loads, but it is not a clip, so the failure comes when it is given to the agent
    // and not from the load.
    assets.assets["Assets/GameMain/Sounds/text.wav"] = std::make_shared<eng::TextAsset>("not a clip");
    struct Case {
        std::string asset, group;
        PlaySoundErrorCode code;
    };
    const Case cases[] = {
        {"Assets/GameMain/Sounds/missing.wav", "Sound", PlaySoundErrorCode::LoadAssetFailure},
        {Clip("click"), "NoSuchGroup", PlaySoundErrorCode::SoundGroupNotExist},
        {Clip("click"), "Silent", PlaySoundErrorCode::SoundGroupHasNoAgent},
        {"Assets/GameMain/Sounds/text.wav", "Sound", PlaySoundErrorCode::SetSoundAssetFailure},
    };
    auto failed = Collect<PlaySoundFailureEventArgs>();
    auto played = Collect<PlaySoundSuccessEventArgs>();
    for (const Case& c : cases) {
        logs->Clear();
        // The collector's list is shared by the cases and is emptied here, so that exactly one new
        // event can be demanded of each.
        failed->clear();
        int owner = 0;
        const int id = sound->PlaySound(c.asset, c.group, 0, {}, &owner);
        EXPECT_TRUE(logs->Contains(c.asset)) << c.asset;
        // A failed request must not stay behind in the list of loading sounds.
        EXPECT_FALSE(sound->IsLoadingSound(id));
        RunFrames(1);
        ASSERT_EQ(failed->size(), 1u) << c.asset;
        const auto& e = failed->front();
        EXPECT_EQ(e.serialId, id);
        EXPECT_EQ(e.soundAssetName, c.asset);
        EXPECT_EQ(e.soundGroupName, c.group);
        EXPECT_EQ(e.errorCode, c.code) << c.asset;
        EXPECT_TRUE(UserDataIs(e.userData, &owner));
    }
    EXPECT_TRUE(played->empty());
    EXPECT_TRUE(eng::Audio::nullBackend()->EventsOf(Kind::Play).empty());
}

}  // namespace
