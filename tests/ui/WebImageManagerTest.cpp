// The web-image cache against a loopback HTTPS server: the per-frame budget and the back-off of the
// download queue, GIF answers, the index written on pause and read at start, expiry on the wall
// clock, and the loaders that show the pictures.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "data/UserPrefs.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Texture2D.h"
#include "platform/MediaFiles.h"
#include "support/GameServices.h"
#include "support/Headless.h"
#include "support/TlsServer.h"
#include "ui/WebImageManager.h"

using namespace RKGame;
using Answer = test::TlsServer::Answer;

namespace {

// The manager is static, so every test starts and ends with Reset and gets a server of its own.
// Queued downloads move on only while a test steps frames, so a check placed before the first step
// sees the waiting state.
class WebImageManagerTest : public test::WithGameServices<test::Headless> {
protected:
    void SetUp() override {
        Headless::SetUp();
        WebImageManager::Reset();
        // The server's own CA file goes to WebRequest before the first download, so that its
        // certificate can be verified.
        eng::WebRequest::SetTrustAnchors(server.caFile());
        const auto& m = test::MediaFiles::Get();
        png = test::MediaFiles::Read(m.png);
        server.SetRoute("/a.png", {200, png});
        server.SetRoute("/b.png", {200, png});
        server.SetRoute("/anim.gif", {200, test::MediaFiles::Read(m.gif)});
        // The answer for paths without a route, which is how /missing.png comes to fail with 404.
        server.SetAnswer({404, "gone"});
        // Eight is the number of downloads one frame may start; the tests that restart the manager
        // pass the same value.
        WebImageManager::Init(8);
    }
    void TearDown() override {
        WebImageManager::Reset();
        // The expiry test fixes the static clock, and a later test would go on living in that
        // moment without this.
        eng::WallClock::UseSystem();
        Headless::TearDown();
    }
    std::string Url(const std::string& path) const { return server.address() + path; }
    /// One frame of `dt` seconds and the end-of-frame pass.
    void Step(float dt = 0.1f) {
        RunFrames(1, dt);
        WebImageManager::LateUpdate();
    }
    /// Steps (a little wall time apart) until `done` holds; bounded.
    bool StepUntil(const std::function<bool()>& done, float dt = 0.1f) {
        // Two times pass here: `dt` is what the frame sees, while the sleep gives the server real
        // time to answer. With the default step the bound is 200 s of frame time but at least 4 s
        // of real sleep.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Step(dt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Asked once more so that a condition met by the very last step still counts.
        return done();
    }
    // Empty means that nothing waits any more, not that every picture arrived: a GIF leaves the
    // queue too and caches nothing.
    bool QueueEmpty() { return WebImageManager::LoadingImages().empty(); }
    CommonImageLoader* MakeLoader() {
        auto* go = eng::GameObject::Create("Loader", nullptr, *eng::TypeOf<eng::RectTransform>());
        auto* raw = go->AddComponent<eng::RawImage>();
        auto* loader = go->AddComponent<CommonImageLoader>();
        loader->set_Image(raw);
        loader->set_DefaultTexture(defaultTexture);
        return loader;
    }

