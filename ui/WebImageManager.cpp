/*
 * Keeps one entry per URL in a lookup that the download queue and the list of finished pictures
 * share by pointer. Load answers from memory where it can and otherwise queues an entry;
 * LateUpdate starts and polls queued entries, and Poll hands the result to a callback or to the
 * waiting loaders. SaveCachedImages writes finished pictures and their index, which Init reads
 * back, so Init belongs before the first Load. Entries hold loaders as raw pointers, so a loader
 * must be removed before it dies.
 */
#include "ui/WebImageManager.h"

#include <algorithm>

#include "data/CryptoUtils.h"
#include "data/ImageLoader.h"
#include "data/UserPrefs.h"
#include "data/VKFile.h"
#include "engine/AtomicFile.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/WallClock.h"
#include "engine/ui/Image.h"
#include "engine/ui/Texture2D.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

// One cache per running player: a new launch starts from its files, not from the last one's memory.
struct State : eng::PlayerService {
    int actionLimit = WebImageManager::DefaultActionLimit;
    // Worked from the front; new and failed entries join at the back.
    std::vector<std::shared_ptr<CachedImage>> loading;
    // Holds an entry from the moment it is queued, so being found here does not mean the picture
    // has arrived.
    std::map<std::string, std::shared_ptr<CachedImage>> byUrl;
    // Entries whose picture was downloaded or read from disk; these are the candidates for saving
    // and unloading.
    std::vector<std::shared_ptr<CachedImage>> cached;
};
State& S() {
    // Serves calls made while no player runs, so that callers need no null check.
    static State none;
    eng::Player* player = eng::Player::Current();
    return player ? player->Service<State>() : none;
}

GameLog Log() { return GameLog(); }

std::string IsoTime(int64_t unixMillis) {
    const eng::LocalDateTime t = eng::WallClock::ToLocal(unixMillis);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// Returns a texture object even on failure, so callers have to look at ok before using it. The 1
// by 1 size is just a start that loading the picture replaces.
std::shared_ptr<eng::Texture2D> Decode(std::span<const uint8_t> bytes, bool& ok) {
    auto texture = std::make_shared<eng::Texture2D>(1, 1, eng::TextureFormat::RGBA32, false);
    std::string error;
    ok = !IsGifData(bytes) && texture->TryLoadImage(bytes, false, WebImageManager::MaxSide, error);
    return texture;
}

}  // namespace

// --- one entry ---

CachedImage::CachedImage(std::string url) : Url(std::move(url)), EncryptedUrl(CryptoUtils::Sha1(Url)) {
    // The file is named by the hash, which keeps slashes and query marks of the URL out of the
    // path. EncryptedUrl is ready here because Url is declared, and so initialised, before it.
    CacheFilePath = (WebImageManager::CacheFolder() / EncryptedUrl).string();
}

// Adding a loader twice has no effect, so it gets the picture once.
void CachedImage::AddLoader(WebImageLoader* loader) {
    if (!HasLoader(loader)) WebImageLoaders.push_back(loader);
}

bool CachedImage::HasLoader(const WebImageLoader* loader) const {
    return std::find(WebImageLoaders.begin(), WebImageLoaders.end(), loader) != WebImageLoaders.end();
}

void CachedImage::StartDownload() {
    // LateUpdate calls this on each pass over the entry, so a running request must be left alone.
    if (Www) return;
    Www = eng::WebRequest::GetTexture(Url, true);
    Www->set_threadPriority(ThreadPriority);
    // The size limits have to be set before the request is sent.
    Www->set_maxBytes(WebImageManager::MaxBytes);
    Www->set_maxPictureSide(WebImageManager::MaxSide);
    Www->SendWebRequest();
}

