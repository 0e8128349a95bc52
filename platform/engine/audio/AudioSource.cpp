/*
 * Keeps the playback clocks of sources and tells the player's backend what to sound. Starting a
 * voice puts its source in the list of the shared AudioState, whose frame step moves the clocks,
 * drops sources with nothing left to play and then sends changed volumes. The clocks run apart
 * from the backend, so position and end of a clip are known even when the backend makes no sound,
 * and voices can be replayed on a new backend. Normal calls reach the state through State(), while
 * teardown and some updates use Existing(), which does not create it.
 */
#include "engine/EngineTypes.h"
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Transform.h"

namespace eng {

// Registered up front so scene and prefab files can name them.
void RegisterAudioTypes() {
    RegisterType<AudioSource>();
    RegisterType<AudioListener>();
    RegisterAudioClipLoader();
}

struct AudioState : PlayerService {
    AudioState() {
        // Creating the state is what hooks audio into the frame loop.
        Player::Get().AddSystem(FramePhase::Input, [this] { Advance(); });
    }

    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    // Ids only count up, so a call for an ended voice cannot hit a newer one. 0 stays free for "no
    // voice".
    VoiceId nextVoice = 1;
    // Raw pointers: a tracked source must take itself out before it is destroyed.
    std::vector<AudioSource*> sources;  ///< those with a voice
    std::vector<AudioListener*> listeners;
    float masterVolume = 1;
    bool masterPaused = false;

    void Advance() {
        // The backend is held as well, so the clocks and the sound stop together.
        if (masterPaused) return;
        const double dt = Player::Get().time().unscaledDeltaTime;
        // Finished sources are only marked here and erased afterwards, so the list does not change
        // while it is walked. This also clears out sources that were stopped since the last frame.
        for (AudioSource* s : sources)
            if (!s->Advance(dt)) s->tracked_ = false;
        std::erase_if(sources, [](AudioSource* s) { return !s->tracked_; });
        // Runs each frame because distance gain changes as sources and the listener move, without
        // any setter being called.
        for (AudioSource* s : sources) s->PushVolumes();
    }

    // With several listeners, the one enabled earliest among those active is heard.
    const AudioListener* listener() const {
        for (auto* l : listeners)
            if (l->isActiveAndEnabled()) return l;
        return nullptr;
    }

    void SetBackend(std::unique_ptr<AudioBackend> next) {
        // The old backend must be told to stop before it is replaced. The voices keep their ids
        // and clocks, so the new one picks each up at its current position.
        for (AudioSource* s : sources) s->ForEachVoice([&](AudioSource::Voice& v) { backend->Stop(v.id); });
        backend = next ? std::move(next) : std::make_unique<NullAudioBackend>();
        // Master settings go first, so that no voice starts on the new backend at the wrong level.
        backend->SetMasterVolume(masterVolume);
        if (masterPaused) backend->SetMasterPaused(true);
        for (AudioSource* s : sources)
            s->ForEachVoice([&](AudioSource::Voice& v) {
                backend->Play(v.id, s->ParamsOf(v));
                if (s->paused_) backend->SetPaused(v.id, true);
            });
    }
};

namespace {
AudioState& State() { return Player::Get().Service<AudioState>(); }
/// The state when a player exists and has made one; for teardown paths that must not create it.
AudioState* Existing() {
    Player* p = Player::Current();
    return p ? p->FindService<AudioState>() : nullptr;
}
}  // namespace

AudioBackend& Audio::backend() { return *State().backend; }
NullAudioBackend* Audio::nullBackend() { return dynamic_cast<NullAudioBackend*>(State().backend.get()); }
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) { State().SetBackend(std::move(backend)); }

// ---- AudioSource ----

void AudioSource::Reflect(Reflector<AudioSource>& r) {
    // Ranged values are given as getter and setter pairs, whose setters clamp; the others are
    // given as bare members.
    r.Field("clip", &AudioSource::clip_)
        .Field("loop", &AudioSource::loop_)
        .Property<float>("volume", &AudioSource::volume, &AudioSource::set_volume)
        .Property<float>("pitch", &AudioSource::pitch, &AudioSource::set_pitch)
        .Field("playOnAwake", &AudioSource::playOnAwake_)
        .Field("mute", &AudioSource::mute_)
        .Property<float>("spatialBlend", &AudioSource::spatialBlend, &AudioSource::set_spatialBlend)
        .Property<int>("priority", &AudioSource::priority, &AudioSource::set_priority)
        .Property<float>("minDistance", &AudioSource::minDistance, &AudioSource::set_minDistance)
        .Property<float>("maxDistance", &AudioSource::maxDistance, &AudioSource::set_maxDistance)
        .Property<float>("dopplerLevel", &AudioSource::dopplerLevel, &AudioSource::set_dopplerLevel);
}