    test::TlsServer server;
    std::string png;
    // Three pixels wide against the eight of the test picture, so the width alone tells which of
    // them a loader shows.
    std::shared_ptr<eng::Texture2D> defaultTexture = std::make_shared<eng::Texture2D>(3, 3);
};

TEST_F(WebImageManagerTest, OneFrameStartsAtMostTheBudgetOfDownloads) {
    for (int i = 0; i < 10; ++i) {
        server.SetRoute("/slow" + std::to_string(i) + ".png", Answer{200, "", true});
        WebImageManager::Preload(Url("/slow" + std::to_string(i) + ".png"));
    }
    Step();
    int started = 0;
    // Www is set once a request has been started. Of ten entries one pass gives eight a request
    // and leaves two without, yet all ten still count as loading.
    for (const auto& e : WebImageManager::LoadingImages()) started += e->Www != nullptr;
    EXPECT_EQ(started, 8);
    EXPECT_EQ(WebImageManager::LoadingImages().size(), 10u);
}

TEST_F(WebImageManagerTest, AnEntryInBackOffAtTheHeadHoldsBackTheEntriesBehindIt) {
    WebImageManager::Preload(Url("/missing.png"));
    // front() can be read throughout, because a failed entry keeps its place at the head of the
    // queue.
    ASSERT_TRUE(StepUntil([] { return WebImageManager::LoadingImages().front()->ErrorTimer > 0; }));
    EXPECT_TRUE(logs->Contains("Image " + Url("/missing.png") + " download failed with error  HTTP/1.1 404"));
    WebImageManager::Preload(Url("/a.png"));
    const auto behind = WebImageManager::Find(Url("/a.png"));
    // The two steps add up to 0.4 s and must end before the back-off does, or the checks below
    // would meet a started download.
    Step(0.2f);
    Step(0.2f);
    EXPECT_EQ(behind->Www, nullptr);  // the walk ends at the head while its timer runs
    EXPECT_FALSE(behind->Texture);
    ASSERT_TRUE(StepUntil([&] { return behind->Texture != nullptr; }));
    EXPECT_EQ(WebImageManager::LoadingImages().size(), 1u);  // the failing one goes on trying
    // The first failure, its retry and /a.png make three; further retries may have come in by
    // then, hence "at least".
    EXPECT_GE(server.Requests().size(), 3u);
}

TEST_F(WebImageManagerTest, AGifLeavesTheQueueForGoodAndALaterLoadQueuesAFreshEntry) {
    CommonImageLoader* loader = MakeLoader();
    std::vector<DownloadStatus> errors;
    loader->Load(Url("/anim.gif"), {}, [&](CachedImage&, DownloadStatus s) { errors.push_back(s); });
    EXPECT_EQ(loader->Image()->texture(), defaultTexture);
    const auto first = WebImageManager::Find(Url("/anim.gif"));
    ASSERT_TRUE(StepUntil([&] { return QueueEmpty(); }));
    // Comparing the whole vector also proves that the error callback ran just once.
    EXPECT_EQ(errors, std::vector<DownloadStatus>{DownloadStatus::FormatNotSupported});
    EXPECT_TRUE(logs->Contains("download failed - texture is a gif"));
    EXPECT_TRUE(WebImageManager::CachedImages().empty());
    // One second of frame time in which a retry would show up as a second request.
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(server.Requests().size(), 1u);  // never retried

    loader->Load(Url("/anim.gif"));
    ASSERT_EQ(WebImageManager::LoadingImages().size(), 1u);
    EXPECT_NE(WebImageManager::LoadingImages().front(), first);
}

TEST_F(WebImageManagerTest, PreloadOfAnIndexedUrlCallsBackAtOnceEvenWithoutATexture) {
    WebImageManager::Preload(Url("/a.png"));
    int calls = 0;
    // The URL is already queued, so no second entry is made and the callback runs inside Preload,
    // before any frame and so before there is a texture.
    WebImageManager::Preload(Url("/a.png"), [&](CachedImage& e) {
        ++calls;
        EXPECT_FALSE(e.Texture);
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(WebImageManager::LoadingImages().size(), 1u);
}

TEST_F(WebImageManagerTest, ASaveListsEachUrlOnceAndTheNextStartShowsItWithoutDownloading) {
    CommonImageLoader* loader = MakeLoader();
    WebImageManager::Preload(Url("/a.png"));
    Step();  // its download runs: a Load now makes a second entry for the URL
    loader->Load(Url("/a.png"));
    EXPECT_EQ(loader->Image()->texture(), defaultTexture);
    ASSERT_TRUE(StepUntil([&] { return QueueEmpty(); }));
    // Both entries of the one URL end up cached; the index written below must still name it once.
    ASSERT_EQ(WebImageManager::CachedImages().size(), 2u);

    WebImageManager::SaveCachedImages();
    EXPECT_EQ(UserPrefs::GetCollectionAsList(WebImageManager::UrlsPref), std::vector<std::string>{Url("/a.png")});
    const auto file = WebImageManager::Find(Url("/a.png"))->CacheFilePath;
    // The file holds the bytes as the server sent them, not a picture encoded again.
    EXPECT_EQ(test::MediaFiles::Read(file), png);

    // Reset drops the entries in memory, so what Init finds can come only from the saved index and
    // the files.
    WebImageManager::Reset();
    WebImageManager::Init(8);
    ASSERT_EQ(WebImageManager::CachedImages().size(), 1u);
    CommonImageLoader* later = MakeLoader();
    later->Load(Url("/a.png"));
    ASSERT_TRUE(later->Image()->texture());
    EXPECT_EQ(later->Image()->texture()->width(), 8);
    EXPECT_TRUE(logs->Contains("Loading cached image: " + Url("/a.png")));
    // Both requests belong to the two entries of the first run; the restart added none.
    EXPECT_EQ(server.Requests().size(), 2u);
}

TEST_F(WebImageManagerTest, ADownloadedPictureGoesToEveryWaitingLoader) {
    CommonImageLoader* one = MakeLoader();
    CommonImageLoader* two = MakeLoader();
    // No frame runs between the two loads, so both loaders are waiting when the picture arrives.
    one->Load(Url("/b.png"));
    two->Load(Url("/b.png"));
    EXPECT_EQ(one->Image()->texture(), defaultTexture);
    ASSERT_TRUE(StepUntil([&] { return QueueEmpty(); }));
    ASSERT_TRUE(one->Image()->texture());
    EXPECT_NE(one->Image()->texture(), defaultTexture);
    EXPECT_EQ(one->Image()->texture()->width(), 8);
    ASSERT_TRUE(two->Image()->texture());
    EXPECT_EQ(two->Image()->texture()->width(), 8);
}

TEST_F(WebImageManagerTest, StartSkipsMissingAndDamagedFilesAndDeletesTheDamaged) {
    // Undoes the Init of SetUp, so that the index and the files can be laid out before the start
    // under test.
    WebImageManager::Reset();
    const std::string missing = Url("/gone.png"), damaged = Url("/cut.png");
    // Never queued; it only supplies the path at which the manager looks for this URL's file.
    const CachedImage probe(damaged);
    // An ofstream creates no folders. The stream below is a temporary, closed at the end of its
    // statement, so the half picture is on disk before Init reads it.
    std::filesystem::create_directories(WebImageManager::CacheFolder());
    { std::ofstream(probe.CacheFilePath, std::ios::binary) << png.substr(0, png.size() / 2); }
    // Three cases: a URL without a file, an empty entry and a file cut in half. None of them may
    // become a cached image.
    UserPrefs::SetCollection(WebImageManager::UrlsPref, std::vector<std::string>{missing, "", damaged});
    WebImageManager::Init(8);
    EXPECT_TRUE(logs->Contains("cannot read preloaded image " + missing + ", exception: "));
    EXPECT_TRUE(logs->Contains("cannot read preloaded image " + damaged + ", exception: "));
    EXPECT_EQ(WebImageManager::Find(missing), nullptr);
    EXPECT_EQ(WebImageManager::Find(damaged), nullptr);
    EXPECT_TRUE(WebImageManager::CachedImages().empty());
    EXPECT_FALSE(std::filesystem::exists(probe.CacheFilePath));
}

TEST_F(WebImageManagerTest, AFileOlderThanSevenDaysIsDeletedAndUnlistedAtTheNextSave) {
    WebImageManager::Preload(Url("/a.png"));
    ASSERT_TRUE(StepUntil([&] { return QueueEmpty(); }));
    WebImageManager::SaveCachedImages();
    const auto entry = WebImageManager::Find(Url("/a.png"));
    ASSERT_TRUE(std::filesystem::exists(entry->CacheFilePath));

    // One minute short of expiry, counted from now. The file was written a moment earlier, and the
    // minute leaves room for that; the Advance below then goes one minute past the limit.
    eng::WallClock::SetFixed(eng::WallClock::UnixMillis() + CachedImage::CacheExpiryMillis - 60000);
    WebImageManager::SaveCachedImages();
    EXPECT_TRUE(std::filesystem::exists(entry->CacheFilePath));

    eng::WallClock::Advance(120000);
    WebImageManager::SaveCachedImages();
    EXPECT_TRUE(logs->Contains("HasExpired(): File outdated time now"));
    EXPECT_FALSE(std::filesystem::exists(entry->CacheFilePath));
    EXPECT_TRUE(UserPrefs::GetCollectionAsList(WebImageManager::UrlsPref).empty());
    // The save drops the entry from the manager as well as its file, so a later Load would not
    // find it.
    EXPECT_EQ(WebImageManager::Find(Url("/a.png")), nullptr);
    EXPECT_TRUE(entry->Texture);  // kept in memory
}

TEST_F(WebImageManagerTest, ALocalPathLoadsFromTheResourcesFolderOrFallsBackToTheDefault) {
    // The file has an extension, the path given to Load has none.
    resources.Write("Pics/Local.png", png);
    CommonImageLoader* loader = MakeLoader();
    loader->Load("Pics/Local");
    ASSERT_TRUE(loader->Image()->texture());
    EXPECT_EQ(loader->Image()->texture()->width(), 8);
    // The same loader again, so the default has to replace a picture already shown.
    loader->Load("Pics/None");
    EXPECT_EQ(loader->Image()->texture(), defaultTexture);
    EXPECT_TRUE(logs->Contains("There was no texture in resources folder on path Pics/None!"));
    EXPECT_TRUE(QueueEmpty());
}

}  // namespace
