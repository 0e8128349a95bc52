/*
 * Plays sounds through a set of voices, each driving one audio source. PickAgent chooses a voice,
 * Play gives it the clip and settings, and Bind, called after Play, places it; Tick then has to
 * run regularly to move the voice and advance its fade. Stop either silences the source and
 * unloads the asset at once or leaves that to Tick at the end of a fade. The engine may destroy
 * the object or source behind a voice, so the references are checked before use.
 */
#include "framework/SoundGroup.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/audio/AudioSource.h"
#include "framework/BaseComponent.h"

namespace gf {

// The switch has no default branch, so a value outside the enumerators reaches the last return and
// also gives "Unknown".
const char* PlaySoundErrorName(PlaySoundErrorCode code) {
    switch (code) {
        case PlaySoundErrorCode::Unknown: return "Unknown";
        case PlaySoundErrorCode::SoundGroupNotExist: return "SoundGroupNotExist";
        case PlaySoundErrorCode::SoundGroupHasNoAgent: return "SoundGroupHasNoAgent";
        case PlaySoundErrorCode::LoadAssetFailure: return "LoadAssetFailure";
        case PlaySoundErrorCode::IgnoredDueToLowPriority: return "IgnoredDueToLowPriority";
        case PlaySoundErrorCode::SetSoundAssetFailure: return "SetSoundAssetFailure";
    }
    return "Unknown";
}

// ---- SoundAgent ----

SoundAgent::SoundAgent(SoundGroup& group, eng::GameObject* object) : group_(group), object_(object) {
    auto* source = object->AddComponent<eng::AudioSource>();
    source->set_playOnAwake(false);
    source_ = source;
    RefreshMute();
    RefreshVolume();
}

SoundAgent::~SoundAgent() {
    if (eng::AudioSource* s = Source()) s->Stop();
    asset_.reset();
}

eng::AudioSource* SoundAgent::Source() const { return source_.get(); }

// A voice that is fading out counts as not playing although it is still heard, so PickAgent may
// reuse it before the fade ends.
bool SoundAgent::IsPlaying() const {
    const eng::AudioSource* s = Source();
    return s && !stopping_ && s->isPlaying();
}

void SoundAgent::SetMuteInSoundGroup(bool mute) {
    muteInGroup_ = mute;
    RefreshMute();
}

void SoundAgent::SetVolumeInSoundGroup(float volume) {
    volumeInGroup_ = std::clamp(volume, 0.0f, 1.0f);
    RefreshVolume();
}

bool SoundAgent::Loop() const { return Source() && Source()->loop(); }
void SoundAgent::SetLoop(bool loop) {
    if (auto* s = Source()) s->set_loop(loop);
}
float SoundAgent::Pitch() const { return Source() ? Source()->pitch() : 1.0f; }
void SoundAgent::SetPitch(float pitch) {
    if (auto* s = Source()) s->set_pitch(pitch);
}
float SoundAgent::SpatialBlend() const { return Source() ? Source()->spatialBlend() : 0.0f; }
void SoundAgent::SetSpatialBlend(float blend) {
    if (auto* s = Source()) s->set_spatialBlend(blend);
}
float SoundAgent::MaxDistance() const { return Source() ? Source()->maxDistance() : 0.0f; }
void SoundAgent::SetMaxDistance(float distance) {
    if (auto* s = Source()) s->set_maxDistance(distance);
}
float SoundAgent::DopplerLevel() const { return Source() ? Source()->dopplerLevel() : 0.0f; }
void SoundAgent::SetDopplerLevel(float level) {
    if (auto* s = Source()) s->set_dopplerLevel(level);
}
float SoundAgent::Time() const { return Source() ? Source()->time() : 0.0f; }
void SoundAgent::SetTime(float seconds) {
    if (auto* s = Source()) s->set_time(seconds);
}

float SoundAgent::Length() const {
    const eng::AudioSource* s = Source();
    return s && s->clip() ? s->clip()->length() : 0.0f;
}

void SoundAgent::RefreshMute() {
    if (auto* s = Source()) s->set_mute(group_.Mute() || muteInGroup_);
}

void SoundAgent::RefreshVolume() {
    if (auto* s = Source()) s->set_volume(group_.Volume() * volumeInGroup_ * fade_);
}

void SoundAgent::Play(int serialId, const std::string& assetName, AssetPtr asset, std::shared_ptr<eng::AudioClip> clip,
                      const PlaySoundParams& params, uint64_t order) {
    eng::AudioSource* s = Source();
    if (!s) return;
    s->Stop();
    // The old asset has to be unloaded before asset_ is overwritten, or its handle would be lost
    // without an unload.
    ReleaseAsset();
    serialId_ = serialId;
    assetName_ = assetName;
    asset_ = std::move(asset);
    order_ = order;
    priority_ = params.Priority;
    muteInGroup_ = params.MuteInSoundGroup;
    volumeInGroup_ = std::clamp(params.VolumeInSoundGroup, 0.0f, 1.0f);
    panStereo_ = params.PanStereo;
    stopping_ = false;
    // Drops the last sound's binding, or a reused voice would go on following the old object. This
    // is why Bind must come after Play.
    bound_ = false;
    binding_.reset();
    if (params.FadeInSeconds > 0) {
        // A fade-in of 2 seconds starts silent and then rises by 0.5 per second in Tick.
        fade_ = 0;
        fadeRate_ = 1.0f / params.FadeInSeconds;
    } else {
        fade_ = 1;
        fadeRate_ = 0;
    }

    s->set_clip(std::move(clip));
    s->set_loop(params.Loop);
    s->set_pitch(params.Pitch);
    s->set_spatialBlend(params.SpatialBlend);
    s->set_maxDistance(params.MaxDistance);
    s->set_dopplerLevel(params.DopplerLevel);
    // The source's scale runs the other way: 0 is the most important.
    s->set_priority(128 - params.Priority);
    s->set_time(params.Time);
    // These read the fields set above, and run before the source starts so that the sound does not
    // begin with the last one's mute or volume.
    RefreshMute();
    RefreshVolume();
    s->Play();
}

// A target wins over a point; with neither, the object stays where it is. The position is copied
// at once, so the voice does not wait at its old place for the next Tick.
void SoundAgent::Bind(eng::GameObject* target, const eng::Vector3* worldPosition) {
    eng::GameObject* self = Object();
    if (!self) return;
    if (target) {
        bound_ = true;
        binding_ = target;
        self->transform()->set_position(target->transform()->position());
    } else if (worldPosition) {
        self->transform()->set_position(*worldPosition);
    }
}

void SoundAgent::Stop(float fadeOutSeconds) {
    // Cleared first, so FindAgent no longer finds this sound even while it fades.
    serialId_ = 0;
    eng::AudioSource* s = Source();
    if (!s) return;
    // A fade needs fade_ above 0: from 0 the rate would be zero, Tick would return early and the
    // voice would never finish stopping. The rate starts from the current level, so a sound at 0.5
    // stopped over 2 seconds falls by 0.25 per second.
    if (fadeOutSeconds > 0 && s->isPlaying() && fade_ > 0) {
        stopping_ = true;
        fadeRate_ = -fade_ / fadeOutSeconds;
        return;
    }
    stopping_ = false;
    fadeRate_ = 0;
    s->Stop();
    ReleaseAsset();
}

void SoundAgent::Tick(float dt) {
    if (bound_) {
        eng::GameObject* target = binding_.get();
        eng::GameObject* self = Object();
        if (!target) {
            // The thing it followed is gone: so is the sound.
            bound_ = false;
            Stop(0);
        } else if (self) {
            self->transform()->set_position(target->transform()->position());
        }
    }
    if (fadeRate_ == 0) return;
    fade_ = std::clamp(fade_ + fadeRate_ * dt, 0.0f, 1.0f);
    // A finished fade-in clears its rate, so later ticks return before touching the volume.
    if (fadeRate_ > 0 && fade_ >= 1) fadeRate_ = 0;
    RefreshVolume();
    // Does what Stop put off when it started the fade: the source stops and the asset is unloaded.
    if (fadeRate_ < 0 && fade_ <= 0) {
        fadeRate_ = 0;
        stopping_ = false;
        if (auto* s = Source()) s->Stop();
        ReleaseAsset();
    }
}

void SoundAgent::ReleaseAsset() {
    if (!asset_) return;
    if (IResourceManager* m = ResourceManagerInUse("Sound component", false)) m->UnloadAsset(asset_);
    asset_.reset();
}

// ---- SoundGroup ----

SoundGroup::SoundGroup(std::string name, eng::GameObject* object) : name_(std::move(name)), object_(object) {}

SoundGroup::~SoundGroup() { agents_.clear(); }

void SoundGroup::SetMute(bool mute) {
    mute_ = mute;
    for (auto& a : agents_) a->RefreshMute();
}

void SoundGroup::SetVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    for (auto& a : agents_) a->RefreshVolume();
}

