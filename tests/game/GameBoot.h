#pragma once
// A headless player on the packaged game and the test's user folder, with the launch scene loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Player.h"
#include "game/App.h"
#include "support/Headless.h"

namespace test {

class GameBoot : public Headless {
protected:
    void SetUp() override {
        Headless::SetUp();
        eng::Debug::SetEchoToStderr(false);
    }
    void TearDown() override {
        Headless::TearDown();
        eng::Debug::SetEchoToStderr(true);
    }
    void Boot() {
        StopPlayer();
        eng::PlayerOptions o;
        o.userDataDir = userDir.path();
        o.resourcesRoot = std::filesystem::path(TW_RESOURCES_DIR) / "Resources";
        o.scenesRoot = std::filesystem::path(TW_RESOURCES_DIR) / "Scenes";
        player = std::make_unique<eng::Player>(o);
        ASSERT_NE(RKGame::App::Launch(), nullptr);
    }
};

}  // namespace test