// Reports a finished request once: Www is cleared on the way, so a further call gives NotDone
// until StartDownload runs again.
DownloadStatus CachedImage::Poll() {
    if (!Www || !Www->isDone()) return DownloadStatus::NotDone;
    DownloadStatus status = DownloadStatus::Done;
    // This second reference keeps the request's texture and data readable after Www is reset.
    const auto request = Www;
    if (!request->error().empty()) {
        Log().Warning("Image {0} download failed with error  {1}", Url, request->error());
        status = DownloadStatus::Error;
    } else if (IsGifData(request->data())) {
        // Checked before the texture: a GIF is never decoded, only refused.
        Log().Warning("Image {0} download failed - texture is a gif", Url);
        status = DownloadStatus::FormatNotSupported;
    } else if (!request->texture()) {
        Log().Warning("Image {0} download failed - texture was null", Url);
        status = DownloadStatus::Error;
    }
    // Cleared before any callback runs, so the entry no longer counts as downloading and
    // StartDownload can try again.
    Www.reset();
    if (status != DownloadStatus::Done) {
        // LateUpdate counts this half second down before it retries.
        ErrorTimer = FailErrorTime;
        if (OnTextureErrorLoading) OnTextureErrorLoading(*this, status);
        return status;
    }
    Log().Info("({0}B) WWW of image {1} done loading", request->downloadedBytes(), Url);
    Texture = request->texture();
    Bytes = request->data();
    // A callback takes the place of the normal delivery: when one is set, the loaders are not
    // served here.
    if (OnTextureDownloaded) {
        OnTextureDownloaded(*this);
    } else {
        // Iterates over a copy, because SetTexture is virtual and may lead to Remove, which edits
        // the original list.
        const auto loaders = WebImageLoaders;
        for (WebImageLoader* l : loaders) l->SetTexture(Texture);
    }
    return DownloadStatus::Done;
}

// Answers true just for an existing file past its age; a missing file, an expiry of 0 or an
// unreadable time counts as not expired. With the default of 604,800,000 ms, a file written at
// 1,000 is still valid at 604,801,000 and expires one millisecond later.
bool CachedImage::HasExpired() const {
    try {
        if (!VKFile::Exists(CacheFilePath)) {
            Log().Info("HasExpired(): File does not exist");
            return false;
        }
        if (CacheExpiry == 0) {
            Log().Info("HasExpired(): Content refresh disabled");
            return false;
        }
        const int64_t written = VKFile::GetLastWriteUnixMillis(CacheFilePath);
        const int64_t now = eng::WallClock::UnixMillis();
        if (now <= written + CacheExpiry) return false;
        Log().Info("HasExpired(): File outdated time now {0}, file writted {1} file expiry {2}", IsoTime(now),
                   IsoTime(written), IsoTime(written + CacheExpiry));
        return true;
    } catch (const std::exception&) {
        Log().Warning("HasExpired(): Unable to get fileExpiryTime!");
        return false;
    }
}

void CachedImage::DeleteImage() const {
    try {
        VKFile::Delete(CacheFilePath);
    } catch (const std::exception&) {
        Log().Info("Could not delete image on path {0}", CacheFilePath);
    }
}

// Brings back a texture that UnloadTextures dropped, without network or disk, from the bytes kept
// in memory. If decoding fails, the current Texture stays as it was.
bool CachedImage::RebuildTexture() {
    if (Www || Bytes.empty()) return false;
    bool ok = false;
    auto texture = Decode(Bytes, ok);
    if (!ok) return false;
    Texture = std::move(texture);
    return true;
}

// --- the manager ---

