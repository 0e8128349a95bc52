// Clips from WAV files and audio sources driving the backend over frames.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "support/Headless.h"

using namespace eng;
using Kind = NullAudioBackend::Event::Kind;

namespace {

// WAV numbers are little-endian, so the low byte goes first. Put32 keeps that order by writing its
// low half first.
void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

/// A PCM WAV file, with a chunk the parser must step over before the samples.
std::string Wav(int channels, int rate, int bits, const std::string& samples) {
    std::string fmt, out;
    // Format tag 1 means uncompressed PCM.
    Put16(fmt, 1);
    Put16(fmt, uint16_t(channels));
    Put32(fmt, uint32_t(rate));
    // Bytes per second, followed by the bytes of one frame across its channels. For 2 channels at
    // 8000 Hz and 16 bits these are 32000 and 4.
    Put32(fmt, uint32_t(rate * channels * bits / 8));
    Put16(fmt, uint16_t(channels * bits / 8));
    Put16(fmt, uint16_t(bits));
    std::string body = "WAVE";
    body += "fmt ";
    Put32(body, uint32_t(fmt.size()));
    body += fmt;
    body += "LIST";
    // The chunk declares 3 bytes, but RIFF pads chunks to an even length without counting the pad.
    // A parser that skipped just 3 would land on the pad byte and misread the "data" header.
    Put32(body, 3);
    body += std::string("abc") + '\0';  // odd size, padded
    body += "data";
    Put32(body, uint32_t(samples.size()));
    body += samples;
    out = "RIFF";
    // The RIFF size counts from "WAVE" onward, leaving out the tag and the size field themselves.
    Put32(out, uint32_t(body.size()));
    return out + body;
}

std::string Samples16(std::initializer_list<int16_t> values) {
    std::string s;
    // The cast keeps the two's complement bits, so -32768 is stored as 0x8000, the bytes 00 80.
    for (int16_t v : values) Put16(s, uint16_t(v));
    return s;
}

// A view and not a copy, so the string must outlive it. A temporary passed inside one call
// expression lasts long enough.
std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

/// One second of silence at a low rate, so lengths are round.
std::shared_ptr<AudioClip> Clip(const std::string& name, float seconds) {
    // Mono at 100 samples per second: 0.5 s becomes 50 zero samples.
    return AudioClip::Create(name, std::vector<float>(size_t(seconds * 100), 0.0f), 1, 100);
}

class AudioTest : public test::Headless {
protected:
    // The recording backend, whose event list lets tests see which calls would have reached the
    // sound device. It works only while Audio holds a null backend.
    NullAudioBackend& out() { return *Audio::nullBackend(); }
    AudioSource* Source() {
        auto* s = GameObject::Create("speaker")->AddComponent<AudioSource>();
        return s;
    }
};

}  // namespace

TEST_F(AudioTest, ParsesPcmWav) {
    struct Case {
        int channels, bits;
        std::string samples;
        int frames;
        std::vector<float> expected;
    };
    // 16-bit samples are divided by 32768, so 16384 becomes 0.5 and 32767 stays just under 1.
    // 8-bit samples are unsigned around 128: 0xC0 gives (192 - 128) / 128 = 0.5 and 0 gives -1.
    // The explicit string lengths keep the zero byte, which would otherwise end the literal.
    const Case cases[] = {
        {1, 16, Samples16({0, 16384, -32768, 32767}), 4, {0.0f, 0.5f, -1.0f, 32767 / 32768.0f}},
        {2, 16, Samples16({-16384, 8192, 0, 0}), 2, {-0.5f, 0.25f, 0, 0}},
        {1, 8, std::string("\x80\xC0\x00", 3), 3, {0.0f, 0.5f, -1.0f}},
        {2, 8, std::string("\xFF\x40", 2), 1, {127 / 128.0f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits");
        auto clip = AudioClip::FromWav(Bytes(Wav(c.channels, 8000, c.bits, c.samples)), "beep");
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), 8000);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), c.frames / 8000.0f);
        EXPECT_EQ(clip->data(), c.expected);
        // Room for exactly one frame. The offset counts frames and not single samples, so the last
        // frame can be read and an offset equal to the frame count is refused.
        std::vector<float> tail(size_t(c.channels));
        EXPECT_TRUE(clip->GetData(tail, c.frames - 1));
        EXPECT_FALSE(clip->GetData(tail, c.frames));
    }
}

