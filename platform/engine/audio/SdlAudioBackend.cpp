/*
 * Mixes voices into one stereo float stream inside SDL's audio callback. SDL runs Callback on its
 * own thread while holding the device lock, and the public methods change voices and master
 * settings under that same lock through Locked. Each voice keeps its position in frames of its own
 * clip, and Mix steps it by the ratio of clip rate to device rate. Voices that end or lose their
 * place are erased, so later calls naming them find nothing and do nothing.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/audio/AudioClip.h"

namespace eng {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::LogError(std::string("Audio: no sound output: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = b.get();
    // Only the rate may differ from the request; SDL converts the rest, so Mix can count on stereo
    // floats.
    b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (b->device_ == 0) {
        Debug::LogError(std::string("Audio: cannot open the sound device: ") + SDL_GetError());
        // The destructor skips its cleanup when the device is 0, so the subsystem is released
        // here.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens devices paused, so the rate is in place before the first callback divides by it.
    b->rate_ = have.freq;
    SDL_PauseAudioDevice(b->device_, 0);
    return b;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ == 0) return;
    // Closing first ends the callbacks before the voices are destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

template <class Fn>
void SdlAudioBackend::Locked(Fn&& fn) {
    // A return inside the function passed in leaves only that function, so the unlock still runs.
    // Keep the work short, because the callback waits on this lock.
    SDL_LockAudioDevice(device_);
    fn();
    SDL_UnlockAudioDevice(device_);
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
    // A frame is two floats, 8 bytes, so 8192 bytes are 1024 frames.
    static_cast<SdlAudioBackend*>(self)->Mix(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
}

void SdlAudioBackend::Mix(float* out, int frames) {
    // Voices are added on top of each other, so the buffer must start silent; this is also the
    // output while paused.
    std::fill(out, out + 2 * frames, 0.0f);
    if (masterPaused_) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const AudioClip& clip = *v.clip;
        const int total = clip.samples();
        const int ch = clip.channels();
        const float* data = clip.data().data();
        // A 44100 Hz clip at pitch 1 on a 48000 Hz device moves 0.91875 frames per output frame.
        const double step = double(clip.frequency()) / rate_ * std::fabs(v.pitch);
        const float gain = v.volume * master_;
        // An empty clip ends at once, which also keeps the wrap below from dividing by zero.
        bool ended = total == 0;
        for (int f = 0; f < frames && !v.paused && !ended; ++f) {
            if (v.frame >= total) {
                if (!v.loop) {
                    ended = true;
                    break;
                }
                v.frame = std::fmod(v.frame, double(total));
            }
            const int i = int(v.frame);
            const float t = float(v.frame - i);
            // The last frame blends into the first when looping, so the seam is smooth; otherwise
            // it blends with itself.
            const int j = i + 1 < total ? i + 1 : (v.loop ? 0 : i);
            const float* a = data + size_t(i) * ch;
            const float* b = data + size_t(j) * ch;
            // Linear blend: position 10.25 takes three quarters of frame 10 and one quarter of
            // frame 11.
            const float left = a[0] + (b[0] - a[0]) * t;
            const float right = ch > 1 ? a[1] + (b[1] - a[1]) * t : left;
            out[2 * f] += left * gain;
            out[2 * f + 1] += right * gain;
            v.frame += step;
        }
        it = ended ? voices_.erase(it) : std::next(it);
    }
    // Overlapping voices can exceed the range: 0.8 + 0.8 is cut to 1.
    for (int k = 0; k < 2 * frames; ++k) out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

void SdlAudioBackend::Play(VoiceId voice, const VoiceParams& p) {
    if (!p.clip) return;
    Voice v;
    v.clip = p.clip;
    v.frame = std::max(0.0, p.offset) * p.clip->frequency();
    v.volume = p.volume;
    v.pitch = p.pitch;
    v.loop = p.loop;
    v.priority = p.priority;
    Locked([&] {
        if (voices_.size() >= kMaxVoices) {
            // The least important voice makes room, unless the new one matters even less.
            auto worst = std::max_element(voices_.begin(), voices_.end(),
                                          [](auto& a, auto& b) { return a.second.priority < b.second.priority; });
            // Higher numbers matter less: with 128 as the worst, a new 200 is dropped, while a new
            // 128 takes the place.
            if (worst->second.priority < v.priority) return;
            voices_.erase(worst);
        }
        voices_[voice] = std::move(v);
    });
}

void SdlAudioBackend::Stop(VoiceId voice) {
    Locked([&] { voices_.erase(voice); });
}

void SdlAudioBackend::SetPaused(VoiceId voice, bool paused) {
    Locked([&] {
        // Looks the voice up instead of indexing, which would create an entry without a clip for
        // Mix to read.
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
    });
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    Locked([&] {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
    });
}

void SdlAudioBackend::SetPitch(VoiceId voice, float pitch) {
    Locked([&] {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.pitch = pitch;
    });
}

void SdlAudioBackend::SetLoop(VoiceId voice, bool loop) {
    Locked([&] {
        if (auto it = voices_.find(voice); it != voices_.end()) it->second.loop = loop;
    });
}

// 1.5 s at 44100 Hz is frame 66150. Seeking to the very end makes the next mix finish the voice,
// or wrap it when looping.
void SdlAudioBackend::Seek(VoiceId voice, double seconds) {
    Locked([&] {
        if (auto it = voices_.find(voice); it != voices_.end())
            it->second.frame =
                std::clamp(seconds * it->second.clip->frequency(), 0.0, double(it->second.clip->samples()));
    });
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    // Mix reads this once per voice and block, so a change is heard from the next block.
    Locked([&] { master_ = volume; });
}

void SdlAudioBackend::SetMasterPaused(bool paused) {
    Locked([&] { masterPaused_ = paused; });
}

}  // namespace eng
