#pragma once
// URL-keyed image cache for UI widgets, with its files in "<user data>/ImageCache" and their index
// in the preference collection "WebImageManagerUrls" (7 days). Loaders ask for a URL; a few queued
// downloads advance each frame and a finished picture goes to every loader that waits for it.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Reflection.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Image.h"

namespace RKGame {

class WebImageLoader;

enum class DownloadStatus { Done = 0, NotDone = 1, Error = 2, FormatNotSupported = 3 };

struct CachedImage {
    static constexpr float FailErrorTime = 0.5f;
    static constexpr int64_t CacheExpiryMillis = int64_t(7) * 24 * 3600 * 1000;

    explicit CachedImage(std::string url);

    int64_t CacheExpiry = CacheExpiryMillis;  ///< 0 turns expiry off
    std::string CacheFilePath;
    std::string Url;
    std::string EncryptedUrl;
    std::shared_ptr<eng::Texture2D> Texture;
    std::vector<uint8_t> Bytes;
    std::shared_ptr<eng::WebRequest> Www;
    std::vector<WebImageLoader*> WebImageLoaders;
    eng::ThreadPriority ThreadPriority = eng::ThreadPriority::Low;
    float ErrorTimer = 0;

    std::function<void(CachedImage&)> OnTextureDownloaded;
    std::function<void(CachedImage&, DownloadStatus)> OnTextureErrorLoading;

    void AddLoader(WebImageLoader* loader);
    bool HasLoader(const WebImageLoader* loader) const;
    /// Starts the download when none runs.
    void StartDownload();
    DownloadStatus Poll();
    bool HasExpired() const;
    void DeleteImage() const;
    /// A fresh texture decoded from `Bytes`, when no download runs.
    bool RebuildTexture();
};

using TextureCallback = std::function<void(CachedImage&)>;
using ErrorCallback = std::function<void(CachedImage&, DownloadStatus)>;

class WebImageManager {
public:
    static constexpr const char* UrlsPref = "WebImageManagerUrls";
    static constexpr int DefaultActionLimit = 3;
    static constexpr size_t MaxBytes = size_t(8) << 20;
    static constexpr int MaxSide = 4096;

    /// Sets how many queued images one end-of-frame pass may handle, makes the cache folder and reads
    /// the images listed in the index.
    static void Init(int actionLimit);
    /// The end-of-frame pass over the download queue.
    static void LateUpdate();
    /// On pause: writes downloaded images not yet on disk and stores their index.
    static void SaveCachedImages();

    /// True when the loader got its texture at once.
    static bool Load(WebImageLoader& loader, TextureCallback onTextureDownloaded = {},
                     ErrorCallback onTextureErrorLoading = {});
    static void Preload(const std::string& url, TextureCallback onTextureDownloaded = {});
    static void Remove(WebImageLoader& loader);
    static void Delete(const std::string& url);
    static void UnloadTextures();

    static int ActionLimit();
    static std::filesystem::path CacheFolder();

    // What the cache holds, for the lifecycle's own checks.
    static const std::vector<std::shared_ptr<CachedImage>>& LoadingImages();
    static const std::vector<std::shared_ptr<CachedImage>>& CachedImages();
    static std::shared_ptr<CachedImage> Find(const std::string& url);
    /// Forgets everything (a new launch).
    static void Reset();

private:
    static std::shared_ptr<CachedImage> PreloadEntry(const std::string& url, TextureCallback onTextureDownloaded);
    static void GiveTexture(CachedImage& entry, WebImageLoader& loader);
};

class WebImageLoader : public eng::Component {
    ENG_TYPE(WebImageLoader, eng::Component)
public:
    static void Reflect(eng::Reflector<WebImageLoader>& r);
    void OnDisable() override;
    void OnDestroy() override;

    const std::string& Url() const { return url_; }
    virtual std::string Tag() const { return "WebImageLoader"; }
    virtual bool LoadTexture(TextureCallback onTextureDownloaded, ErrorCallback onTextureErrorLoading);
    virtual void Load(const std::string& url, TextureCallback onTextureDownloaded = {},
                      ErrorCallback onTextureErrorLoading = {});
    virtual void SetDefaultTexture() {}
    virtual void SetTexture(std::shared_ptr<eng::Texture2D>) {}

protected:
    std::string url_;
};

class CommonImageLoader : public WebImageLoader {
    ENG_TYPE(CommonImageLoader, WebImageLoader)
public:
    static constexpr const char* WebUrlProof = "://";
    static void Reflect(eng::Reflector<CommonImageLoader>& r);
    std::string Tag() const override { return "CommonImageLoader"; }
    void Load(const std::string& url, TextureCallback onTextureDownloaded = {},
              ErrorCallback onTextureErrorLoading = {}) override;
    void SetDefaultTexture() override;
    void SetTexture(std::shared_ptr<eng::Texture2D> texture) override;

    eng::RawImage* Image() const { return image.get(); }
    void set_Image(eng::RawImage* i) { image = eng::Ref<eng::RawImage>(i); }
    void set_DefaultTexture(std::shared_ptr<eng::Texture2D> t) { defaultTexture = std::move(t); }

private:
    eng::Ref<eng::RawImage> image;
    std::shared_ptr<eng::Texture2D> defaultTexture;
};

void RegisterWebImageTypes();

}  // namespace RKGame