void WebImageManager::Init(int actionLimit) {
    Log().Info("Init");
    S().actionLimit = actionLimit;
    const std::filesystem::path folder = CacheFolder();
    try {
        // A folder that cannot be made is logged, and reading the index goes on.
        VKDirectory::CreateDirectory(folder.string());
    } catch (const std::exception& e) {
        Log().Warning("{0}", e.what());
    }
    for (const std::string& url : UserPrefs::GetCollectionAsList(UrlsPref)) {
        // Each URL has its own try, so one bad entry is skipped and the rest still load.
        try {
            if (url.empty()) throw std::runtime_error("an empty index entry");
            // A URL listed twice, or already in memory from an earlier Init, keeps its existing
            // entry.
            if (S().byUrl.count(url)) continue;
            auto entry = std::make_shared<CachedImage>(url);
            entry->Bytes = VKFile::ReadAllBytes(entry->CacheFilePath);
            bool ok = false;
            entry->Texture = Decode(entry->Bytes, ok);
            if (!ok) {
                // A damaged file: gone, so the next request downloads the picture again.
                entry->DeleteImage();
                throw std::runtime_error("the file is not a readable picture");
            }
            // Reached after a successful decode, so an unreadable picture stays unknown and a
            // later Load downloads it.
            S().byUrl[url] = entry;
            S().cached.push_back(entry);
        } catch (const std::exception& e) {
            Log().Warning("cannot read preloaded image {0}, exception: {1}", url, e.what());
        }
    }
}

// Walks the queue until the budget is spent. With a limit of 3 and A running, B finished, C
// running and D waiting: A costs one and moves i to 1, B is erased so C slides to index 1, C takes
// the last one, and D waits for another frame.
void WebImageManager::LateUpdate() {
    auto& queue = S().loading;
    int budget = S().actionLimit;
    size_t i = 0;
    const float dt = eng::Time::deltaTime();
    while (budget > 0 && i < queue.size()) {
        const std::shared_ptr<CachedImage> entry = queue[i];
        // An entry in its retry pause ends the pass. This also stops the loop after errors, which
        // cost no budget and put the entry back into the same queue.
        if (entry->ErrorTimer > 0) {
            entry->ErrorTimer -= dt;
            break;
        }
        entry->StartDownload();
        // Callbacks inside Poll may queue more pictures and make the vector reallocate; the index
        // and the copied shared pointer survive that, where an iterator would not.
        switch (entry->Poll()) {
            case DownloadStatus::Done:
                if (std::find(S().cached.begin(), S().cached.end(), entry) == S().cached.end())
                    S().cached.push_back(entry);
                queue.erase(queue.begin() + i);
                --budget;
                break;
            case DownloadStatus::NotDone:
                --budget;
                ++i;
                break;
            case DownloadStatus::Error:
                queue.erase(queue.begin() + i);
                // Goes behind the others, so a failing picture does not hold up those already
                // queued.
                queue.push_back(entry);
                break;
            // Dropped without a retry, as another download would bring the same format.
            case DownloadStatus::FormatNotSupported: queue.erase(queue.begin() + i); break;
        }
    }
}

void WebImageManager::SaveCachedImages() {
    Log().Info("SaveCachedImages");
    std::vector<std::string> urls;
    for (const auto& entry : S().cached) {
        // Once the URL has left the lookup, the next Load queues a fresh download instead of
        // showing the outdated picture.
        if (entry->HasExpired()) {
            entry->DeleteImage();
            if (entry->Texture || !entry->Bytes.empty()) S().byUrl.erase(entry->Url);
            continue;
        }
        if (!entry->Texture && entry->Bytes.empty()) continue;
        // The list can hold two entries for one URL after Load replaced one; the index takes the
        // first that gets saved.
        if (entry->Www || std::find(urls.begin(), urls.end(), entry->Url) != urls.end()) continue;
        if (entry->Url.find(',') != std::string::npos) continue;  // the index is comma-joined
        try {
            // An existing file is not rewritten, because its write time is what HasExpired counts
            // from and each save would otherwise renew it.
            if (!VKFile::Exists(entry->CacheFilePath)) {
                const auto& b = entry->Bytes;
                if (b.empty()) throw std::runtime_error("no bytes to write");
                if (!eng::AtomicFile::Write(entry->CacheFilePath,
                                            std::string_view(reinterpret_cast<const char*>(b.data()), b.size())))
                    throw std::runtime_error("the write failed");
            }
            urls.push_back(entry->Url);
        } catch (const std::exception& e) {
            Log().Warning("cannot save cached image {0}, exception: {1}", entry->CacheFilePath, e.what());
        }
    }
    // Replaces the whole stored index, so pictures that expired or could not be written are no
    // longer listed.
    UserPrefs::SetCollection(UrlsPref, urls);
}

