#pragma once
// Where sound goes. Audio sources keep the playback state and clocks; a backend only makes (or, for
// the null backend, records) the sound of each voice. Each player owns one backend, the null one
// unless the host sets another.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip;

using VoiceId = uint64_t;

struct VoiceParams {
    std::shared_ptr<const AudioClip> clip;
    double offset = 0;  ///< seconds into the clip
    float volume = 1;   ///< the voice's gain, before the master volume
    float pitch = 1;    ///< playback speed
    bool loop = false;
    int priority = 128;  ///< 0 most important, 256 least; a full mixer drops the least important
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(VoiceId voice, const VoiceParams& params) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    virtual void Seek(VoiceId voice, double seconds) = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetMasterPaused(bool paused) = 0;
};

/// Plays nothing and keeps a list of every call, for tests and machines without sound.
class NullAudioBackend : public AudioBackend {
public:
    struct Event {
        enum class Kind {
            Play,
            Stop,
            Pause,
            Resume,
            Volume,
            Pitch,
            Loop,
            Seek,
            MasterVolume,
            MasterPause,
            MasterResume
        };
        Kind kind = Kind::Play;
        VoiceId voice = 0;  ///< 0 for master events
        std::string clip;   ///< Play only
        double offset = 0;  ///< Play and Seek
        float volume = 0;   ///< Play, Volume and MasterVolume
        float pitch = 0;    ///< Play and Pitch
        bool loop = false;  ///< Play and Loop
        int priority = 0;   ///< Play only
    };

    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> EventsOf(Event::Kind kind) const;
    void Clear() { events_.clear(); }

    void Play(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Seek(VoiceId voice, double seconds) override;
    void SetMasterVolume(float volume) override;
    void SetMasterPaused(bool paused) override;

private:
    std::vector<Event> events_;
};

/// The current player's audio output.
class Audio {
public:
    static AudioBackend& backend();
    /// The recording backend when it is the one in use, else null.
    static NullAudioBackend* nullBackend();
    /// Moves every sounding voice to `backend` (null restores a fresh null backend).
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
};

}  // namespace eng
