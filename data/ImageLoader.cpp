#include "data/ImageLoader.h"
#include "shell/GameLog.h"

namespace RKGame {

void ImageLoader::Preload(const std::string& address) {
    GameLog("ImageLoader").Info("no media cache yet for {0}", address);
}

bool ImageLoader::HasFileInRAM(const std::string&) const { return false; }

}  // namespace RKGame
