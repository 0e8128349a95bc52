// The self-operated video-ad form on its packaged asset, playing real videos fetched into the ad
// media cache from a loopback HTTPS server: the countdown in real time, the video's end with and
// without a cached end picture, closing, and a tap that opens the ad's landing page in the real web
// view, where the page asks for user information.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "AdsFixture.h"
#include "ads/VideoPlayerUI.h"
#include "android/Kelbo.h"
#include "data/DRVideoConfig.h"
#include "data/ImageLoader.h"
#include "engine/GameObject.h"
#include "engine/net/WebRequest.h"
#include "engine/Screen.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "engine/web/webkit/WebKitView.h"
#include "platform/MediaFiles.h"
#include "support/Packaged.h"
#include "support/TlsServer.h"
#include "support/VirtualDisplay.h"
#include "ui/WebViewController.h"

using namespace RKGame;

namespace {

/// 32x24, 10 pictures a second for 10 s; red rises with time.
const std::string& TenSecondVideo() {
    // Both statics are set up on the first call only, so the video is encoded once per run. The
    // directory comes first because the encoding step writes into it.
    static test::TempDir dir;
    static const std::string bytes = [] {
        const auto out = dir.path() / "ten.mp4";
        const std::string cmd =
            "ffmpeg -hide_banner -loglevel error -y -f lavfi -i "
            "\"nullsrc=s=32x24:r=10:d=10,geq=r='25*T':g=0:b='255-25*T'\" "
            "-pix_fmt yuv420p -c:v libx264 -movflags +faststart '" +
            out.string() + "' > /dev/null 2>&1";
        // The encoder's output is thrown away, so a missing ffmpeg or a failed run shows only in
        // this exit code.
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return test::MediaFiles::Read(out);
    }();
    return bytes;
}

// The page asks for the user information as it loads and writes just the key names, as a JSON
// array, into the log element that the test polls.
constexpr const char* kLanding = R"(<!doctype html><html><body><pre id="log"></pre><script>
function onInfo(info) { document.getElementById('log').textContent = JSON.stringify(Object.keys(info)); }
GameBridge.send('getUserInfo', {callbackId: 'onInfo'});
</script></body></html>)";

