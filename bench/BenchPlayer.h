#pragma once
// A player on a temporary folder of its own, removed when the benchmark is done with it.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/Player.h"

/// A temporary folder of a benchmark's own, removed with everything in it when it goes.
class BenchDir {
public:
    explicit BenchDir(const std::string& name) {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("tarnwick-" + name + "-" + std::to_string(rd()));
    }
    ~BenchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchDir(const BenchDir&) = delete;
    BenchDir& operator=(const BenchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class BenchPlayer {
public:
    explicit BenchPlayer(const std::string& name) : dir_(name) {
        eng::PlayerOptions options;
        options.userDataDir = dir_.path() / "user";
        options.resourcesRoot = dir_.path() / "resources";
        options.scenesRoot = dir_.path() / "scenes";
        player_ = std::make_unique<eng::Player>(options);
    }
    eng::Player& operator*() const { return *player_; }
    eng::Player* operator->() const { return player_.get(); }

private:
    BenchDir dir_;  // declared first: the player goes before its folder
    std::unique_ptr<eng::Player> player_;
};

#ifdef TW_BENCH_ASSETS
/// Options of a player on the packaged game, with its user data in `user`.
inline eng::PlayerOptions PackagedGameOptions(const std::filesystem::path& user) {
    eng::PlayerOptions o;
    o.userDataDir = user;
    o.resourcesRoot = std::filesystem::path(TW_BENCH_ASSETS) / "Resources";
    o.scenesRoot = std::filesystem::path(TW_BENCH_ASSETS) / "Scenes";
    return o;
}
#endif
