#pragma once
// The ad media cache: pictures and videos by address, in memory and on disk. Only what the ad
// record calls exists so far.
#include <string>

#include "engine/Component.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class ImageLoader : public MonoSingleton<ImageLoader> {
    ENG_TYPE(ImageLoader, MonoSingleton<ImageLoader>)

public:
    /// Starts loading the address into the cache and returns at once.
    void Preload(const std::string& address);
    /// Whether the cache's disk file for the address exists.
    bool HasFileInRAM(const std::string& address) const;
};

}  // namespace RKGame
