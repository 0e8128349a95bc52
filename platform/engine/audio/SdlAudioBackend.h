#pragma once
// The desktop's real sound output: a software mixer feeding the default SDL audio device.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/audio/AudioBackend.h"

namespace eng {

class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the default output device; null (with an error) when there is none.
    static std::unique_ptr<SdlAudioBackend> Open();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Play(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void Seek(VoiceId voice, double seconds) override;
    void SetMasterVolume(float volume) override;
    void SetMasterPaused(bool paused) override;

    static constexpr size_t kMaxVoices = 32;

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        double frame = 0;  ///< read position in the clip's sample frames
        float volume = 1, pitch = 1;
        bool loop = false, paused = false;
        int priority = 128;
    };
    SdlAudioBackend() = default;
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Mix(float* out, int frames);
    template <class Fn>
    void Locked(Fn&& fn);

    uint32_t device_ = 0;
    int rate_ = 48000;
    std::unordered_map<VoiceId, Voice> voices_;
    float master_ = 1;
    bool masterPaused_ = false;
};

}  // namespace eng
