#pragma once
// Plays a video file into a render texture. The video's clock runs in real time (neither scaled nor
// capped) times the playback speed and moves at the start of every frame, the same with or
// without a window: the picture shown is the last one due by that clock. Preparing opens the file and
// shows the first picture in the next frame; events are raised from there too. The sound track is
// not played.
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/UiEvent.h"
#include "engine/video/VideoDecoder.h"

namespace eng {

class VideoPlayer : public Component {
    ENG_TYPE(VideoPlayer, Component)
public:
    static void Reflect(Reflector<VideoPlayer>& r);
    ~VideoPlayer() override;
    bool ReceivesUpdates() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    /// A file path (or "file://" address) of an MP4 video; other addresses are refused when preparing.
    const std::string& url() const { return url_; }
    void set_url(std::string url);  ///< stops what played before
    bool isLooping() const { return isLooping_; }
    void set_isLooping(bool loop) { isLooping_ = loop; }
    float playbackSpeed() const { return playbackSpeed_; }
    void set_playbackSpeed(float speed);  ///< 0..10
    bool playOnAwake() const { return playOnAwake_; }
    void set_playOnAwake(bool p) { playOnAwake_ = p; }
    /// Where the pictures go; one of the video's size is made at preparation when none is set.
    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void set_targetTexture(std::shared_ptr<RenderTexture> t) { target_ = std::move(t); }

    /// Opens the video and shows its first picture in the next frame.
    void Prepare();
    /// Plays from where it stands (from the start once it has ended); prepares first when needed.
    void Play();
    void Pause();
    /// Ends playback and closes the file; the texture keeps the last picture.
    void Stop();

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return prepared_ && !playing_ && !ended_ && pauseAsked_; }
    /// Seconds into the video by its clock.
    double time() const { return time_; }
    /// Moves the clock (clamped to the video); the picture follows in the next frame.
    void set_time(double seconds);
    double length() const { return decoder_.length(); }  ///< 0 until prepared
    int64_t frame() const { return frame_; }             ///< index of the picture shown, -1 before the first
    int64_t frameCount() const { return decoder_.frameCount(); }
    double frameRate() const { return decoder_.frameRate(); }
    int width() const { return decoder_.width(); }
    int height() const { return decoder_.height(); }

    UiEvent<VideoPlayer&> prepareCompleted;
    UiEvent<VideoPlayer&> started;
    /// At the end of the video, looping or not.
    UiEvent<VideoPlayer&> loopPointReached;
    UiEvent<VideoPlayer&, const std::string&> errorReceived;

private:
    friend struct VideoPlayers;
    /// One step of the clock: prepares, plays on by `seconds`, raises events.
    void Advance(double seconds);
    bool Open();
    void Fail(const std::string& why);
    void Track(bool on);
    /// Shows every picture due by the clock; false when the stream has no more.
    bool CatchUp();
    void Draw();

    std::string url_;
    bool isLooping_ = false;
    float playbackSpeed_ = 1;
    bool playOnAwake_ = true;
    std::shared_ptr<RenderTexture> target_;

    VideoDecoder decoder_;
    bool preparing_ = false, prepared_ = false, playing_ = false, ended_ = false;
    bool playAsked_ = false, pauseAsked_ = false, startedPending_ = false;
    bool pendingFrame_ = false;  ///< a decoded picture waits for its time
    bool tracked_ = false;
    double time_ = 0;
    int64_t frame_ = -1;
    std::vector<uint8_t> pixels_;
};

}  // namespace eng
