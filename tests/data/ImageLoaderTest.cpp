// The ad media cache against a loopback HTTPS server serving real pictures and videos: which
// addresses it takes, one download per address, the memory cache of 20, the disk cache across
// launches with its 168-hour expiry on the wall clock, and damaged files and index entries.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/CryptoUtils.h"
#include "data/ImageLoader.h"
#include "data/UserPrefs.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Texture2D.h"
#include "platform/MediaFiles.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "support/TlsServer.h"

using namespace RKGame;
using Answer = test::TlsServer::Answer;

namespace {

// Runs the loader against a local server with three good routes. Paths without a route get the 404
// answer, and the tests count the requests that reached the server to tell a download from a cache
// hit.
class ImageLoaderTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        // The loopback server's certificate is checked against its own CA file. The setting has to
        // be made again for each launch, which is why Relaunch repeats it after StartPlayer.
        eng::WebRequest::SetTrustAnchors(server.caFile());
        const auto& m = test::MediaFiles::Get();
        png = test::MediaFiles::Read(m.png);
        jpeg = test::MediaFiles::Read(m.jpeg);
        gif = test::MediaFiles::Read(m.gif);
        mp4 = test::MediaFiles::Read(m.ramp);
        server.SetRoute("/a.png", {200, png});
        server.SetRoute("/b.jpg", {200, jpeg});
        server.SetRoute("/ad.mp4", {200, mp4});
        server.SetAnswer({404, "gone"});
    }
    void TearDown() override {
        // The expiry test pins the clock. Resetting it here restores real time even when that test
        // stops early.
        eng::WallClock::UseSystem();
        Headless::TearDown();
    }

    // Asks for the instance at each use, so no test keeps a loader reference across a Relaunch.
    ImageLoader& Loader() const { return *ImageLoader::Instance(); }
    std::string Url(const std::string& path) const { return server.address() + path; }
    /// A new launch on the same user folder, the preferences saved as on quit.
    void Relaunch() {
        // The list of cached addresses lives in the preferences. It has to be saved before the
        // player starts again, or the next launch would not know the files on disk.
        eng::PlayerPrefs::Save();
        StartPlayer();
        eng::WebRequest::SetTrustAnchors(server.caFile());
    }
    /// Frames until no download is in flight (bounded by wall time).
    void AwaitDownloads() {
        // Downloads need frames to be processed and real time to arrive, so each round gives both.
        // With 2000 rounds of at least 2 ms the wait lasts four seconds or more before the
        // assertion fails, and that failure leaves this helper but not the calling test.
        for (int i = 0; i < 2000 && !Loader().RequestingList().empty(); ++i) {
            RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Loader().RequestingList().empty());
    }
    size_t RequestsFor(const std::string& path) const {
        size_t n = 0;
        // Counts request lines that begin with the method and the exact path. The space after the
        // path keeps "/a.png" from also counting "/a.png?q=1".
        for (const auto& r : server.Requests())
            if (r.rfind("GET " + path + " ", 0) == 0) ++n;
        return n;
    }
    std::string CacheFile(const std::string& url) const {
        // Works out the expected name apart from the loader: the SHA-1 of the whole address, with
        // ".mp4" kept for videos and no ending for pictures.
        return Loader().CachePath() + "/" + CryptoUtils::Sha1(url) + (url.ends_with(".mp4") ? ".mp4" : "");
    }

    test::TlsServer server;
    std::string png, jpeg, gif, mp4;
};

