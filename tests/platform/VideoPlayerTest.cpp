// The video player on the frame loop's clock, without a window: what it shows and reports as the
// clock moves, at normal and double speed, looping, paused and with the game's time stopped, and how
// it refuses what it cannot play.
#include <gtest/gtest.h>

#include <fstream>

#include "MediaFiles.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Player.h"
#include "engine/Resources.h"
#include "engine/ui/Image.h"
#include "engine/video/VideoPlayer.h"
#include "support/Headless.h"

namespace {

using eng::VideoPlayer;

// Counts the events of the players a test makes. The counters belong to the fixture, not to a
// player, so with several players they add up until a test clears them.
class VideoPlayerTest : public test::Headless {
protected:
    // Playing on awake is turned off so that the clock starts only when a test asks, and the
    // listeners are attached before that, so no event is missed. The reference holds as long as
    // the player's game object does.
    VideoPlayer& Make(const std::string& url) {
        auto* v = eng::GameObject::Create("Video")->AddComponent<VideoPlayer>();
        v->set_playOnAwake(false);
        v->set_url(url);
        v->prepareCompleted.AddListener([this](VideoPlayer&) { ++prepared; });
        v->started.AddListener([this](VideoPlayer&) { ++started; });
        v->loopPointReached.AddListener([this](VideoPlayer&) { ++loops; });
        v->errorReceived.AddListener([this](VideoPlayer&, const std::string& why) { errors.push_back(why); });
        return *v;
    }
    /// The red of the picture's middle: the ramp video's clock, 255 * t / 2.
    static int Red(const VideoPlayer& v) { return v.targetTexture()->GetPixel32(16, 12).r; }