// Fixture that serves a video, two end pictures and a landing page over HTTPS. A test makes a
// table row with Row, fills the cache with Fetch, then opens the form with Open and reads what the
// callbacks noted in calls.
class VideoAdForm : public test::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        resources.Write("UI/VideoAd/Surface.rendertexture", test::PackagedResource("UI/VideoAd/Surface.rendertexture"));
        AddForm(10201, "UIVideoPlayer", test::FormRow{.group = "Default"},
                test::PackagedResource("Prefabs/UI/UIVideoPlayer#10201.prefab"));
        CommitContent();
        // Makes downloads accept the certificate of the local server.
        eng::WebRequest::SetTrustAnchors(server.caFile());
        server.SetRoute("/ten.mp4", {200, TenSecondVideo()});
        server.SetRoute("/end.png", {200, test::MediaFiles::Read(test::MediaFiles::Get().png)});
        server.SetRoute("/end.jpg", {200, test::MediaFiles::Read(test::MediaFiles::Get().jpeg)});
        test::TlsServer::Answer landing{200, kLanding};
        landing.contentType = "text/html";
        server.SetRoute("/landing.html", landing);
        // Any path without a route answers 404.
        server.SetAnswer({404, ""});
    }
    void TearDown() override {
        if (ui()) ui()->CloseAllLoadedUIForms();
        // The time scale, the trusted origins and the web view backend are global and changed by
        // single tests, so they are put back here for the next one.
        eng::Time::set_timeScale(1);
        WebViewController::SetTrustedOrigins({});
        eng::WebView::SetBackend(nullptr);
        AdsTest::TearDown();
    }

    /// A row of the "VideoConfig" table for the server's video and this end picture.
    const DRVideoConfig& Row(const std::string& endPic) {
        auto row = std::make_unique<DRVideoConfig>();
        const std::string a = server.address();
        EXPECT_TRUE(row->ParseDataRow("|1|7|1|" + a + "/ten.mp4|" + a + "/landing.html|" +
                                          (endPic.empty() ? "" : a + endPic) + "|ad_7|seven|com.example.seven",
                                      {}));
        // The form's data is created from a pointer to the row, so the fixture owns the rows.
        // Holding them by unique_ptr keeps their addresses fixed when the vector grows.
        rows.push_back(std::move(row));
        return *rows.back();
    }
    ImageLoader& Loader() { return *ImageLoader::Instance(); }
    void Fetch(const std::string& url) {
        Loader().Preload(url);
        // Downloads take real time while frames are simulated, so each frame is followed by a
        // short sleep. 3000 rounds of 2 ms give a download at least 6 s before the wait ends.
        for (int i = 0; i < 3000 && !Loader().RequestingList().empty(); ++i) {
            RunFrames(1, kDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(Loader().HasFileInRAM(url));
    }
    VideoPlayerUI* Form() { return UIComponentExtend::GetUIForm<VideoPlayerUI>(ui(), UIFormType::VideoPlayerUI); }
    /// Opens the form on the row; the callbacks note what they were told.
    void Open(const DRVideoConfig& row) {
        auto* data = VideoPlayerData::Create(&row);
        data->ShownCallBack = [this](const std::string& uid) { calls.push_back("shown " + uid); };
        data->ClickCallBack = [this](const std::string& uid) { calls.push_back("click " + uid); };
        data->CloseCallBack = [this](const std::string& uid) { calls.push_back("close " + uid); };
        data->FailCallBack = [this](const std::string& uid, int code) {
            calls.push_back("fail " + uid + " " + std::to_string(code));
        };
        UIComponentExtend::OpenUIForm(ui(), UIFormType::VideoPlayerUI, std::any(data));
        RunFrames(1, kDt);
    }
    // Counts the SDK records whose "event" parameter matches. A record without that parameter
    // reads as an empty name and is not counted.
    int RecordsNamed(const std::string& event) {
        int n = 0;
        for (const auto& r : eng::java::KelboSdk::Snapshot().records)
            if (r.params.value("event", "") == event) ++n;
        return n;
    }
    // Red of the pixel in the middle of the 32x24 picture, or -1 while the player has no target
    // texture. As red grows by 25 per second of video, it tells how far playback has come.
    int Red() {
        auto& t = Form()->Player()->targetTexture();
        return t ? t->GetPixel32(16, 12).r : -1;
    }

    test::TlsServer server;
    std::vector<std::unique_ptr<DRVideoConfig>> rows;
    std::vector<std::string> calls;
};

// A video that is not cached is never waited for. The form reports failure with code 0, closes
// without an impression, and leaves the download in the request list for a later try.
TEST_F(VideoAdForm, AnUncachedVideoFailsClosesAndStartsItsDownload) {
    const DRVideoConfig& row = Row("");
    Open(row);
    EXPECT_EQ(calls, std::vector<std::string>{"fail 7 0"});
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(RecordsNamed("self_ad_impression"), 0);
    EXPECT_EQ(Loader().RequestingList(), std::vector<std::string>{row.Url()});
}

// The countdown lasts 20 s and the video 10 s. Without a usable end picture the form stays locked
// after the video ends, until the countdown itself runs out.
TEST_F(VideoAdForm, WithoutAnEndPictureTheCountdownDecidesEvenAfterTheVideoEnded) {
    const struct {
        const char* name;
        std::string endPic;
    } cases[] = {{"none", ""}, {"a jpg is never shown", "/end.jpg"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DRVideoConfig& row = Row(c.endPic);
        Fetch(row.Url());
        // The jpg is put in the cache on purpose, so its not being shown is due to its type and
        // not to a missing file.
        if (!c.endPic.empty()) Fetch(row.EndPic());
        calls.clear();
        Open(row);
        ASSERT_NE(Form(), nullptr);
        EXPECT_EQ(calls, std::vector<std::string>{"shown 7"});
        EXPECT_EQ(Form()->Url(), Loader().GetCachePath(row.Url()) + ".mp4");
        // After 10.5 s the video is over and about 10 s remain; the 9.7 s further on bring the
        // total to 20.2 s, just past the end.
        RunSeconds(10.5f);
        EXPECT_TRUE(Form()->Player()->isPrepared());
        EXPECT_FALSE(Form()->Player()->isPlaying());  // the video ended
        EXPECT_FALSE(Form()->IsFinished());
        EXPECT_NEAR(Form()->SecondsLeft(), 10, 1);
        Form()->OnClickClose();  // ignored while counting
        ASSERT_NE(Form(), nullptr);
        RunSeconds(9.7f);
        EXPECT_TRUE(Form()->IsFinished());
        EXPECT_EQ(Form()->SecondsLeft(), 0);
        Form()->OnClickClose();
        EXPECT_EQ(Form(), nullptr);
        EXPECT_EQ(calls.back(), "close 7");
    }
}

TEST_F(VideoAdForm, ACachedPngEndPictureReplacesTheVideoAtItsEndAndClosingWorksAtOnce) {
    const DRVideoConfig& row = Row("/end.png");
    Fetch(row.Url());
    Fetch(row.EndPic());
    Open(row);
    ASSERT_NE(Form(), nullptr);
    // Just past the video's 10 s. The end picture finishes the countdown early, so 0 s are left
    // where the case without a picture still has about 10.
    RunSeconds(10.3f);
    EXPECT_TRUE(Form()->IsFinished());
    EXPECT_EQ(Form()->SecondsLeft(), 0);
    auto* end = Form()->gameObject()->transform()->Find("EndPic")->gameObject();
    EXPECT_TRUE(end->activeSelf());
    ASSERT_TRUE(end->GetComponent<eng::Image>()->sprite());
    EXPECT_EQ(end->GetComponent<eng::Image>()->sprite()->rect().width, 8);
    // The player's object is switched off, so the last video picture does not stay visible with
    // the end picture.
    EXPECT_FALSE(Form()->Player()->gameObject()->activeSelf());
    Form()->OnClickClose();
    EXPECT_EQ(Form(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"shown 7", "close 7"}));
}

TEST_F(VideoAdForm, TheCountdownRunsInRealTimeWhileTheGameIsStopped) {
    const DRVideoConfig& row = Row("");
    Fetch(row.Url());
    // Stopped before the form opens, so the whole countdown runs without scaled time. After 5.2 s,
    // 14.8 s remain and the form shows 15; at 20.2 s it is finished.
    eng::Time::set_timeScale(0);
    Open(row);
    RunSeconds(5.2f);
    EXPECT_EQ(Form()->SecondsLeft(), 15);
    RunSeconds(15.0f);
    EXPECT_TRUE(Form()->IsFinished());
}

// Done when: a cached video plays (its pictures change), a tap opens the landing page in the real
// web view, and the page asks for user information and gets the six keys in order.
TEST_F(VideoAdForm, ATapDuringTheCountdownOpensTheLandingPageWhichGetsTheUserInformation) {
    std::string why;
    // The web view needs a display. Without one the test is skipped with the reason, before any
    // web view setting is touched.
    if (test::VirtualDisplay::Ensure(&why).empty()) GTEST_SKIP() << why;
    eng::WebKitViews::Install();
    // The web view gets the server's certificate separately; the trust set in SetUp is for
    // WebRequest.
    eng::WebKitViews::TrustCertificate(server.caFile(), "127.0.0.1");
    WebViewController::SetTrustedOrigins({server.address()});

    const DRVideoConfig& row = Row("");
    Fetch(row.Url());
    Open(row);
    ASSERT_NE(Form(), nullptr);
    RunSeconds(0.5f);
    const int early = Red();
    RunSeconds(3.0f);
    const int later = Red();
    // Between the two readings lie 3 s of video, so red should rise by about 75. Asking for more
    // than 40 leaves room for compression and timing.
    EXPECT_GT(later, early + 40) << early << " -> " << later;  // decoded pictures move on
    EXPECT_EQ(RecordsNamed("self_ad_impression"), 1);

    // A tap in the middle of the ad.
    auto* root = Form()->gameObject();
    // The tap is sent through the UI event system and not to a handler directly, so it needs a
    // raycaster on the form and an EventSystem in the scene.
    if (!root->GetComponent<eng::GraphicRaycaster>()) root->AddComponent<eng::GraphicRaycaster>();
    eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    Tap({float(eng::Screen::width()) / 2, float(eng::Screen::height()) / 2});
    ASSERT_NE(Form(), nullptr);  // a click does not close
    EXPECT_EQ(calls, (std::vector<std::string>{"shown 7", "click 7"}));
    EXPECT_EQ(RecordsNamed("self_ad_click"), 1);
    auto* controller = WebViewController::Instance();
    ASSERT_TRUE(controller->IsOpen());

    std::string keys;
    // The page loads in real time, so the loop sleeps 5 ms per frame and waits at least 20 s in
    // all before giving up. It asks the page on every 20th round only, and skips rounds in which
    // no web view exists yet. It ends once device_id, the last of the keys, has arrived.
    for (int i = 0; i < 4000 && keys.find("device_id") == std::string::npos; ++i) {
        RunFrames(1, kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (i % 20 || !controller->webView()) continue;
        // The script returns an empty text while the page has no log element, so an early question
        // just leaves the loop waiting.
        controller->webView()->EvaluateJavaScript(
            "document.getElementById('log') ? "
            "document.getElementById('log').textContent : ''",
            [&](const std::string& code, const std::string& data) {
                if (code == "0") keys = data;
            });
    }
    // Object.keys lists names in the order they were added, so this checks the order of the six
    // keys as well as their presence.
    EXPECT_EQ(keys, R"(["auth_token","server","version","init_version","language","device_id"])");
    // Closed here, while the web view backend is still installed; TearDown removes it.
    controller->OnClose();
}

}  // namespace
