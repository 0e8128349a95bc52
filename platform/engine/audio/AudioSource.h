#pragma once
// Components that play clips and hear them. Playback advances in real (unscaled) time at the start
// of every frame; a paused listener holds every source.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"

namespace eng {

class AudioSource : public Component {
    ENG_TYPE(AudioSource, Component)
public:
    static void Reflect(Reflector<AudioSource>& r);
    ~AudioSource() override;
    bool ReceivesUpdates() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    /// Starts the clip from the beginning (or from `time` when it was set while stopped).
    void Play();
    /// Plays `clip` once on its own voice, over whatever this source plays.
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1.0f);
    void Stop();  ///< the clip and every one-shot
    void Pause();
    void UnPause();
    /// The clip or a one-shot is sounding (not paused, not past the end of a non-looping clip).
    bool isPlaying() const;

    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    void set_clip(std::shared_ptr<AudioClip> clip);  ///< stops the clip playing before
    bool loop() const { return loop_; }
    void set_loop(bool loop);
    float volume() const { return volume_; }
    void set_volume(float v);  ///< 0..1
    float pitch() const { return pitch_; }
    void set_pitch(float p);  ///< -3..3; the clock runs at the pitch's magnitude
    float spatialBlend() const { return spatialBlend_; }
    void set_spatialBlend(float b);  ///< 0 flat, 1 fully attenuated by the distance to the listener
    int priority() const { return priority_; }
    void set_priority(int p);  ///< 0..256, 0 most important
    bool mute() const { return mute_; }
    void set_mute(bool m);
    bool playOnAwake() const { return playOnAwake_; }
    void set_playOnAwake(bool p) { playOnAwake_ = p; }
    float minDistance() const { return minDistance_; }
    void set_minDistance(float d);
    float maxDistance() const { return maxDistance_; }
    void set_maxDistance(float d);
    float dopplerLevel() const { return dopplerLevel_; }
    void set_dopplerLevel(float d);
    /// Seconds into the clip.
    float time() const;
    void set_time(float seconds);

private:
    friend struct AudioState;
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<AudioClip> clip;
        double position = 0;
        float scale = 1;
        bool oneShot = false;
        float sentVolume = -1;
    };
    bool CanPlay(const char* what) const;
    Voice Start(const std::shared_ptr<AudioClip>& clip, double offset, float scale, bool oneShot = false);
    VoiceParams ParamsOf(const Voice& v) const;
    void StopVoice(Voice& v);
    /// Moves the clocks on by `seconds`; false once nothing sounds any more.
    bool Advance(double seconds);
    float Gain(const Voice& v) const;
    void PushVolumes();
    template <class Fn>
    void ForEachVoice(Fn&& fn) {
        if (hasMain_) fn(main_);
        for (auto& v : oneShots_) fn(v);
    }

    std::shared_ptr<AudioClip> clip_;
    bool loop_ = false;
    float volume_ = 1;
    float pitch_ = 1;
    float spatialBlend_ = 0;
    int priority_ = 128;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float minDistance_ = 1;
    float maxDistance_ = 500;
    float dopplerLevel_ = 1;

    bool hasMain_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
    bool paused_ = false;
    double startTime_ = 0;  ///< where the next Play starts
    bool tracked_ = false;
};

/// Where sources are heard from; the volume and pause apply to the whole output.
class AudioListener : public Component {
    ENG_TYPE(AudioListener, Component)
public:
    ~AudioListener() override;
    bool ReceivesUpdates() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    static float volume();
    static void set_volume(float v);  ///< 0..1
    static bool pause();
    static void set_pause(bool paused);

private:
    bool registered_ = false;
};

}  // namespace eng
