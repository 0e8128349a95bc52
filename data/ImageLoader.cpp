/*
 * Serves pictures and videos by address, looking in memory first, then on disk, then on the
 * network. GetImageAutoLoad picks the request type that accepts the address and returns a resource
 * at once if it is held locally; a download returns null and delivers its result later through the
 * ImageLoaded event. Disk files are named by a hash of the address, and localCacheList, stored in
 * the user preferences, records which addresses may be read back from disk. Init has to run before
 * any lookup, so the public entry points that need it call it themselves.
 */
#include "data/ImageLoader.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "data/CryptoUtils.h"
#include "data/UserPrefs.h"
#include "data/VKFile.h"
#include "engine/AtomicFile.h"
#include "engine/Player.h"
#include "engine/WallClock.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"
#include "engine/video/VideoDecoder.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

GameLog Log() { return GameLog(); }

/// The request's failure text, or empty when it succeeded.
std::string FailureOf(const eng::WebRequest& r) {
    // The request's own error text wins; the general text covers a failed result that came without
    // one.
    if (!r.error().empty()) return r.error();
    if (r.result() != eng::WebRequest::Result::Success) return "download failed";
    return {};
}

// An existing file counts as written and keeps its contents, so new bytes for the same path need
// the old file deleted first.
bool WriteOnce(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (VKFile::Exists(path)) return true;
    return eng::AtomicFile::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool IsGifData(std::span<const uint8_t> data) {
    // The size test guards the three reads. Only "GIF" is compared, so the version digits after it
    // do not matter.
    return data.size() >= 3 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F';
}

bool FileOlderThanHours(const std::string& path, double hours) {
    try {
        if (!VKFile::Exists(path)) return false;
        // Milliseconds on both sides: 2 hours are 7,200,000, and a file of exactly that age
        // already counts as older. A missing or unreadable file gives false and so does not
        // expire.
        return double(eng::WallClock::UnixMillis() - VKFile::GetLastWriteUnixMillis(path)) >= hours * 3600.0 * 1000.0;
    } catch (const std::exception&) {
        return false;
    }
}

std::shared_ptr<eng::Sprite> TextureResource::CreateSprite() const {
    if (!texture) return nullptr;
    // The sprite covers the whole texture, with its pivot in the centre.
    return eng::Sprite::Create(texture, eng::Rect(0, 0, float(texture->width()), float(texture->height())),
                               {0.5f, 0.5f});
}

void VideoResource::ReleaseData(std::string localUrl) {
    VideoData.clear();
    // clear() alone keeps the vector's capacity; this asks for the memory of the video bytes to be
    // given back.
    VideoData.shrink_to_fit();
    LocalUrl = std::move(localUrl);
    isLocal = true;
}

// --- pictures ---

bool TextureRequest::Hit(const std::string& url) const { return url.ends_with(".png") || url.ends_with(".jpg"); }

ResourcePtr TextureRequest::GetResourceFromLocal(const std::string& cachePath) {
    const std::vector<uint8_t> bytes = VKFile::ReadAllBytes(cachePath);
    auto texture = std::make_shared<eng::Texture2D>(1, 1, eng::TextureFormat::RGBA32, false);
    std::string error;
    // Bad data is thrown, not returned as null, and LoadImageFromLocal answers by deleting the
    // file and its index entry.
    if (!texture->TryLoadImage(bytes, false, MaxSide, error))
        throw std::runtime_error("not a picture (" + std::to_string(bytes.size()) + " bytes): " + error);
    return std::make_shared<TextureResource>(std::move(texture));
}

eng::Routine TextureRequest::StartRequestResourceFromRemote(std::string url, SuccessAction success, ErrorAction error) {
    auto request = eng::WebRequest::GetTexture(url);
    // Both limits have to be set before the request is sent.
    request->set_maxBytes(MaxBytes);
    request->set_maxPictureSide(MaxSide);
    request->SendWebRequest();
    // The frame holds the request and the predicate only looks: a shared copy there was freed twice.
    const eng::WebRequest* pending = request.get();
    co_await eng::WaitUntil([pending] { return pending->isDone(); });
    // Each branch calls exactly one of the two callbacks. The loader depends on that, since either
    // one takes the address off requestingList. The gif test precedes the texture test so that a
    // gif is reported as such.
    if (std::string failure = FailureOf(*request); !failure.empty()) {
        error(failure);
    } else if (IsGifData(request->data())) {
        error("the picture of " + url + " is a gif");
    } else if (!request->texture()) {
        error(request->downloadHandlerError().empty() ? "no picture in the answer of " + url
                                                      : request->downloadHandlerError());
    } else {
        success(std::make_shared<TextureResource>(request->texture()));
    }
}

bool TextureRequest::SaveResoureToLocal(const std::string& cachePath, const ResourcePtr& resource) {
    const auto* picture = dynamic_cast<const TextureResource*>(resource.get());
    if (!picture || !picture->texture) return false;
    try {
        // The decoded texture is encoded again, so the cache file holds PNG data even when the
        // address ends in ".jpg".
        const std::vector<uint8_t> png = picture->texture->EncodeToPNG();
        if (png.empty()) throw std::runtime_error("the texture cannot be encoded");
        if (!WriteOnce(cachePath, png)) throw std::runtime_error("cannot write " + cachePath);
    } catch (const std::exception& e) {
        Log().Error("save image fail, reasson:{0}", e.what());
        return false;
    }
    return true;
}

// --- videos ---

bool VideoRequest::Hit(const std::string& url) const { return url.ends_with(SUFFIX); }

ResourcePtr VideoRequest::GetResourceFromLocal(const std::string& cachePath) {
    // Video files carry the ending that the save gave them.
    const std::string file = cachePath.ends_with(SUFFIX) ? cachePath : cachePath + SUFFIX;
    // A damaged file would only fail once the form plays it; open it now so it counts as missing.
    eng::VideoDecoder probe;
    std::string error;
    // A file that opens but has no positive length is refused too; the decoder's error is then
    // empty and "no length" is reported.
    if (!probe.Open(file, error) || probe.length() <= 0)
        throw std::runtime_error("not a playable video: " + (error.empty() ? std::string("no length") : error));
    return std::make_shared<VideoResource>(file);
}

eng::Routine VideoRequest::StartRequestResourceFromRemote(std::string url, SuccessAction success, ErrorAction error) {
    auto request = eng::WebRequest::Get(url);
    request->set_maxBytes(MaxBytes);
    request->SendWebRequest();
    // The frame holds the request and the predicate only looks: a shared copy there was freed twice.
    const eng::WebRequest* pending = request.get();
    co_await eng::WaitUntil([pending] { return pending->isDone(); });
    if (std::string failure = FailureOf(*request); !failure.empty()) {
        error(failure);
        co_return;
    }
    // The resource carries the downloaded bytes in memory until SaveResoureToLocal has put them on
    // disk.
    success(std::make_shared<VideoResource>(url, request->data()));
    Log().Info("video download success,url={0}", url);
}

bool VideoRequest::SaveResoureToLocal(const std::string& cachePath, const ResourcePtr& resource) {
    // Not const, unlike the picture's cast: a successful save changes the resource itself.
    auto* video = dynamic_cast<VideoResource*>(resource.get());
    if (!video) return false;
    const std::string path = cachePath + SUFFIX;
    if (!video->isLocal && !WriteOnce(path, video->VideoData)) {
        // Keeps the bytes so the form can still be told it has none on disk; the next launch fetches again.
        Log().Error("save video fail, reasson:cannot write {0}", path);
        return false;
    }
    // Anyone already holding this shared resource sees it switch from bytes to the file path. It
    // must follow the write, because it discards the bytes.
    video->ReleaseData(path);
    return true;
}

// --- the loader ---

std::string ImageLoader::CachePath() const {
    // Without a current player there is no persistent data path to use, so a relative folder name
    // is returned.
    if (!eng::Player::Current()) return "ImageCache";
    return (eng::Application::persistentDataPath() / "ImageCache").string();
}

std::string ImageLoader::GetCachePath(const std::string& url) const {
    // Hashing gives an address of any length a name of fixed length.
    return CachePath() + "/" + CryptoUtils::Sha1(url);
}

std::string ImageLoader::CacheFileOf(const std::string& url) const {
    std::string path = GetCachePath(url);
    // Must match the ending that VideoRequest adds when it saves and reads, or the existence,
    // expiry and delete steps would look at the wrong file. Pictures are stored without an ending.
    if (url.ends_with(VideoRequest::SUFFIX)) path += VideoRequest::SUFFIX;
    return path;
}

// Looks at the disk only; neither memoryCache nor localCacheList is asked.
bool ImageLoader::HasFileInRAM(const std::string& url) const { return VKFile::Exists(CacheFileOf(url)); }

void ImageLoader::StoreLocalCacheList() const { UserPrefs::SetCollection(LocalCacheKey, localCacheList); }

void ImageLoader::Init() {
    if (hasInit) return;
    // The built-in types go to the front, so they are tried before any that were added earlier.
    // They must be in place before the index is read below, because PickRequest decides which
    // entries are kept.
    requests.insert(requests.begin(), TextureRequest::Create());
    requests.insert(requests.begin() + 1, VideoRequest::Create());
    try {
        if (!VKDirectory::Exists(CachePath())) VKDirectory::CreateDirectory(CachePath());
    } catch (const std::exception& e) {
        // A folder that cannot be created is only logged, and loading into memory still works.
        Log().Error("{0}", e.what());
    }
    localCacheList.clear();
    for (std::string& url : UserPrefs::GetCollectionAsList(LocalCacheKey)) {
        // The collection is comma-joined: a piece that names no media is a broken entry.
        if (url.empty() || !PickRequest(url)) {
            Log().Warning("ImageLoader: drop bad cache entry \"{0}\"", url);
            continue;
        }
        // Keeps the first of any repeated address, so later code can erase a single entry and be
        // done.
        if (std::find(localCacheList.begin(), localCacheList.end(), url) == localCacheList.end())
            localCacheList.push_back(std::move(url));
    }
    ClearExpireFile();
    hasInit = true;
}

void ImageLoader::ClearExpireFile() {
    std::vector<std::string> expired;
    for (const std::string& url : localCacheList) {
        const std::string file = CacheFileOf(url);
        if (!FileOlderThanHours(file, ExpireHours)) continue;
        VKFile::Delete(file);
        Log().Info("ImageLoader: Delete Expire File {0}", file);
        // Collected first and erased after the loop, since erasing from the list while iterating
        // over it would invalidate the iterators.
        expired.push_back(url);
    }
    std::erase_if(localCacheList,
                  [&](const std::string& u) { return std::find(expired.begin(), expired.end(), u) != expired.end(); });
}

IRequest* ImageLoader::PickRequest(const std::string& url) const {
    // The first type that accepts the address wins, so the order of `requests` matters.
    for (const auto& r : requests)
        if (r->Hit(url)) return r.get();
    return nullptr;
}

// Null can mean an unknown type, nothing on disk with autoLoadRemote off, or a download under way.
// Only a finished download sends ImageLoaded; a hit in memory or on disk is simply returned.
ResourcePtr ImageLoader::GetImageAutoLoad(const std::string& url, bool autoLoadRemote) {
    Init();
    if (ResourcePtr* held = memoryCache.Get(url)) {
        Log().Info("ImageLoader: load image from memory, url={0}", url);
        return *held;
    }
    IRequest* request = PickRequest(url);
    if (!request) {
        Log().Error("ImageLoader: Could not find requester for {0}", url);
        return nullptr;
    }
    if (ResourcePtr local = LoadImageFromLocal(url, *request)) return local;
    if (!autoLoadRemote) return nullptr;
    LoadImageFromRemote(url, *request);
    return nullptr;
}

ResourcePtr ImageLoader::LoadImageFromLocal(const std::string& url, IRequest& request) {
    auto listed = std::find(localCacheList.begin(), localCacheList.end(), url);
    // The index decides: a file on disk whose address is not listed is not read.
    if (listed == localCacheList.end()) return nullptr;
    const std::string file = CacheFileOf(url);
    if (!VKFile::Exists(file)) return nullptr;
    try {
        // Receives the path without an ending, because VideoRequest adds its own, while `file`
        // above already includes it.
        ResourcePtr resource = request.GetResourceFromLocal(GetCachePath(url));
        if (!resource) throw std::runtime_error("nothing read");
        Log().Info("ImageLoader: load image from local, url={0}", url);
        // Later calls for this address are answered from memory while the entry stays there.
        memoryCache.Add(url, resource);
        return resource;
    } catch (const std::exception& e) {
        Log().Error("cannot read preloaded image {0}, exception: {1}", url, e.what());
    }
    // A damaged file: gone from disk and index, so the download that follows replaces it.
    VKFile::Delete(file);
    // The iterator from the search above is still valid because nothing in between changes the
    // list; keep it that way.
    localCacheList.erase(listed);
    StoreLocalCacheList();
    return nullptr;
}

void ImageLoader::LoadImageFromRemote(const std::string& url, IRequest& request) {
    // A second call during a running download starts nothing, and its caller is served by the same
    // event.
    if (std::find(requestingList.begin(), requestingList.end(), url) != requestingList.end()) return;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It is case-sensitive.
    if (url.rfind("https://", 0) != 0) {
        Log().Error("ImageLoader: refuse to load {0}: only https addresses are fetched", url);
        return;
    }
    Log().Info("ImageLoader: load image from remote, url={0}", url);
    // Entered before the routine starts: if it finished at once, the release would find nothing to
    // erase and the address would stay blocked.
    requestingList.push_back(url);
    // Copies the address, since the caller's reference may be gone by the time the download ends.
    auto release = [this, url] { std::erase(requestingList, url); };
    StartCoroutine(request.StartRequestResourceFromRemote(
        url,
        [this, url, &request, release](ResourcePtr resource) {
            // Cached before the event goes out, so a listener that asks for the address again
            // finds it in memory. Saving comes after, and a failed save takes nothing back from
            // the listeners.
            memoryCache.Add(url, resource);
            EventManager::Instance().NotifyEvent(Constant::Event::ImageLoaded, {url, resource});
            SaveImageToLocal(url, request, resource);
            // Last, so the address counts as in progress until the save has been tried.
            release();
        },
        [release](const std::string& error) {
            Log().Info("{0}", error);
            release();
        }));
}

bool ImageLoader::PutLocalFile(const std::string& url, const std::string& file) {
    Init();
    try {
        const std::vector<uint8_t> bytes = VKFile::ReadAllBytes(file);
        if (!PickRequest(url) ||
            !eng::AtomicFile::Write(CacheFileOf(url),
                                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
            return false;
    } catch (const std::exception& e) {
        Log().Error("ImageLoader: cannot cache {0}: {1}", file, e.what());
        return false;
    }
    // Listed only after the write succeeded, so a failed copy adds no entry to the index.
    if (std::find(localCacheList.begin(), localCacheList.end(), url) == localCacheList.end()) {
        localCacheList.push_back(url);
        StoreLocalCacheList();
    }
    return true;
}

void ImageLoader::SaveImageToLocal(const std::string& url, IRequest& request, const ResourcePtr& resource) {
    Log().Info("ImageLoader: save image to local, url={0}", url);
    // If the save fails, the index stays as it was and the resource remains usable from memory.
    if (!request.SaveResoureToLocal(GetCachePath(url), resource)) return;
    if (url.find(',') != std::string::npos) {
        // The index joins with commas: such an address would come back as broken pieces.
        Log().Warning("ImageLoader: {0} holds a comma and stays out of the disk index", url);
        return;
    }
    // Already listed, so the preferences need not be written again.
    if (std::find(localCacheList.begin(), localCacheList.end(), url) != localCacheList.end()) return;
    localCacheList.push_back(url);
    StoreLocalCacheList();
}

}  // namespace RKGame