TEST_F(AudioTest, DamagedWavLogsAndGivesNoClip) {
    const std::string good = Wav(1, 8000, 16, Samples16({1, 2, 3, 4}));
    // Six bytes are two whole 24-bit samples, so the bit depth is the only thing wrong with this
    // file.
    std::string wrongBits = Wav(1, 8000, 24, std::string(6, '\0'));
    struct Case {
        std::string bytes, why;
    };
    // The first row loses 3 of its 8 sample bytes while the header still promises 8. The 12-byte
    // row ends right after "WAVE", before any chunk.
    const Case cases[] = {
        {good.substr(0, good.size() - 3), "the sample data is cut short"},
        {"RIFF", "no RIFF/WAVE header"},
        {good.substr(0, 12), "no format chunk"},
        {wrongBits, "24-bit samples are not supported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Cleared for each row, so a message from an earlier one can't satisfy the check.
        logs->Clear();
        EXPECT_FALSE(AudioClip::FromWav(Bytes(c.bytes), "Sounds/Broken"));
        EXPECT_TRUE(logs->Contains("AudioClip 'Sounds/Broken': damaged WAV file: " + c.why));
    }
}

TEST_F(AudioTest, ResourcesLoadWavClipsAndPrefabsNameThem) {
    // 200 bytes are 100 samples of 16 bits, one second at this rate.
    resources.Write("Sounds/Coin.wav", Wav(1, 100, 16, std::string(200, '\0')));
    resources.Write("Sounds/Bad.wav", "RIFF....WAVEjunk");
    auto clip = Resources::Load<AudioClip>("Sounds/Coin");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "Coin");
    EXPECT_FLOAT_EQ(clip->length(), 1.0f);
    EXPECT_FALSE(Resources::Load<AudioClip>("Sounds/Bad"));
    EXPECT_TRUE(logs->Contains("AudioClip 'Sounds/Bad': damaged WAV file"));

    resources.Write("Prefabs/Jingle.prefab", R"({"name": "Jingle", "components": [
        {"type": "AudioSource", "clip": "Sounds/Coin", "loop": true, "volume": 0.5, "pitch": 1.5,
         "playOnAwake": false, "mute": true, "spatialBlend": 1, "priority": 10}]})");
    auto* prefab = Resources::Load<GameObject>("Prefabs/Jingle");
    ASSERT_TRUE(prefab);
    auto* source = prefab->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    // Compares the clip objects themselves: the prefab shares the one that Load returned, not a
    // second copy.
    EXPECT_EQ(source->clip(), clip);
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 0.5f);
    EXPECT_FLOAT_EQ(source->pitch(), 1.5f);
    EXPECT_FALSE(source->playOnAwake());
    EXPECT_TRUE(source->mute());
    EXPECT_FLOAT_EQ(source->spatialBlend(), 1.0f);
    EXPECT_EQ(source->priority(), 10);
}

TEST_F(AudioTest, PlayRunsForTheClipLengthInUnscaledTime) {
    auto* s = Source();
    s->set_clip(Clip("Hit", 0.5f));
    s->set_priority(40);
    Time::set_timeScale(0);  // audio keeps real time
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    auto plays = out().EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "Hit");
    EXPECT_FALSE(plays[0].loop);
    EXPECT_EQ(plays[0].priority, 40);

    // Twenty frames reach 0.4 s; six more reach 0.52, past the clip's 0.5. The source then ends by
    // itself and still sends the backend a Stop for the same voice.
    RunFrames(20, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 1e-4);
    RunFrames(6, 0.02f);
    EXPECT_FALSE(s->isPlaying());
    auto stops = out().EventsOf(Kind::Stop);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].voice, plays[0].voice);

    // Looping wraps around instead, until stopped.
    s->set_loop(true);
    s->Play();
    // 0.8 s of play on a 0.5 s loop wraps to 0.3.
    RunFrames(40, 0.02f);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.3f, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(out().EventsOf(Kind::Stop).size(), 2u);
    EXPECT_TRUE(out().EventsOf(Kind::Play).back().loop);
}

