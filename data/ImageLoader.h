#pragma once
// The ad media cache: pictures and videos by address, in a memory cache of the 20 most recently
// used and on disk under "<user data>/ImageCache" (SHA-1 names, 168 hours). A miss starts a
// download and returns null; the caller asks again later. Downloads run as routines on the loader.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "data/LRUCache.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "shell/MonoSingleton.h"

namespace eng {
class Texture2D;
class Sprite;
}  // namespace eng

namespace RKGame {

class IResource {
public:
    virtual ~IResource() = default;
};
using ResourcePtr = std::shared_ptr<IResource>;

class TextureResource : public IResource {
public:
    explicit TextureResource(std::shared_ptr<eng::Texture2D> t) : texture(std::move(t)) {}
    /// Over the whole texture, pivot at the centre.
    std::shared_ptr<eng::Sprite> CreateSprite() const;
    std::shared_ptr<eng::Texture2D> texture;
};

class VideoResource : public IResource {
public:
    /// A cache file.
    explicit VideoResource(std::string localUrl) : isLocal(true), LocalUrl(std::move(localUrl)) {}
    /// Downloaded bytes not yet written.
    VideoResource(std::string remoteUrl, std::vector<uint8_t> data)
        : RemoteUrl(std::move(remoteUrl)), VideoData(std::move(data)) {}
    const std::string& VideoUrl() const { return isLocal ? LocalUrl : RemoteUrl; }
    void ReleaseData(std::string localUrl);

    bool isLocal = false;
    std::string LocalUrl;
    std::string RemoteUrl;
    std::vector<uint8_t> VideoData;
};

class IRequest {
public:
    using SuccessAction = std::function<void(ResourcePtr)>;
    using ErrorAction = std::function<void(const std::string&)>;
    virtual ~IRequest() = default;
    virtual bool Hit(const std::string& url) const = 0;
    /// Throws when the file cannot be read as this kind of media (a damaged file).
    virtual ResourcePtr GetResourceFromLocal(const std::string& cachePath) = 0;
    /// Calls exactly one of the actions when the download ends.
    virtual eng::Routine StartRequestResourceFromRemote(std::string url, SuccessAction success, ErrorAction error) = 0;
    /// True when the resource is of this kind and is now in the file.
    virtual bool SaveResoureToLocal(const std::string& cachePath, const ResourcePtr& resource) = 0;
};

class TextureRequest : public IRequest {
public:
    static constexpr size_t MaxBytes = size_t(8) << 20;
    static constexpr int MaxSide = 4096;
    static std::unique_ptr<IRequest> Create() { return std::make_unique<TextureRequest>(); }
    bool Hit(const std::string& url) const override;
    ResourcePtr GetResourceFromLocal(const std::string& cachePath) override;
    eng::Routine StartRequestResourceFromRemote(std::string url, SuccessAction success, ErrorAction error) override;
    bool SaveResoureToLocal(const std::string& cachePath, const ResourcePtr& resource) override;
};

class VideoRequest : public IRequest {
public:
    static constexpr const char* SUFFIX = ".mp4";
    static constexpr size_t MaxBytes = size_t(32) << 20;
    static std::unique_ptr<IRequest> Create() { return std::make_unique<VideoRequest>(); }
    bool Hit(const std::string& url) const override;
    ResourcePtr GetResourceFromLocal(const std::string& cachePath) override;
    eng::Routine StartRequestResourceFromRemote(std::string url, SuccessAction success, ErrorAction error) override;
    bool SaveResoureToLocal(const std::string& cachePath, const ResourcePtr& resource) override;
};

class ImageLoader : public MonoSingleton<ImageLoader> {
    ENG_TYPE(ImageLoader, MonoSingleton<ImageLoader>)

public:
    static constexpr const char* LocalCacheKey = "LOCAL_IMAGE_CACHE";
    static constexpr int MemoryCacheSize = 20;
    static constexpr double ExpireHours = 168.0;

    /// Starts loading the address into the caches; the result is not wanted.
    void Preload(const std::string& url) { GetImageAutoLoad(url, true); }
    /// From memory or disk, else null after starting the download.
    ResourcePtr GetImageOrLoad(const std::string& url) { return GetImageAutoLoad(url, true); }
    ResourcePtr GetImageAutoLoad(const std::string& url, bool autoLoadRemote);
    /// Whether the address's cache file is on disk.
    bool HasFileInRAM(const std::string& url) const;
    void AddRequest(std::unique_ptr<IRequest> request) { requests.push_back(std::move(request)); }
    /// Copies a file into the disk cache as the address's media (debug tools); false when it cannot.
    bool PutLocalFile(const std::string& url, const std::string& file);

    std::string CachePath() const;
    /// The cache file without the ".mp4" that video files add.
    std::string GetCachePath(const std::string& url) const;

    const std::vector<std::string>& LocalCacheList() const { return localCacheList; }
    const std::vector<std::string>& RequestingList() const { return requestingList; }
    LRUCache<std::string, ResourcePtr>& MemoryCache() { return memoryCache; }
    bool HasInit() const { return hasInit; }

private:
    void Init();
    void ClearExpireFile();
    IRequest* PickRequest(const std::string& url) const;
    ResourcePtr LoadImageFromLocal(const std::string& url, IRequest& request);
    void LoadImageFromRemote(const std::string& url, IRequest& request);
    void SaveImageToLocal(const std::string& url, IRequest& request, const ResourcePtr& resource);
    std::string CacheFileOf(const std::string& url) const;
    void StoreLocalCacheList() const;

    std::vector<std::unique_ptr<IRequest>> requests;
    std::vector<std::string> requestingList;
    std::vector<std::string> localCacheList;
    LRUCache<std::string, ResourcePtr> memoryCache{MemoryCacheSize};
    bool hasInit = false;
};

/// Whether the bytes begin with the GIF signature (such pictures are refused, never decoded).
bool IsGifData(std::span<const uint8_t> data);
/// Whether the file exists and was last written at least `hours` ago by the wall clock.
bool FileOlderThanHours(const std::string& path, double hours);

}  // namespace RKGame
