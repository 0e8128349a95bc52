#include "engine/EngineTypes.h"
#include "engine/video/VideoPlayer.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Player.h"

namespace eng {

void RegisterVideoTypes() {
    RegisterType<VideoPlayer>();
    RegisterRenderTextureLoader();
}

struct VideoPlayers : PlayerService {
    VideoPlayers() : last(Player::Get().time().realtimeSinceStartup) {
        Player::Get().AddSystem(FramePhase::Input, [this] { Advance(); });
    }

    std::vector<VideoPlayer*> players;  ///< those preparing or playing
    double last;                        ///< real time at the previous pass

    void Advance() {
        // Real time, not capped like the frame's delta: a slow frame must not slow the video.
        const double now = Player::Get().time().realtimeSinceStartup, dt = now - last;
        last = now;
        // An event may stop, start or destroy players; each still tracked moves once.
        std::vector<Ref<VideoPlayer>> moving(players.begin(), players.end());
        for (auto& p : moving)
            if (p && std::find(players.begin(), players.end(), p.get()) != players.end()) p->Advance(dt);
    }
};

namespace {
VideoPlayers* Existing() {
    Player* p = Player::Current();
    return p ? p->FindService<VideoPlayers>() : nullptr;
}
}  // namespace

void VideoPlayer::Reflect(Reflector<VideoPlayer>& r) {
    r.Field("url", &VideoPlayer::url_)
        .Field("isLooping", &VideoPlayer::isLooping_)
        .Field("playOnAwake", &VideoPlayer::playOnAwake_)
        .Property<float>("playbackSpeed", &VideoPlayer::playbackSpeed, &VideoPlayer::set_playbackSpeed)
        .Field("targetTexture", &VideoPlayer::target_);
}

VideoPlayer::~VideoPlayer() {
    if (!tracked_) return;
    if (VideoPlayers* s = Existing()) std::erase(s->players, this);
}

void VideoPlayer::OnEnable() {
    if (playOnAwake_ && !url_.empty()) Play();
}

void VideoPlayer::OnDisable() { Stop(); }

void VideoPlayer::Track(bool on) {
    if (on == tracked_) return;
    if (on) {
        Player::Get().Service<VideoPlayers>().players.push_back(this);
    } else if (VideoPlayers* s = Existing()) {
        std::erase(s->players, this);
    }
    tracked_ = on;
}

void VideoPlayer::set_url(std::string url) {
    if (url == url_) return;
    Stop();
    url_ = std::move(url);
}

void VideoPlayer::set_playbackSpeed(float speed) { playbackSpeed_ = std::clamp(speed, 0.0f, 10.0f); }

void VideoPlayer::Prepare() {
    if (prepared_ || preparing_) return;
    preparing_ = true;
    Track(true);
}

void VideoPlayer::Play() {
    if (!isActiveAndEnabled()) {
        Debug::LogWarning("VideoPlayer.Play: the player on '" + (gameObject() ? gameObject()->name() : std::string()) +
                          "' is disabled and cannot play");
        return;
    }
    playAsked_ = true;
    pauseAsked_ = false;
    if (!prepared_) {
        Prepare();
        return;
    }
    if (ended_) set_time(0);
    if (!playing_) {
        playing_ = true;
        startedPending_ = true;
        Track(true);
    }
}

void VideoPlayer::Pause() {
    playAsked_ = false;
    if (!playing_) return;
    playing_ = false;
    pauseAsked_ = true;
}

void VideoPlayer::Stop() {
    decoder_.Close();
    preparing_ = prepared_ = playing_ = ended_ = false;
    playAsked_ = pauseAsked_ = startedPending_ = pendingFrame_ = false;
    time_ = 0;
    frame_ = -1;
    Track(false);
}

void VideoPlayer::set_time(double seconds) {
    if (!prepared_) return;
    seconds = std::clamp(seconds, 0.0, std::max(0.0, length()));
    if (seconds < time_ || frame_ < 0) {
        decoder_.Rewind();
        frame_ = -1;
        pendingFrame_ = false;
    }
    time_ = seconds;
    ended_ = false;
    CatchUp();
}

void VideoPlayer::Fail(const std::string& why) {
    Debug::LogError("VideoPlayer: cannot play '" + url_ + "': " + why);
    decoder_.Close();
    preparing_ = prepared_ = playing_ = playAsked_ = startedPending_ = false;
    Track(false);
    errorReceived.Invoke(*this, why);
}

bool VideoPlayer::Open() {
    std::string path = url_;
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    if (path.empty()) {
        Fail("no video file is set");
        return false;
    }
    // Only files: a video is downloaded and checked like any other download before it plays.
    if (path.find("://") != std::string::npos) {
        Fail("only video files are played, not addresses");
        return false;
    }
    std::string why;
    if (!decoder_.Open(path, why)) {
        Fail(why);
        return false;
    }
    if (!target_) target_ = std::make_shared<RenderTexture>(decoder_.width(), decoder_.height());
    time_ = 0;
    frame_ = -1;
    pendingFrame_ = ended_ = false;
    if (!CatchUp() && frame_ < 0) {
        Fail("the video has no picture");
        return false;
    }
    return true;
}

bool VideoPlayer::CatchUp() {
    bool shown = false, more = true;
    for (;;) {
        if (!pendingFrame_) {
            if (!decoder_.DecodeNext()) {
                more = false;
                break;
            }
            pendingFrame_ = true;
        }
        // The first picture shows at once; the others when the clock reaches them.
        if (frame_ >= 0 && decoder_.frameTime() > time_ + 1e-6) break;
        decoder_.Present();
        pendingFrame_ = false;
        ++frame_;
        shown = true;
    }
    if (shown) Draw();
    return more;
}

void VideoPlayer::Draw() {
    if (!target_) return;
    if (decoder_.Convert(target_->width(), target_->height(), pixels_)) target_->Draw(pixels_);
}

void VideoPlayer::Advance(double seconds) {
    if (preparing_) {
        preparing_ = false;
        if (!Open()) return;
        prepared_ = true;
        prepareCompleted.Invoke(*this);
        if (!playAsked_ || !prepared_) {
            if (!playing_) Track(false);
            return;
        }
        playing_ = true;
        startedPending_ = true;
        seconds = 0;  // the first picture has this frame to itself
    }
    if (startedPending_) {
        startedPending_ = false;
        started.Invoke(*this);
    }
    if (!playing_) {
        Track(false);
        return;
    }
    time_ += seconds * playbackSpeed_;
    if (CatchUp() || time_ < length()) return;
    if (isLooping_) {
        const double over = length() > 0 ? time_ - length() : 0;
        set_time(0);
        set_time(std::min(over, std::max(0.0, length())));
    } else {
        time_ = std::max(0.0, length());
        playing_ = false;
        ended_ = true;
        playAsked_ = false;
        Track(false);
    }
    loopPointReached.Invoke(*this);
}

}  // namespace eng