TEST_F(AudioTest, OneShotsPlayOverTheClip) {
    auto* s = Source();
    s->set_clip(Clip("Music", 10));
    s->set_volume(0.8f);
    s->Play();
    s->PlayOneShot(Clip("Click", 0.1f), 0.5f);
    auto plays = out().EventsOf(Kind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "Click");
    // The one-shot's scale multiplies the source's volume: 0.8 × 0.5 = 0.4. It gets a voice of its
    // own, so it can end without stopping the music.
    EXPECT_FLOAT_EQ(plays[1].volume, 0.4f);
    EXPECT_NE(plays[0].voice, plays[1].voice);

    RunFrames(10, 0.02f);  // the one-shot ends, the clip goes on
    ASSERT_EQ(out().EventsOf(Kind::Stop).size(), 1u);
    EXPECT_EQ(out().EventsOf(Kind::Stop)[0].voice, plays[1].voice);
    EXPECT_TRUE(s->isPlaying());

    s->PlayOneShot(Clip("Click", 0.1f));
    // Pause reaches the clip and the running one-shot, hence two events. Stop later ends both as
    // well, which with the earlier one-shot makes three.
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(out().EventsOf(Kind::Pause).size(), 2u);
    RunFrames(30, 0.02f);  // paused voices hold their place
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);
    s->UnPause();
    EXPECT_TRUE(s->isPlaying());
    s->Stop();
    EXPECT_EQ(out().EventsOf(Kind::Stop).size(), 3u);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, VolumeMuteAndListenerReachTheBackend) {
    auto* s = Source();
    s->set_clip(Clip("Wind", 5));
    s->set_volume(0.6f);
    s->Play();
    s->set_mute(true);
    // While muted, a volume change sends nothing. The value is clamped to 1 and goes out on
    // unmuting, so the backend sees just 0 and then 1.
    s->set_volume(2.0f);
    s->set_mute(false);
    std::vector<float> volumes;
    for (auto& e : out().EventsOf(Kind::Volume)) volumes.push_back(e.volume);
    EXPECT_EQ(volumes, std::vector<float>({0.0f, 1.0f}));

    // The listener's volume and pause are sent as master settings and aren't multiplied into each
    // source's own volume. That is why the last check expects 0.1 even though the master is at
    // 0.25.
    AudioListener::set_volume(0.25f);
    AudioListener::set_pause(true);
    EXPECT_FLOAT_EQ(out().EventsOf(Kind::MasterVolume).back().volume, 0.25f);
    EXPECT_EQ(out().EventsOf(Kind::MasterPause).size(), 1u);
    RunFrames(10, 0.02f);
    EXPECT_FLOAT_EQ(s->time(), 0.0f);  // a paused listener holds every source
    AudioListener::set_pause(false);
    RunFrames(10, 0.02f);
    EXPECT_NEAR(s->time(), 0.2f, 1e-4);

    // Fully spatial: ten times the minimum distance away gives a tenth of the volume.
    auto* ear = GameObject::Create("ear")->AddComponent<AudioListener>();
    ear->transform()->set_position({10, 0, 0});
    s->set_spatialBlend(1);
    // The distance is applied during a frame, so one has to run before the volume is read.
    RunFrames(1);
    EXPECT_NEAR(out().EventsOf(Kind::Volume).back().volume, 0.1f, 1e-5);
}

TEST_F(AudioTest, PlayOnAwakeAndDisabling) {
    auto clip = Clip("Engine", 3);
    auto* go = GameObject::Create("car");
    // Deactivated before the source is added, so playOnAwake can't act until the clip is set. Play
    // on the inactive object is logged and sends nothing to the backend.
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->set_clip(clip);
    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(logs->Contains("disabled and cannot play"));
    EXPECT_TRUE(out().events().empty());

    go->SetActive(true);  // playOnAwake plays on enable
    EXPECT_TRUE(s->isPlaying());
    go->SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(out().EventsOf(Kind::Stop).size(), 1u);

    go->SetActive(true);
    Destroy(go);
    // Destroy takes effect as the frame runs, and the source that was playing then stops its
    // voice.
    RunFrames(1);
    EXPECT_EQ(out().EventsOf(Kind::Stop).size(), 2u);
}