// The loader has to be on the entry's list already; Load adds it just before calling this.
void WebImageManager::GiveTexture(CachedImage& entry, WebImageLoader& loader) {
    if (!entry.Texture) {
        Log().Warning("CachedImage with url {0} doesnt have the Texture", loader.Url());
        return;
    }
    if (!entry.HasLoader(&loader)) {
        Log().Warning("CachedImage doesnt have this webImageLoader with link: {0}", loader.Url());
        return;
    }
    Log().Info("Loading cached image: {0}", entry.Url);
    loader.SetTexture(entry.Texture);
}

// Returns true when the texture was set at once, and then neither callback is called. False means
// a download is queued, which WebImageLoader::Load answers by showing the default picture.
bool WebImageManager::Load(WebImageLoader& loader, TextureCallback onTextureDownloaded,
                           ErrorCallback onTextureErrorLoading) {
    const std::string url = loader.Url();
    if (auto it = S().byUrl.find(url); it != S().byUrl.end()) {
        const std::shared_ptr<CachedImage> entry = it->second;
        entry->AddLoader(&loader);
        if (entry->Texture || entry->RebuildTexture()) {
            GiveTexture(*entry, loader);
            return true;
        }
        // The entry has no texture and no bytes to decode, for instance because its download still
        // runs. A fresh entry replaces it, and the loaders that waited are added to it unless a
        // callback will take the result.
        const auto loaders = entry->WebImageLoaders;
        // Has to come before PreloadEntry, which would otherwise find and return the old entry.
        S().byUrl.erase(url);
        auto fresh = PreloadEntry(url, {});
        if (onTextureDownloaded)
            fresh->OnTextureDownloaded = std::move(onTextureDownloaded);
        else
            for (WebImageLoader* l : loaders) fresh->AddLoader(l);
        return false;
    }
    auto entry = PreloadEntry(url, {});
    // With a callback the loader is not listed, so passing the picture on is the callback's task.
    if (onTextureDownloaded)
        entry->OnTextureDownloaded = std::move(onTextureDownloaded);
    else
        entry->AddLoader(&loader);
    if (onTextureErrorLoading) entry->OnTextureErrorLoading = std::move(onTextureErrorLoading);
    return false;
}

void WebImageManager::Preload(const std::string& url, TextureCallback onTextureDownloaded) {
    PreloadEntry(url, std::move(onTextureDownloaded));
}

// A known URL gets its callback called at once with the entry as it stands, and nothing is queued.
// An unknown one enters both the lookup and the queue.
std::shared_ptr<CachedImage> WebImageManager::PreloadEntry(const std::string& url,
                                                           TextureCallback onTextureDownloaded) {
    if (auto it = S().byUrl.find(url); it != S().byUrl.end()) {
        if (onTextureDownloaded) onTextureDownloaded(*it->second);
        return it->second;
    }
    auto entry = std::make_shared<CachedImage>(url);
    entry->OnTextureDownloaded = std::move(onTextureDownloaded);
    S().byUrl[url] = entry;
    S().loading.push_back(entry);
    return entry;
}

void WebImageManager::Remove(WebImageLoader& loader) {
    // Every entry, not only the indexed one: a replaced entry may still hold the loader.
    auto drop = [&](const std::shared_ptr<CachedImage>& e) { std::erase(e->WebImageLoaders, &loader); };
    for (const auto& e : S().loading) drop(e);
    for (const auto& e : S().cached) drop(e);
    for (const auto& [url, e] : S().byUrl) drop(e);
}

// Removes the file alone; the entry in memory keeps its picture.
void WebImageManager::Delete(const std::string& url) {
    if (auto it = S().byUrl.find(url); it != S().byUrl.end()) it->second->DeleteImage();
}

