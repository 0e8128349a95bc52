#pragma once
// URL-keyed image cache for UI widgets, with its files in "<user data>/ImageCache". No screen asks
// for a web image yet, so the download queue stays empty; the lifecycle hub drives it.
#include <filesystem>

namespace RKGame {

class WebImageManager {
public:
    static constexpr const char* UrlsPref = "WebImageManagerUrls";
    static constexpr int DefaultActionLimit = 3;

    /// Sets how many queued images one end-of-frame pass may handle and makes the cache folder (a
    /// failure is a warning; start-up goes on).
    static void Init(int actionLimit);
    /// The end-of-frame pass over the download queue.
    static void LateUpdate();
    /// On pause: writes downloaded images not yet on disk and stores their index.
    static void SaveCachedImages();

    static int ActionLimit();
    static std::filesystem::path CacheFolder();
};

}  // namespace RKGame