AudioSource::~AudioSource() {
    if (!tracked_) return;
    // The player may already be gone during teardown, and its backend with it.
    if (AudioState* s = Existing()) {
        ForEachVoice([&](Voice& v) { s->backend->Stop(v.id); });
        std::erase(s->sources, this);
    }
}

void AudioSource::OnEnable() {
    // Applies each time the source is enabled, not just the first. The clip check avoids the
    // warning Play gives without one.
    if (playOnAwake_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Debug::LogWarning(std::string("AudioSource.") + what + ": the source on '" +
                      (gameObject() ? gameObject()->name() : "") + "' is disabled and cannot play");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play")) return;
    if (!clip_) {
        Debug::LogWarning("AudioSource.Play: the source on '" + gameObject()->name() + "' has no clip");
        return;
    }
    // A set start time counts only when the clip is not already playing; calling Play again
    // restarts at 0.
    const double offset = hasMain_ ? 0.0 : startTime_;
    if (hasMain_) StopVoice(main_);
    // One flag holds the whole source, so starting the clip must also release one-shots held by an
    // earlier Pause.
    if (paused_) {
        paused_ = false;
        for (auto& v : oneShots_) State().backend->SetPaused(v.id, false);
    }
    main_ = Start(clip_, offset, 1);
    hasMain_ = true;
    startTime_ = 0;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!CanPlay("PlayOneShot")) return;
    if (!clip) {
        Debug::LogWarning("AudioSource.PlayOneShot: no clip given on '" + gameObject()->name() + "'");
        return;
    }
    // The scale has no upper limit: volume 0.5 with scale 2 gives a gain of 1.
    oneShots_.push_back(Start(clip, 0, std::max(0.0f, volumeScale), true));
    // A one-shot added to a paused source waits with the others until UnPause or Play.
    if (paused_) State().backend->SetPaused(oneShots_.back().id, true);
}

AudioSource::Voice AudioSource::Start(const std::shared_ptr<AudioClip>& clip, double offset, float scale,
                                      bool oneShot) {
    AudioState& s = State();
    Voice v;
    v.id = s.nextVoice++;
    v.clip = clip;
    v.position = offset;
    v.scale = scale;
    v.oneShot = oneShot;
    const VoiceParams p = ParamsOf(v);
    // Remembered so PushVolumes does not resend the volume that Play already carries.
    v.sentVolume = p.volume;
    s.backend->Play(v.id, p);
    // A source is listed once, however many voices it has.
    if (!tracked_) {
        tracked_ = true;
        s.sources.push_back(this);
    }
    return v;
}

VoiceParams AudioSource::ParamsOf(const Voice& v) const {
    VoiceParams p;
    p.clip = v.clip;
    p.offset = v.position;
    p.volume = Gain(v);
    p.pitch = pitch_;
    // One-shots ignore the source's loop setting, here and in Advance.
    p.loop = !v.oneShot && loop_;
    p.priority = priority_;
    return p;
}

void AudioSource::StopVoice(Voice& v) {
    if (AudioState* s = Existing()) s->backend->Stop(v.id);
    // Resetting releases the clip. The caller must then clear hasMain_ or remove the one-shot, or
    // the empty voice would be advanced without a clip.
    v = Voice{};
}

void AudioSource::Stop() {
    if (hasMain_) StopVoice(main_);
    hasMain_ = false;
    for (auto& v : oneShots_) StopVoice(v);
    oneShots_.clear();
    paused_ = false;
    startTime_ = 0;
}

void AudioSource::Pause() {
    // An idle source cannot be paused, so the flag does not linger and hold a later one-shot.
    if (paused_ || (!hasMain_ && oneShots_.empty())) return;
    paused_ = true;
    ForEachVoice([](Voice& v) { State().backend->SetPaused(v.id, true); });
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    ForEachVoice([](Voice& v) { State().backend->SetPaused(v.id, false); });
}

bool AudioSource::isPlaying() const { return (hasMain_ || !oneShots_.empty()) && !paused_; }

bool AudioSource::Advance(double seconds) {
    // Reporting true keeps a paused source listed, so its clock goes on after UnPause.
    if (paused_) return true;
    // A negative pitch still runs forward: 0.016 s at pitch -2 moves the clock by 0.032.
    const double step = seconds * std::fabs(pitch_);
    auto ended = [&](Voice& v, bool loop) {
        const double length = v.clip->length();
        v.position += step;
        if (v.position < length) return false;
        // A looping 2 s clip that reaches 2.04 wraps to 0.04. An empty clip ends even when
        // looping, since fmod by zero gives no number.
        if (loop && length > 0) {
            v.position = std::fmod(v.position, length);
            return false;
        }
        return true;
    };
    if (hasMain_ && ended(main_, loop_)) {
        StopVoice(main_);
        hasMain_ = false;
    }
    std::erase_if(oneShots_, [&](Voice& v) {
        if (!ended(v, false)) return false;
        StopVoice(v);
        return true;
    });
    return hasMain_ || !oneShots_.empty();
}

