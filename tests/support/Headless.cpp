/*
 * Gives each test a player on temporary folders whose frames advance when the test asks for them.
 * SetUp starts the log capture and then the player; StartPlayer can run again in mid-test to get a
 * fresh player on the same folders. Input is injected between frames, so each touch event is
 * followed by a frame that can read it. Captured lines may arrive from several threads, so all
 * access to them goes through one mutex.
 */
#include "support/Headless.h"

#include <fstream>
#include <random>

#include "engine/WallClock.h"
#include "engine/input/Input.h"

namespace test {

LogCapture::LogCapture() {
    // The callback holds `this`, so the subscription must end before the object does; the
    // destructor sees to it.
    id_ = eng::Debug::Subscribe([this](const eng::LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}
LogCapture::~LogCapture() { eng::Debug::Unsubscribe(id_); }

// Returns a copy made under the lock, so a test can walk it while other threads go on logging.
std::vector<eng::LogEntry> LogCapture::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

bool LogCapture::Contains(std::string_view text) const {
    std::lock_guard lock(mutex_);
    for (auto& e : entries_)
        if (e.message.find(text) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(eng::LogType type) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& e : entries_) n += e.type == type;
    return n;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    do {
        path_ = base / ("tarnwick-test-" + std::to_string(rd()) + std::to_string(rd()));
    } while (std::filesystem::exists(path_));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // With an error code the removal reports failure instead of throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const {
    auto p = path_ / relative;
    std::filesystem::create_directories(p.parent_path());
    // The unnamed stream closes at the end of this statement, so the content is written out before
    // the path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

void Headless::SetUp() {
    logs = std::make_unique<LogCapture>();
    // Packaged prefabs name the shared model meshes; fixtures that load them find them as the game does.
    const auto models = std::filesystem::path(TW_RESOURCES_DIR) / "Resources/Models";
    std::error_code ec;
    if (std::filesystem::is_directory(models, ec))
        std::filesystem::create_directory_symlink(models, resources.path() / "Models", ec);
    eng::WallClock::UseSystem();
    StartPlayer();
}

void Headless::TearDown() {
    // The player goes before the log capture, so lines logged during its shutdown are still
    // recorded.
    StopPlayer();
    eng::WallClock::UseSystem();
    logs.reset();
}

void Headless::StartPlayer() {
    // Assigning over a live player would construct the new one before destroying the old; stopping
    // first keeps the two from overlapping.
    StopPlayer();
    eng::PlayerOptions o;
    o.userDataDir = userDir.path();
    o.resourcesRoot = resources.path();
    o.scenesRoot = scenes.path();
    player = std::make_unique<eng::Player>(o);
    PlayerStarted();
}

void Headless::StopPlayer() { player.reset(); }

void Headless::RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) player->Frame(dt);
}

bool Headless::RunUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        player->Frame(dt);
    }
    // The last frame may be the one that fulfils the condition, so it is checked once more. With
    // `maxFrames` 0 this is the only check.
    return done();
}

void Headless::Tap(eng::Vector2 pixel, int fingerId) {
    eng::Input::Inject().TouchDown(fingerId, pixel);
    player->Frame();
    eng::Input::Inject().TouchUp(fingerId);
    player->Frame();
}

void Headless::Drag(eng::Vector2 from, eng::Vector2 to, int frames, int fingerId) {
    eng::Input::Inject().TouchDown(fingerId, from);
    player->Frame();
    for (int i = 1; i <= frames; ++i) {
        // With 10 frames the finger goes a tenth of the way first and lands exactly on `to` at i =
        // 10. With 0 frames it is released at `from`.
        eng::Input::Inject().TouchMove(fingerId, eng::Vector2::Lerp(from, to, float(i) / float(frames)));
        player->Frame();
    }
    eng::Input::Inject().TouchUp(fingerId);
    player->Frame();
}

}  // namespace test