TEST_F(ImageLoaderTest, OnlyTheThreeExactEndingsFindARequester) {
    const struct {
        const char* path;
        bool taken;
    } cases[] = {{"/a.png", true},  {"/b.jpg", true},   {"/ad.mp4", true},  {"/a.PNG", false},
                 {"/b.Jpg", false}, {"/b.jpeg", false}, {"/ad.MP4", false}, {"/c.gif", false}};
    for (const auto& c : cases) {
        logs->Clear();
        // The first call returns null for accepted addresses too, because their download has just
        // begun. The log line is what tells a refused address from an accepted one, and "/a.PNG"
        // shows that case matters.
        EXPECT_EQ(Loader().GetImageOrLoad(Url(c.path)), nullptr) << c.path;
        EXPECT_EQ(logs->Contains("ImageLoader: Could not find requester for " + Url(c.path)), !c.taken) << c.path;
    }
    AwaitDownloads();
    EXPECT_EQ(RequestsFor("/a.PNG") + RequestsFor("/b.jpeg") + RequestsFor("/c.gif"), 0u);
}

TEST_F(ImageLoaderTest, APictureIsFetchedOnceAnnouncedAndKeptInMemoryAndOnDiskAsPng) {
    std::vector<std::string> announced;
    // Registered before the first request so that the announcement cannot be missed. It carries
    // the address first and the loaded resource second.
    EventManager::Instance().AddEventListener(Constant::Event::ImageLoaded,
                                              {this, "probe", [&](const EventArgs& a) {
                                                   announced.push_back(std::any_cast<std::string>(a.at(0)));
                                                   EXPECT_TRUE(std::any_cast<ResourcePtr>(a.at(1)));
                                               }});
    const std::string jpg = Url("/b.jpg");
    EXPECT_EQ(Loader().GetImageOrLoad(jpg), nullptr);
    logs->Clear();
    EXPECT_EQ(Loader().GetImageOrLoad(jpg), nullptr);  // already on its way: nothing new
    EXPECT_FALSE(logs->Contains("load image from remote"));
    AwaitDownloads();
    EXPECT_EQ(RequestsFor("/b.jpg"), 1u);
    EXPECT_EQ(announced, std::vector<std::string>{jpg});

    // The temporary pointer returned by the call is gone after this line, so the raw pointer
    // relies on the memory cache holding the picture.
    auto* picture = dynamic_cast<TextureResource*>(Loader().GetImageOrLoad(jpg).get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texture->width(), 8);
    auto sprite = picture->CreateSprite();
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 8);
    EXPECT_TRUE(logs->Contains("ImageLoader: load image from memory, url=" + jpg));

    // Stored under the bare SHA-1 name, as PNG.
    const std::string file = Loader().GetCachePath(jpg);
    ASSERT_TRUE(std::filesystem::exists(file));
    // A PNG file starts with one non-text byte followed by the letters PNG, hence the offset of 1.
    // The server sent a JPEG, so this proves the conversion.
    EXPECT_EQ(test::MediaFiles::Read(file).substr(1, 3), "PNG");
    EXPECT_EQ(UserPrefs::GetCollectionAsList(ImageLoader::LocalCacheKey), std::vector<std::string>{jpg});

    Relaunch();
    logs->Clear();
    // A relaunch empties the memory cache, so the picture has to come from disk. Passing false
    // asks for what is cached without starting a download, and the request count below stays at 1.
    EXPECT_TRUE(dynamic_cast<TextureResource*>(Loader().GetImageAutoLoad(jpg, false).get()));
    EXPECT_TRUE(logs->Contains("ImageLoader: load image from local, url=" + jpg));
    EXPECT_EQ(RequestsFor("/b.jpg"), 1u);
}

