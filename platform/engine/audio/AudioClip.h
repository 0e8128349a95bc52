#pragma once
// A sound held in memory as interleaved float samples in -1..1. The resources folder loads ".wav"
// files (PCM, 8 or 16 bits, mono or stereo) as clips.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Asset.h"

namespace eng {

class AudioClip : public Asset {
public:
    ~AudioClip() override;

    /// A clip from interleaved samples; null (with an error) for a bad channel count or frequency.
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency);
    /// Parses a WAV file's bytes; null (with an error naming the clip and the fault) when damaged.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name);

    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Sample frames: samples per channel.
    int samples() const { return int(data_.size() / size_t(channels_)); }
    float length() const { return float(samples()) / float(frequency_); }
    const std::vector<float>& data() const { return data_; }
    /// Copies interleaved samples starting at frame `offsetSamples`; false when out of range.
    bool GetData(std::span<float> out, int offsetSamples) const;

private:
    AudioClip() = default;
    std::vector<float> data_;
    int channels_ = 1;
    int frequency_ = 44100;
};

}  // namespace eng
