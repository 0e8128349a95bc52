// Pictures and sounds as their loaders get them from a packaged file or a download:
// "picture\n<PNG or JPEG bytes>" or "sound\n<WAV bytes>".
#include <span>

#include "FuzzWorld.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::World::Get();
    auto [kind, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    if (kind == "picture") {
        eng::Texture2D texture;
        (void)texture.LoadImage(bytes);
        return 0;
    }
    if (kind != "sound") return -1;
    (void)eng::AudioClip::FromWav(bytes, "Fuzz.wav");
    return 0;
}
