#pragma once
// Sound groups and their agents. An agent is one voice: an audio source on its own child object of
// the group's object. A group's mute and volume reach its agents' sources at once.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "framework/ResourceManager.h"

namespace eng {
class AudioClip;
class AudioSource;
class GameObject;
class Transform;
}  // namespace eng

namespace gf {

/// How one sound plays. Priority: higher numbers are more important and win a full group.
struct PlaySoundParams {
    float Time = 0;  ///< seconds into the clip to start from
    bool MuteInSoundGroup = false;
    bool Loop = false;
    int Priority = 0;
    float VolumeInSoundGroup = 1;
    float FadeInSeconds = 0;
    float Pitch = 1;
    float PanStereo = 0;
    float SpatialBlend = 0;
    float MaxDistance = 100;
    float DopplerLevel = 1;
};

enum class PlaySoundErrorCode {
    Unknown = 0,
    SoundGroupNotExist,
    SoundGroupHasNoAgent,
    LoadAssetFailure,
    IgnoredDueToLowPriority,
    SetSoundAssetFailure,
};

const char* PlaySoundErrorName(PlaySoundErrorCode code);

class SoundGroup;

class SoundAgent {
public:
    SoundAgent(SoundGroup& group, eng::GameObject* object);
    SoundAgent(const SoundAgent&) = delete;
    SoundAgent& operator=(const SoundAgent&) = delete;
    ~SoundAgent();

    SoundGroup& Group() const { return group_; }
    /// The sound it plays; 0 once that sound was stopped (or before the first).
    int SerialId() const { return serialId_; }
    const std::string& SoundAssetName() const { return assetName_; }
    /// Sounding and not on its way out.
    bool IsPlaying() const;
    eng::AudioSource* Source() const;
    eng::GameObject* Object() const { return object_.get(); }

    int Priority() const { return priority_; }
    bool MuteInSoundGroup() const { return muteInGroup_; }
    void SetMuteInSoundGroup(bool mute);
    float VolumeInSoundGroup() const { return volumeInGroup_; }
    void SetVolumeInSoundGroup(float volume);
    bool Loop() const;
    void SetLoop(bool loop);
    float Pitch() const;
    void SetPitch(float pitch);
    float PanStereo() const { return panStereo_; }  ///< kept for the game; the mixer plays it centred
    void SetPanStereo(float pan) { panStereo_ = pan; }
    float SpatialBlend() const;
    void SetSpatialBlend(float blend);
    float MaxDistance() const;
    void SetMaxDistance(float distance);
    float DopplerLevel() const;
    void SetDopplerLevel(float level);
    float Time() const;
    void SetTime(float seconds);
    float Length() const;

    /// Ends the sound, fading it out over `fadeOutSeconds` first; the serial id is free at once.
    void Stop(float fadeOutSeconds = 0);

    // The group's settings or the agent's own changed: recompute the source's mute and volume.
    void RefreshMute();
    void RefreshVolume();

private:
    friend class SoundGroup;
    friend class SoundComponent;
    void Play(int serialId, const std::string& assetName, AssetPtr asset, std::shared_ptr<eng::AudioClip> clip,
              const PlaySoundParams& params, uint64_t order);
    void Bind(eng::GameObject* target, const eng::Vector3* worldPosition);
    /// Fades and follows its binding; `dt` in real seconds.
    void Tick(float dt);
    void ReleaseAsset();

    SoundGroup& group_;
    eng::Ref<eng::GameObject> object_;
    eng::Ref<eng::AudioSource> source_;
    int serialId_ = 0;
    std::string assetName_;
    AssetPtr asset_;
    int priority_ = 0;
    bool muteInGroup_ = false;
    float volumeInGroup_ = 1;
    float panStereo_ = 0;
    uint64_t order_ = 0;  ///< when it started, for replacing the oldest of equals

    float fade_ = 1;      ///< the fade's share of the volume
    float fadeRate_ = 0;  ///< per second; negative fades out
    bool stopping_ = false;

    bool bound_ = false;
    eng::Ref<eng::GameObject> binding_;
};

class SoundGroup {
public:
    SoundGroup(std::string name, eng::GameObject* object);
    SoundGroup(const SoundGroup&) = delete;
    SoundGroup& operator=(const SoundGroup&) = delete;
    ~SoundGroup();

    const std::string& Name() const { return name_; }
    eng::GameObject* Object() const { return object_.get(); }

    /// With it set, a new sound of the same priority as the least important playing one is refused
    /// instead of replacing it.
    bool AvoidBeingReplacedBySamePriority() const { return avoidSamePriority_; }
    void SetAvoidBeingReplacedBySamePriority(bool avoid) { avoidSamePriority_ = avoid; }
    bool Mute() const { return mute_; }
    void SetMute(bool mute);
    float Volume() const { return volume_; }
    void SetVolume(float volume);  ///< 0..1

    int AgentCount() const { return static_cast<int>(agents_.size()); }
    /// More agents are made at once; fewer stops and removes the last ones.
    void SetAgentCount(int count);
    SoundAgent* Agent(int index) const;
    const std::vector<std::unique_ptr<SoundAgent>>& Agents() const { return agents_; }

    SoundAgent* FindAgent(int serialId) const;
    void StopAllLoadedSounds(float fadeOutSeconds = 0);

private:
    friend class SoundComponent;
    /// A free agent, else the one the new sound may replace; null when the sound must give way.
    SoundAgent* PickAgent(int priority) const;
    void AddAgent();

    std::string name_;
    eng::Ref<eng::GameObject> object_;
    bool avoidSamePriority_ = false;
    bool mute_ = false;
    float volume_ = 1;
    std::vector<std::unique_ptr<SoundAgent>> agents_;
};

}  // namespace gf
