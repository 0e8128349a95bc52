#pragma once
// A player on a temporary folder of its own, removed when the benchmark is done with it.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/Player.h"

class BenchPlayer {
public:
    explicit BenchPlayer(const std::string& name) {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("tarnwick-" + name + "-" + std::to_string(rd()));
        eng::PlayerOptions options;
        options.userDataDir = dir_ / "user";
        options.resourcesRoot = dir_ / "resources";
        options.scenesRoot = dir_ / "scenes";
        player_ = std::make_unique<eng::Player>(options);
    }
    ~BenchPlayer() {
        player_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    eng::Player& operator*() const { return *player_; }
    eng::Player* operator->() const { return player_.get(); }

private:
    std::filesystem::path dir_;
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
