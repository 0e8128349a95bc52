/*
 * Keeps no images: a preload only logs its address, and the RAM check answers false.
 */
#include "ui/ImageLoader.h"
#include "shell/GameLog.h"


namespace RKGame {

void ImageLoader::Preload(const std::string& address) { GameLog().Info("ImageLoader: no media cache yet for " + address); }

bool ImageLoader::HasFileInRAM(const std::string&) const { return false; }

}  // namespace RKGame