    int prepared = 0, started = 0, loops = 0;
    std::vector<std::string> errors;
};

TEST_F(VideoPlayerTest, PicturesFollowTheVideoClockInRealTimeUntilTheEnd) {
    VideoPlayer& v = Make(test::MediaFiles::Get().ramp.string());
    eng::Time::set_timeScale(0);  // the game's time stopped does not hold the video
    v.Play();
    // Play only asks for the video; opening it waits for the next frame.
    EXPECT_FALSE(v.isPrepared());
    // This frame prepares and starts the video but does not move its clock: the picture is still
    // 0, and the times below count from here.
    player->Frame(0.1f);
    ASSERT_TRUE(v.isPrepared());
    EXPECT_TRUE(v.isPlaying());
    EXPECT_EQ(prepared, 1);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(v.length(), 2.0, 0.01);
    // Twenty pictures in two seconds, so ten a second; the frame checks below rest on that rate.
    EXPECT_EQ(v.frameCount(), 20);
    EXPECT_EQ(v.width(), 32);
    EXPECT_EQ(v.targetTexture()->width(), 32);
    EXPECT_EQ(v.frame(), 0);
    EXPECT_LT(Red(v), 20);

    int lastRed = Red(v);
    int64_t lastFrame = 0;
    // Seven steps reach 1.75 s, one short of the end, so the video must still be playing and no
    // loop point may have been reported.
    for (int i = 1; i <= 7; ++i) {
        player->Frame(0.25f);
        SCOPED_TRACE(v.time());
        EXPECT_NEAR(v.time(), 0.25 * i, 1e-4);
        // The picture is the last one begun: 0.25 s gives 2, 0.5 s gives 5. The small addition
        // keeps a time a hair below a whole picture from being cut to the one before.
        EXPECT_EQ(v.frame(), int64_t(v.time() * 10 + 1e-6));
        EXPECT_GT(v.frame(), lastFrame);
        // Expected from the picture number and not from the time, since the colour holds until the
        // next picture: picture 5 gives 255 * 5 / 20, about 64.
        EXPECT_NEAR(Red(v), 255.0 * double(v.frame()) / 20.0, 12.0);
        EXPECT_GT(Red(v), lastRed);
        lastRed = Red(v);
        lastFrame = v.frame();
        EXPECT_TRUE(v.isPlaying());
        EXPECT_EQ(loops, 0);
    }
    player->Frame(0.25f);  // 2.0 s: the end
    EXPECT_FALSE(v.isPlaying());
    // Reaching the end stops playing but keeps the video prepared, with the clock held at the full
    // length and the last picture, number 19, in place.
    EXPECT_TRUE(v.isPrepared());
    EXPECT_EQ(loops, 1);
    EXPECT_DOUBLE_EQ(v.time(), v.length());
    EXPECT_EQ(v.frame(), 19);
    player->Frame(1.0f);
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(v.frame(), 19);  // the last picture stays

    v.Play();  // again from the start
    player->Frame(0.05f);
    EXPECT_TRUE(v.isPlaying());
    EXPECT_EQ(started, 2);
    EXPECT_LT(v.time(), 0.1);
    EXPECT_LT(Red(v), 20);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, SpeedPauseLoopAndSeekMoveTheClockAsAsked) {
    VideoPlayer& v = Make("file://" + test::MediaFiles::Get().ramp.string());
    auto target = std::make_shared<eng::RenderTexture>(8, 4);
    v.set_targetTexture(target);
    v.set_playbackSpeed(2);
    v.Prepare();
    player->Frame(0.1f);
    ASSERT_TRUE(v.isPrepared());
    EXPECT_FALSE(v.isPlaying());  // prepared only
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(target->width(), 8);  // the picture is scaled into the target's size

    v.Play();
    // Half a second at double speed moves the clock by one second.
    player->Frame(0.5f);
    EXPECT_NEAR(v.time(), 1.0, 1e-4);
    v.Pause();
    EXPECT_TRUE(v.isPaused());
    player->Frame(0.5f);
    EXPECT_NEAR(v.time(), 1.0, 1e-4);

    v.set_isLooping(true);
    v.Play();
    // From 1.0 s, two frames of 0.3 s at double speed lead to 2.2 s. The 0.2 s past the end
    // carries over into the next round instead of being dropped, so picture 2 is due.
    player->Frame(0.3f);
    player->Frame(0.3f);  // 2.2 s: round again
    EXPECT_TRUE(v.isPlaying());
    EXPECT_EQ(loops, 1);
    EXPECT_NEAR(v.time(), 0.2, 1e-3);
    EXPECT_EQ(v.frame(), 2);
    EXPECT_LT(Red(v), 60);

    // Seeking takes effect at once, without a frame in between: 1.5 s at ten pictures a second is
    // picture 15.
    v.set_time(1.5);
    EXPECT_EQ(v.frame(), 15);
    v.set_time(0.5);  // backwards
    EXPECT_EQ(v.frame(), 5);

    target->Release();
    EXPECT_FALSE(target->IsCreated());
    EXPECT_EQ(int(target->GetPixel32(4, 2).a), 0);
    // Unlike Pause, Stop gives up the preparation and sets the clock back to 0.
    v.Stop();
    EXPECT_FALSE(v.isPrepared());
    EXPECT_FALSE(v.isPlaying());
    EXPECT_EQ(v.time(), 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerTest, AnAssetsPlayerAndRawImageShareTheRenderTextureTheyBothName) {
    resources.Write("Video/Surface.rendertexture", R"({"width": 16, "height": 12})");
    resources.Write("Video/Broken.rendertexture", R"({"width": 0, "height": 12})");
    // The path goes through the JSON writer, which quotes and escapes it; backslashes in a path
    // would otherwise break the prefab's text.
    resources.Write("Video/Ad.prefab", R"({"name": "Ad", "rectTransform": true, "components": [
        {"type": "RawImage", "texture": "Video/Surface"},
        {"type": "VideoPlayer", "targetTexture": "Video/Surface", "playOnAwake": false, "url": )" +
                                           eng::Json(test::MediaFiles::Get().ramp.string()).dump() + "}]}");
    auto* prefab = eng::Resources::Load<eng::GameObject>("Video/Ad");
    ASSERT_NE(prefab, nullptr);
    eng::GameObject* ad = eng::Instantiate(*prefab);
    auto* image = ad->GetComponent<eng::RawImage>();
    auto* video = ad->GetComponent<VideoPlayer>();
    ASSERT_TRUE(image && video && video->targetTexture());
    // Compares the pointers: both components must hold the very same texture, or the image would
    // not show what the player draws.
    EXPECT_EQ(image->texture().get(), video->targetTexture().get());
    EXPECT_EQ(image->texture()->width(), 16);

    video->Play();
    // The first frame prepares and starts; only the second moves the clock, to 1.0 s and so to
    // picture 10.
    player->Frame(0.1f);
    player->Frame(1.0f);
    EXPECT_EQ(video->frame(), 10);
    EXPECT_NEAR(image->texture()->GetPixel32(8, 6).r, 255.0 * 10 / 20, 12.0);  // what the image shows

    // A width of 0 makes the load give null, and the log names the asset.
    EXPECT_EQ(eng::Resources::Load<eng::RenderTexture>("Video/Broken"), nullptr);
    EXPECT_TRUE(logs->Contains("RenderTexture 'Video/Broken'"));
}

TEST_F(VideoPlayerTest, WhatCannotBePlayedIsReportedAndLogged) {
    const std::string mp4 = test::MediaFiles::Read(test::MediaFiles::Get().ramp);
    // Makes sure that cutting at 600 bytes really shortens the file; otherwise the "cut short"
    // case would play a whole video.
    ASSERT_GT(mp4.size(), 600u);
    const auto truncated = userDir.Write("cut.mp4", mp4.substr(0, 600));
    const auto text = userDir.Write("page.mp4", "<html>not a video</html>");
    const auto empty = userDir.Write("empty.mp4", "");
    const struct {
        const char* name;
        std::string url;
    } cases[] = {
        {"no file set", ""},
        {"missing file", (userDir.path() / "none.mp4").string()},
        {"not a video", text.string()},
        {"cut short", truncated.string()},
        {"a remote address", "https://127.0.0.1:1/ad.mp4"},
        {"an empty file", empty.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the single error expected below, and its line in the log,
        // belong to this player.
        errors.clear();
        logs->Clear();
        VideoPlayer& v = Make(c.url);
        v.Play();
        player->Frame(0.1f);
        // The second frame checks that a failed player does not report the same error again.
        player->Frame(0.1f);
        EXPECT_FALSE(v.isPrepared());
        EXPECT_FALSE(v.isPlaying());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(logs->Contains("VideoPlayer: cannot play"));
        EXPECT_TRUE(logs->Contains(errors[0]));
        // Takes the failed player away, so it is not left over when the next case runs its frames.
        eng::Destroy(v.gameObject());
    }
    // This counter is not cleared in the loop, so one check covers all the cases.
    EXPECT_EQ(prepared, 0);
}

}  // namespace