TEST_F(ImageLoaderTest, ASavedVideoIsPlayedFromItsFileAndKeepsNoBytes) {
    const std::string url = Url("/ad.mp4");
    EXPECT_FALSE(Loader().HasFileInRAM(url));
    Loader().Preload(url);
    AwaitDownloads();
    auto* video = dynamic_cast<VideoResource*>(Loader().GetImageAutoLoad(url, false).get());
    ASSERT_NE(video, nullptr);
    EXPECT_TRUE(video->isLocal);
    // The resource holds the path of the saved file instead of the video's bytes, so a large video
    // does not take up memory while it is cached.
    EXPECT_TRUE(video->VideoData.empty());
    EXPECT_EQ(video->VideoUrl(), CacheFile(url));
    EXPECT_EQ(test::MediaFiles::Read(video->VideoUrl()), mp4);
    EXPECT_TRUE(logs->Contains("video download success,url=" + url));

    // Twenty pictures push the video out of memory; the disk still has it.
    for (int i = 0; i < ImageLoader::MemoryCacheSize; ++i) {
        // The pictures share their bytes but have different addresses, and the cache is keyed by
        // address. The video was used before all twenty, so it is the entry that has to leave.
        const std::string path = "/p" + std::to_string(i) + ".png";
        server.SetRoute(path, {200, png});
        Loader().Preload(Url(path));
        AwaitDownloads();
    }
    EXPECT_EQ(Loader().MemoryCache().Count(), ImageLoader::MemoryCacheSize);
    EXPECT_FALSE(Loader().MemoryCache().ContainsKey(url));
    // HasFileInRAM is also true for a file that is on disk and no longer in the memory cache.
    EXPECT_TRUE(Loader().HasFileInRAM(url));
    logs->Clear();
    EXPECT_TRUE(Loader().GetImageAutoLoad(url, false));
    EXPECT_TRUE(logs->Contains("load image from local"));
}

TEST_F(ImageLoaderTest, FilesExpire168HoursAfterTheyWereWrittenAtTheNextLaunch) {
    const std::string video = Url("/ad.mp4"), picture = Url("/a.png");
    Loader().Preload(video);
    Loader().Preload(picture);
    AwaitDownloads();
    // Taken after both files are written, so their real age is slightly greater than the offsets
    // below suggest.
    const int64_t written = eng::WallClock::UnixMillis();

    // One hour short of the limit, both files must still load. Reading them here does not renew
    // their age, since the next step counts from the same moment.
    eng::WallClock::SetFixed(written + int64_t(167) * 3600 * 1000);
    Relaunch();
    EXPECT_TRUE(Loader().GetImageAutoLoad(video, false));
    EXPECT_TRUE(Loader().GetImageAutoLoad(picture, false));

    // The extra five seconds put the launch clearly past 168 hours instead of exactly on the
    // limit.
    eng::WallClock::SetFixed(written + int64_t(168) * 3600 * 1000 + 5000);
    Relaunch();
    // Cleared after the relaunch, so the deletion message has to come from the loader's first use
    // in the new launch.
    logs->Clear();
    EXPECT_EQ(Loader().GetImageAutoLoad(video, false), nullptr);
    EXPECT_EQ(Loader().GetImageAutoLoad(picture, false), nullptr);
    EXPECT_TRUE(logs->Contains("ImageLoader: Delete Expire File " + CacheFile(video)));
    EXPECT_FALSE(std::filesystem::exists(CacheFile(video)));
    EXPECT_FALSE(std::filesystem::exists(CacheFile(picture)));

    EXPECT_EQ(Loader().GetImageOrLoad(video), nullptr);  // fetched again
    AwaitDownloads();
    EXPECT_EQ(RequestsFor("/ad.mp4"), 2u);
    EXPECT_TRUE(Loader().HasFileInRAM(video));
}

