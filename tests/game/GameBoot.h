#pragma once
// A headless player on the packaged game and the test's user folder, with the launch scene loaded.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/Log.h"
#include "engine/Player.h"
#include "framework/SettingComponent.h"
#include "game/App.h"
#include "shell/GameEntry.h"
#include "ui/UGuiForm.h"
#include "world/GameManager.h"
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
    /// Boots, accepts the agreement and runs until the floor plays with the HUD and the float form open.
    void BootToFloor(float dt) {
        Boot();
        RunFrames(1, dt);
        RKGame::GameEntry::Setting()->SetBool("EULA", true);
        ASSERT_TRUE(RunUntil(
            [] {
                RKGame::GameManager* level = RKGame::GameManager::Instance();
                return level && level->mainform.get() && level->floatForm.get();
            },
            900, dt));
        RunFrames(2, dt);
    }
};

}  // namespace test
