#include "ui/WebImageManager.h"

#include <system_error>

#include "engine/Player.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {
int g_actionLimit = WebImageManager::DefaultActionLimit;
}

void WebImageManager::Init(int actionLimit) {
    g_actionLimit = actionLimit;
    std::error_code ec;
    const std::filesystem::path folder = CacheFolder();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    if (folder.empty() || ec)
        GameLog("WebImageManager")
            .Warning("cannot create the image cache folder {0}: {1}", folder.string(), ec.message());
}

void WebImageManager::LateUpdate() {
    // The queue is empty until a loader asks for an image.
}

void WebImageManager::SaveCachedImages() { GameLog().Info("SaveCachedImages"); }

int WebImageManager::ActionLimit() { return g_actionLimit; }

std::filesystem::path WebImageManager::CacheFolder() {
    if (!eng::Player::Current()) return {};
    return eng::Application::persistentDataPath() / "ImageCache";
}

}  // namespace RKGame