float AudioSource::Gain(const Voice& v) const {
    // Muted voices keep their clocks, so unmuting joins the clip where it would have been.
    if (mute_) return 0;
    float gain = volume_ * v.scale;
    if (spatialBlend_ > 0) {
        const AudioState* s = Existing();
        const AudioListener* l = s ? s->listener() : nullptr;
        if (l) {
            const float d = Vector3::Distance(transform()->position(), l->transform()->position());
            // The inner max keeps the clamp's bounds in order when the minimum was raised above
            // the maximum. With minimum 1, distance 4 gives 1/4, and a blend of 0.5 then gives 0.5
            // + 0.5 * 0.25 = 0.625. Past the maximum the level stays constant instead of falling
            // to 0.
            const float atten = minDistance_ / std::clamp(d, minDistance_, std::max(minDistance_, maxDistance_));
            gain *= 1 - spatialBlend_ + spatialBlend_ * atten;
        }
    }
    return gain;
}

void AudioSource::PushVolumes() {
    AudioState* s = Existing();
    if (!s) return;
    ForEachVoice([&](Voice& v) {
        const float g = Gain(v);
        // Compares with the last value sent, not the last computed, so slow drift adds up until it
        // is sent.
        if (std::fabs(g - v.sentVolume) < 1e-5f) return;
        v.sentVolume = g;
        s->backend->SetVolume(v.id, g);
    });
}

void AudioSource::set_clip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // One-shots go on, as each voice holds its own clip.
    if (hasMain_) {
        StopVoice(main_);
        hasMain_ = false;
    }
    startTime_ = 0;
    clip_ = std::move(clip);
}

void AudioSource::set_loop(bool loop) {
    if (loop == loop_) return;
    loop_ = loop;
    if (hasMain_) State().backend->SetLoop(main_.id, loop);
}

void AudioSource::set_volume(float v) {
    volume_ = Mathf::Clamp01(v);
    PushVolumes();
}

void AudioSource::set_pitch(float p) {
    p = Mathf::Clamp(p, -3.0f, 3.0f);
    if (p == pitch_) return;
    pitch_ = p;
    if (AudioState* s = Existing()) ForEachVoice([&](Voice& v) { s->backend->SetPitch(v.id, p); });
}

void AudioSource::set_spatialBlend(float b) {
    spatialBlend_ = Mathf::Clamp01(b);
    PushVolumes();
}

// The backend has no call to change priority, so a new value goes out with the next Play.
void AudioSource::set_priority(int p) { priority_ = std::clamp(p, 0, 256); }

void AudioSource::set_mute(bool m) {
    mute_ = m;
    PushVolumes();
}

// The lower limit keeps the attenuation in Gain from dividing zero by zero.
void AudioSource::set_minDistance(float d) { minDistance_ = std::max(0.0001f, d); }
void AudioSource::set_maxDistance(float d) { maxDistance_ = std::max(minDistance_, d); }
void AudioSource::set_dopplerLevel(float d) { dopplerLevel_ = Mathf::Clamp(d, 0.0f, 5.0f); }

float AudioSource::time() const { return float(hasMain_ ? main_.position : startTime_); }

void AudioSource::set_time(float seconds) {
    // Without a clip the length is 0, so the time becomes 0 as well.
    const double length = clip_ ? clip_->length() : 0.0;
    const double t = std::clamp(double(seconds), 0.0, length);
    if (hasMain_) {
        main_.position = t;
        State().backend->Seek(main_.id, t);
    } else {
        startTime_ = t;
    }
}

// ---- AudioListener ----

AudioListener::~AudioListener() { OnDisable(); }

void AudioListener::OnEnable() {
    // Guards against a second entry in the list.
    if (registered_) return;
    State().listeners.push_back(this);
    registered_ = true;
}

void AudioListener::OnDisable() {
    // Lets the destructor call this again after a normal disable.
    if (!registered_) return;
    registered_ = false;
    if (AudioState* s = Existing()) std::erase(s->listeners, this);
}

float AudioListener::volume() { return State().masterVolume; }

void AudioListener::set_volume(float v) {
    AudioState& s = State();
    s.masterVolume = Mathf::Clamp01(v);
    s.backend->SetMasterVolume(s.masterVolume);
}

bool AudioListener::pause() { return State().masterPaused; }

void AudioListener::set_pause(bool paused) {
    AudioState& s = State();
    if (s.masterPaused == paused) return;
    s.masterPaused = paused;
    s.backend->SetMasterPaused(paused);
}

}  // namespace eng
