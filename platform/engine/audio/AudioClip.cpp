/*
 * Turns WAV bytes into clips of interleaved float samples and copies ranges of them back out. The
 * loader registered for ".wav" reads a file and passes its bytes to FromWav, which walks the
 * chunks, checks the format, converts the samples and ends in Create, where the clip object is
 * built. Create keeps the data a whole number of frames, and samples() and GetData rely on that.
 * Loading failures log an error and return null.
 */
#include "engine/EngineTypes.h"
#include "engine/audio/AudioClip.h"

#include <cstring>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace eng {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxFrequency = 384000;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    // WAV numbers are little-endian. Each byte is widened to unsigned first, so shifting the top
    // one by 24 cannot run into a sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
bool Tag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

std::shared_ptr<Asset> LoadWavFile(const std::filesystem::path& path, const std::string& name) {
    auto bytes = AtomicFile::Read(path);
    if (!bytes) {
        Debug::LogError("AudioClip '" + name + "': cannot read " + path.string());
        return nullptr;
    }
    auto clip = AudioClip::FromWav({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()}, name);
    // Errors use the full resource name, but the finished clip keeps only the last part:
    // "sfx/hit.wav" becomes "hit.wav".
    if (clip) clip->set_name(std::filesystem::path(name).filename().string());
    return clip;
}

}  // namespace

void RegisterAudioClipLoader() { Resources::RegisterLoader(typeid(AudioClip), {".wav"}, LoadWavFile); }

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> interleaved, int channels,
                                             int frequency) {
    if (channels < 1 || channels > 8 || frequency < 1 || frequency > kMaxFrequency) {
        Debug::LogError("AudioClip '" + name + "': " + std::to_string(channels) + " channels at " +
                        std::to_string(frequency) + " Hz is not playable");
        return nullptr;
    }
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->set_name(std::move(name));
    // Drops a trailing partial frame: 7 floats in stereo become 6. The channel check above must
    // come first, as this divides by the count.
    interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
    clip->data_ = std::move(interleaved);
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name) {
    // Holds the name by reference, so the name may be moved away only after the last check that
    // can fail.
    auto fail = [&](const std::string& why) {
        Debug::LogError("AudioClip '" + name + "': damaged WAV file: " + why);
        return nullptr;
    };
    if (bytes.size() < 12 || !Tag(bytes.data(), "RIFF") || !Tag(bytes.data() + 8, "WAVE"))
        return fail("no RIFF/WAVE header");

    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    bool haveFormat = false;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        const size_t size = U32(chunk + 4);
        const uint8_t* body = chunk + 8;
        const size_t available = bytes.size() - pos - 8;
        if (Tag(chunk, "fmt ")) {
            // 16 bytes reach just past the bits field at offset 14, so the reads below stay inside
            // the chunk.
            if (size < 16 || size > available) return fail("the format chunk is cut short");
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            blockAlign = U16(body + 12);
            bits = U16(body + 14);
            // The tag takes bytes 24 and 25 of the body, hence at least 26.
            if (format == kFormatExtensible && size >= 26) format = U16(body + 24);  // the sub-format's tag
            haveFormat = true;
        } else if (Tag(chunk, "data")) {
            if (size > available)
                return fail("the sample data is cut short (" + std::to_string(available) + " of " +
                            std::to_string(size) + " bytes)");
            data = body;
            dataSize = size;
            break;
        }
        // An unneeded chunk that runs past the end stops the walk; the checks below then report
        // what was not found.
        if (size > available) break;
        // A 5-byte chunk moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);  // chunks are padded to an even size
    }
    if (!haveFormat) return fail("no format chunk before the samples");
    if (format != kFormatPcm) return fail("format " + std::to_string(format) + " is not PCM");
    if (bits != 8 && bits != 16) return fail(std::to_string(bits) + "-bit samples are not supported");
    if (channels != 1 && channels != 2) return fail(std::to_string(channels) + " channels are not supported");
    if (rate == 0 || rate > uint32_t(kMaxFrequency)) return fail("sample rate " + std::to_string(rate) + " Hz");
    // With bits and channels already limited, a match also proves the block size is at least 1, so
    // the divisions below are defined.
    if (blockAlign != channels * bits / 8) return fail("block size " + std::to_string(blockAlign) + " does not match");
    if (!data) return fail("no sample data");
    if (dataSize % blockAlign != 0)
        Debug::LogWarning("AudioClip '" + name + "': the last sample frame is incomplete and is left out");

    // Whole frames only: 10 bytes of 16-bit stereo give 10 / 4 = 2 frames, so 4 samples.
    const size_t count = dataSize / blockAlign * channels;
    std::vector<float> samples(count);
    // 8-bit samples are unsigned around 128, so 0 gives -1 and 128 gives 0. 16-bit ones are
    // signed, so -32768 gives -1.
    for (size_t i = 0; i < count; ++i)
        samples[i] = bits == 8 ? (float(data[i]) - 128.0f) / 128.0f : float(int16_t(U16(data + 2 * i))) / 32768.0f;
    return Create(std::move(name), std::move(samples), channels, int(rate));
}

bool AudioClip::GetData(std::span<float> out, int offsetSamples) const {
    if (offsetSamples < 0 || offsetSamples > samples()) return false;
    const size_t start = size_t(offsetSamples) * size_t(channels_);
    // The destination size counts floats, not frames. The start cannot exceed the data size, so
    // the subtraction does not wrap: in a 100-frame stereo clip, offset 90 leaves room for 20
    // floats.
    if (out.size() > data_.size() - start) return false;
    std::memcpy(out.data(), data_.data() + start, out.size() * sizeof(float));
    return true;
}

}  // namespace eng
