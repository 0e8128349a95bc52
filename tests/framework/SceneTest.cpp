// Scene and asset requests: checked by the framework, forwarded to the resource manager, reported
// as events; the base component's game speed.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/Player.h"
#include "engine/Resources.h"

using namespace gf;
using test::FrameworkTest;

TEST_F(FrameworkTest, SceneLoadsAndUnloadsGoThroughTheManagerAndReportAsEvents) {
    auto* scenes = Get<SceneComponent>();
    const std::string game = "Assets/GameMain/Scenes/Tarnwick.plinth";
    EXPECT_EQ(SceneComponent::GetSceneName(game), "Tarnwick");
    std::vector<std::string> events;
    auto* ev = Get<EventComponent>();
    ev->Subscribe<LoadSceneSuccessEventArgs>(
        [&](const void*, const LoadSceneSuccessEventArgs& e) { events.push_back("loaded " + e.sceneAssetName); });
    ev->Subscribe<LoadSceneUpdateEventArgs>([&](const void*, const LoadSceneUpdateEventArgs& e) {
        events.push_back("progress " + Text::Format("{0:F2}", e.progress));
    });
    ev->Subscribe<UnloadSceneSuccessEventArgs>(
        [&](const void*, const UnloadSceneSuccessEventArgs& e) { events.push_back("unloaded " + e.sceneAssetName); });

    // Only the address matters: it is passed as user data and must come back unchanged with the
    // request.
    int owner = 0;
    scenes->LoadScene(game, 0, &owner);
    ASSERT_EQ(files.pendingScenes.size(), 1u);
    EXPECT_TRUE(scenes->SceneIsLoading(game));
    logs->Clear();
    // Four requests are refused with one error each: a scene that is already loading, the same
    // scene with the extension .scene, an empty name, and an unload of a scene that has not
    // finished loading. None of them reaches the manager, so one request stays pending.
    scenes->LoadScene(game);
    scenes->LoadScene("Assets/GameMain/Scenes/Tarnwick.scene");
    scenes->LoadScene("");
    scenes->UnloadScene(game);
    EXPECT_EQ(logs->Count(eng::LogType::Error), 4);
    EXPECT_EQ(files.pendingScenes.size(), 1u);

    auto& pending = files.pendingScenes[0];
    EXPECT_TRUE(UserDataIs(pending.userData, &owner));
    // The test plays the manager's part here and calls the stored callbacks by hand, half progress
    // first and then success.
    pending.callbacks->update(pending.name, 0.5f, pending.userData);
    pending.callbacks->success(pending.name, 0.1f, pending.userData);
    EXPECT_EQ(scenes->GetLoadedSceneAssetNames(), std::vector<std::string>{game});
    EXPECT_TRUE(scenes->GetLoadingSceneAssetNames().empty());
    // The scene lists change inside the callback, but the events wait for the next frame and then
    // arrive in the order they were raised.
    EXPECT_TRUE(events.empty());
    RunFrames(1);
    EXPECT_EQ(events, (std::vector<std::string>{"progress 0.50", "loaded " + game}));

    scenes->UnloadScene(game);
    EXPECT_EQ(files.unloadedScenes, std::vector<std::string>{game});
    // The scene stops counting as loaded at once; its event again needs a frame.
    EXPECT_FALSE(scenes->SceneIsLoaded(game));
    RunFrames(1);
    EXPECT_EQ(events.back(), "unloaded " + game);
}

TEST_F(FrameworkTest, AssetRequestsAreCheckedBeforeTheManagerSeesThem) {
    auto* resource = Get<ResourceComponent>();
    EXPECT_EQ(files.ReadOnlyPath(), eng::Resources::Root().generic_string());
    files.files["Assets/GameMain/Resources/Prefabs/Coin#1.prefab"] = "{}";
    int calls = 0;
    auto cb = std::make_shared<LoadAssetCallbacks>();
    // One number tells the outcomes apart: a success with a real asset adds 1, a failure adds 100.
    // A total of 1 therefore means one good load and no failure.
    cb->success = [&](const std::string&, const AssetPtr& a, float, const std::any&) { calls += a != nullptr; };
    cb->failure = [&](const std::string&, LoadResourceStatus, const std::string&, const std::any&) { calls += 100; };
    logs->Clear();
    // A refused name is only logged. Neither callback runs, so the count stays 0.
    resource->LoadAsset("", cb);
    resource->LoadAsset("/Prefabs/Coin#1.prefab", cb);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(logs->Contains("Asset name is invalid."));
    EXPECT_TRUE(logs->Contains("Asset name '/Prefabs/Coin#1.prefab' is invalid."));
    resource->LoadAsset("Assets/GameMain/Resources/Prefabs/Coin#1.prefab", 50, cb);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(resource->HasAsset(""), HasAssetResult::NotExist);

    auto* base = Get<BaseComponent>();
    base->SetGameSpeed(2.0f);
    // Pausing sets the time scale to 0 but remembers the speed of 2, which ResumeGame brings back.
    // Only the reset returns it to 1.
    base->PauseGame();
    EXPECT_TRUE(base->IsGamePaused());
    EXPECT_EQ(eng::Time::timeScale(), 0.0f);
    base->ResumeGame();
    EXPECT_EQ(base->GameSpeed(), 2.0f);
    base->ResetNormalGameSpeed();
    EXPECT_TRUE(base->IsNormalGameSpeed());
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    base->SetResourceMode(ResourceLoadMode::AssetBundle);
    EXPECT_EQ(base->UsedResourceHelper(), nullptr);
}