TEST_F(ImageLoaderTest, ADamagedCacheFileCountsAsMissingAndIsFetchedAgain) {
    const std::string picture = Url("/a.png"), video = Url("/ad.mp4");
    Loader().Preload(picture);
    Loader().Preload(video);
    AwaitDownloads();
    // Each case damages both files differently: cut short, emptied, or replaced by text that is
    // neither a picture nor a video.
    const struct {
        const char* name;
        std::string pictureBytes, videoBytes;
    } cases[] = {
        {"truncated", png.substr(0, png.size() / 2), mp4.substr(0, 200)},
        {"empty", "", ""},
        {"another kind", "<html>", "<html>"},
    };
    // The two preloads above account for the first request of each file. Every case adds one more,
    // so the counts run 2, 3, 4.
    size_t fetched = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(CacheFile(picture), std::ios::binary | std::ios::trunc) << c.pictureBytes; }
        { std::ofstream(CacheFile(video), std::ios::binary | std::ios::trunc) << c.videoBytes; }
        // Without a new launch the intact copies in memory would answer and the damaged files
        // would not be read.
        Relaunch();
        logs->Clear();
        EXPECT_EQ(Loader().GetImageOrLoad(picture), nullptr);
        EXPECT_EQ(Loader().GetImageOrLoad(video), nullptr);
        EXPECT_TRUE(logs->Contains("cannot read preloaded image " + picture + ", exception: "));
        EXPECT_TRUE(logs->Contains("cannot read preloaded image " + video + ", exception: "));
        AwaitDownloads();
        ++fetched;
        EXPECT_EQ(RequestsFor("/a.png"), fetched);
        EXPECT_EQ(RequestsFor("/ad.mp4"), fetched);
        // The new download has replaced the damaged file, which also gives the next case a good
        // entry to damage.
        EXPECT_EQ(test::MediaFiles::Read(CacheFile(video)), mp4);
        EXPECT_TRUE(Loader().GetImageAutoLoad(picture, false));
    }
}

TEST_F(ImageLoaderTest, BrokenIndexEntriesAreDroppedAtStart) {
    const std::string good = Url("/a.png");
    // Holds an empty entry from the leading comma, the good address twice, a word that is no
    // address, and an address whose query hides its ending. One copy of the good address remains,
    // although no file for it was ever downloaded. The value is set before the test first uses the
    // loader, which reads it at its start.
    eng::PlayerPrefs::SetString(ImageLoader::LocalCacheKey,
                                "," + good + ",garbage,https://x.example/a.png?q=1" + "," + good);
    EXPECT_EQ(Loader().GetImageAutoLoad(Url("/zz.mp4"), false), nullptr);
    EXPECT_EQ(Loader().LocalCacheList(), std::vector<std::string>{good});
    EXPECT_TRUE(logs->Contains("drop bad cache entry"));
}

TEST_F(ImageLoaderTest, AFailedOrRefusedDownloadCachesNothingAndTheNextRequestTriesAgain) {
    // One kilobyte over the limit, so the refusal comes from the size.
    const std::string big(TextureRequest::MaxBytes + 1024, 'x');
    server.SetRoute("/gif.png", {200, gif});
    server.SetRoute("/big.png", {200, big});
    server.SetRoute("/moved.png", {302, "", false, "http://127.0.0.1:1/a.png"});
    server.SetRoute("/fail.mp4", {500, ""});
    const struct {
        const char* name;
        std::string url;
        bool reachesServer;
    } cases[] = {
        {"not found", Url("/none.png"), true},        {"a gif", Url("/gif.png"), true},
        {"over the size cap", Url("/big.png"), true}, {"redirected off https", Url("/moved.png"), true},
        {"server error", Url("/fail.mp4"), true},     {"plain http", "http://127.0.0.1:1/a.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one server, so each measures its requests as a difference from this
        // count.
        const size_t before = server.Requests().size();
        EXPECT_EQ(Loader().GetImageOrLoad(c.url), nullptr);
        AwaitDownloads();
        EXPECT_EQ(Loader().GetImageAutoLoad(c.url, false), nullptr);
        EXPECT_FALSE(Loader().HasFileInRAM(c.url));
        // The redirect case also counts one request: the first answer arrives, but its plain http
        // target is not followed. The plain http address is refused before anything is sent.
        EXPECT_EQ(server.Requests().size() - before, c.reachesServer ? 1u : 0u);
        // A failure is not remembered, so asking again sends a second request and the total
        // becomes 2.
        Loader().GetImageOrLoad(c.url);
        AwaitDownloads();
        EXPECT_EQ(server.Requests().size() - before, c.reachesServer ? 2u : 0u);
    }
    EXPECT_TRUE(Loader().LocalCacheList().empty());
}

}  // namespace
