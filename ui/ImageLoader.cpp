#include "ui/ImageLoader.h"

#include "engine/Log.h"

namespace RKGame {

void ImageLoader::Preload(const std::string& address) { eng::Debug::Log("ImageLoader: no media cache yet for " + address); }

bool ImageLoader::HasFileInRAM(const std::string&) const { return false; }

}  // namespace RKGame