// Frees textures that no loader is listed for. Their bytes stay, so RebuildTexture can restore
// them and SaveCachedImages can still write them.
void WebImageManager::UnloadTextures() {
    for (const auto& e : S().cached) {
        if (e->WebImageLoaders.empty()) e->Texture.reset();
        e->OnTextureDownloaded = nullptr;
    }
}

int WebImageManager::ActionLimit() { return S().actionLimit; }

std::filesystem::path WebImageManager::CacheFolder() {
    if (!eng::Player::Current()) return "ImageCache";
    return eng::Application::persistentDataPath() / "ImageCache";
}

// Both lists are returned by reference and change as the queue advances, so copy them to keep a
// snapshot.
const std::vector<std::shared_ptr<CachedImage>>& WebImageManager::LoadingImages() { return S().loading; }
const std::vector<std::shared_ptr<CachedImage>>& WebImageManager::CachedImages() { return S().cached; }

std::shared_ptr<CachedImage> WebImageManager::Find(const std::string& url) {
    auto it = S().byUrl.find(url);
    return it == S().byUrl.end() ? nullptr : it->second;
}

// Clears memory and the action limit; the files and the stored index stay for the next Init.
void WebImageManager::Reset() {
    State& s = S();
    s.actionLimit = DefaultActionLimit;
    s.loading.clear();
    s.byUrl.clear();
    s.cached.clear();
}

// --- loaders ---

void WebImageLoader::Reflect(eng::Reflector<WebImageLoader>&) {}

// A disabled loader is forgotten, so a picture that arrives later does not reach it; it has to
// call Load again.
void WebImageLoader::OnDisable() { WebImageManager::Remove(*this); }
void WebImageLoader::OnDestroy() { WebImageManager::Remove(*this); }

bool WebImageLoader::LoadTexture(TextureCallback onTextureDownloaded, ErrorCallback onTextureErrorLoading) {
    if (url_.empty()) return false;
    return WebImageManager::Load(*this, std::move(onTextureDownloaded), std::move(onTextureErrorLoading));
}

void WebImageLoader::Load(const std::string& url, TextureCallback onTextureDownloaded,
                          ErrorCallback onTextureErrorLoading) {
    // Leaves the earlier URL's entry first, so a slow old download cannot overwrite the new
    // picture.
    WebImageManager::Remove(*this);
    url_ = url;
    if (!LoadTexture(std::move(onTextureDownloaded), std::move(onTextureErrorLoading))) SetDefaultTexture();
}

void CommonImageLoader::Reflect(eng::Reflector<CommonImageLoader>& r) {
    r.Field("Image", &CommonImageLoader::image).Field("DefaultTexture", &CommonImageLoader::defaultTexture);
}

void CommonImageLoader::Load(const std::string& url, TextureCallback onTextureDownloaded,
                             ErrorCallback onTextureErrorLoading) {
    // Text containing "://" is fetched from the web, while something like "icons/gold" is a
    // resource path that is loaded at once without calling either callback. An empty URL also
    // takes the first way and ends at the default picture.
    if (url.empty() || url.find(WebUrlProof) != std::string::npos) {
        WebImageLoader::Load(url, std::move(onTextureDownloaded), std::move(onTextureErrorLoading));
        return;
    }
    std::shared_ptr<eng::Texture2D> texture = eng::Resources::Load<eng::Texture2D>(url);
    if (!texture) {
        Log().Warning("There was no texture in resources folder on path {0}! Setting default texture...", url);
        texture = defaultTexture;
    }
    SetTexture(texture);
}

void CommonImageLoader::SetDefaultTexture() {
    // With no default set, the image keeps what it shows.
    if (defaultTexture) SetTexture(defaultTexture);
}

void CommonImageLoader::SetTexture(std::shared_ptr<eng::Texture2D> texture) {
    if (eng::RawImage* raw = image.get()) raw->set_texture(std::move(texture));
}

void RegisterWebImageTypes() {
    eng::RegisterType<WebImageLoader>();
    eng::RegisterType<CommonImageLoader>();
}

}  // namespace RKGame
