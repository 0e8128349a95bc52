#pragma once
// A headless player on a temporary user folder and resources root, with frame stepping and log capture.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Player.h"

namespace test {

/// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<eng::LogEntry> entries() const;
    bool Contains(std::string_view text) const;
    int Count(eng::LogType type) const;
    void Clear();

private:
    mutable std::mutex mutex_;  // the game's threads log too
    std::vector<eng::LogEntry> entries_;
    int id_;
};

/// A fresh temporary folder removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    /// Writes a file below the folder (parents created) and returns its path.
    std::filesystem::path Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

class Headless : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Starts the player; call again after changing `resources` to restart with the same user folder.
    void StartPlayer();
    void StopPlayer();
    /// Runs right after each new player starts, before the test builds anything on it.
    virtual void PlayerStarted() {}

    void RunFrames(int n, float dt = 1.0f / 60.0f);
    /// Runs frames until `done` holds or `maxFrames` pass; returns whether it held.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600, float dt = 1.0f / 60.0f);

    /// A finger pressed at `pixel` for one frame and released on the next (screen pixels, origin bottom-left).
    void Tap(eng::Vector2 pixel, int fingerId = 0);
    /// A finger pressed at `from`, moved to `to` over `frames` frames, then released.
    void Drag(eng::Vector2 from, eng::Vector2 to, int frames = 10, int fingerId = 0);

    TempDir userDir;
    TempDir resources;  ///< resources root of the player; tests write fixtures here
    TempDir scenes;
    std::unique_ptr<eng::Player> player;
    std::unique_ptr<LogCapture> logs;
};

}  // namespace test