void SoundGroup::AddAgent() {
    eng::GameObject* parent = Object();
    if (!parent) return;
    auto* go =
        eng::GameObject::Create("Sound Agent - " + name_ + " - " + std::to_string(agents_.size()), parent->transform());
    // Held by pointer, so a SoundAgent obtained earlier stays at its address when the vector
    // grows.
    agents_.push_back(std::make_unique<SoundAgent>(*this, go));
}

void SoundGroup::SetAgentCount(int count) {
    count = std::max(0, count);
    while (AgentCount() < count) {
        const int before = AgentCount();
        AddAgent();
        if (AgentCount() == before) return;  // the group's object is gone
    }
    while (AgentCount() > count) {
        std::unique_ptr<SoundAgent> last = std::move(agents_.back());
        agents_.pop_back();
        // Fetched before the agent is destroyed, because the object is reached through it. Stop
        // runs first so that the asset is unloaded.
        eng::GameObject* go = last->Object();
        last->Stop(0);
        last.reset();
        if (go) eng::Destroy(go);
    }
}

SoundAgent* SoundGroup::Agent(int index) const {
    return index >= 0 && index < AgentCount() ? agents_[static_cast<size_t>(index)].get() : nullptr;
}

SoundAgent* SoundGroup::FindAgent(int serialId) const {
    // Stopped voices carry id 0, so without this check a search for 0 would return one of them.
    if (serialId == 0) return nullptr;
    for (auto& a : agents_)
        if (a->SerialId() == serialId) return a.get();
    return nullptr;
}

// A voice already fading out is passed over and keeps its own rate.
void SoundGroup::StopAllLoadedSounds(float fadeOutSeconds) {
    for (auto& a : agents_)
        if (a->IsPlaying()) a->Stop(fadeOutSeconds);
}

// With all voices busy at priorities 0, 0 and 2, a new sound of priority 1 takes the older of the
// two zeros. One of priority 0 finds nothing lower and takes the same voice, unless
// avoidSamePriority_ is set, and then the result is null. A group without agents also gives null.
SoundAgent* SoundGroup::PickAgent(int priority) const {
    for (auto& a : agents_)
        if (!a->IsPlaying()) return a.get();
    // All busy: the least important one below the new sound gives way, the oldest among equals.
    SoundAgent* pick = nullptr;
    for (auto& a : agents_) {
        if (a->Priority() >= priority) continue;
        if (!pick || a->Priority() < pick->Priority() ||
            (a->Priority() == pick->Priority() && a->order_ < pick->order_))
            pick = a.get();
    }
    if (pick || avoidSamePriority_) return pick;
    for (auto& a : agents_)
        if (a->Priority() == priority && (!pick || a->order_ < pick->order_)) pick = a.get();
    return pick;
}

}  // namespace gf
