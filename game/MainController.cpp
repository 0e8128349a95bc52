/*
 * Forwards the engine's lifecycle calls to the game clock, the play record, the save watch and the
 * web-image cache. The shared state sits in one static object that Start fills, so the pointer
 * accessors return null before Start. Pause and quit run the same saving steps in the same order:
 * the clock first, then the prefs, then the player record.
 */
#include "game/MainController.h"

#include <string>

#include "data/GameRootTime.h"
#include "data/PlatformPrefs.h"
#include "data/records/DataSavingHelper.h"
#include "services/Dravo.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "game/SaveWatch.h"
#include "ui/WebImageManager.h"

namespace RKGame {
namespace {

// gameTime keeps a pointer to prefs, so it is declared after it: members are destroyed in reverse
// order and the clock goes first.
struct HubState {
    SceneType curSceneType = SceneType::None;
    eng::Ref<GameEntry> main;
    std::unique_ptr<PlatformPrefs> prefs;
    std::unique_ptr<GameRootTime> gameTime;
};

HubState& State() {
    static HubState s;
    return s;
}

void Banner(const std::string& what) { GameLog().Info("========== MainController {0} ==========", what); }

}  // namespace

void MainController::Start(GameEntry* main) {
    HubState& s = State();
    Banner("Start");
    SaveWatch::Reset();
    WebImageManager::Init(WebImageActionLimit);
    s.curSceneType = SceneType::None;
    // The play record comes first because the clock's constructor takes its address.
    s.prefs = std::make_unique<PlatformPrefs>();
    s.gameTime = std::make_unique<GameRootTime>(s.prefs.get());
    s.gameTime->Init();
    s.prefs->Init();
    s.main = main;
}

void MainController::Update() { SaveWatch::Update(); }
void MainController::FixedUpdate() {}
void MainController::LateUpdate() { WebImageManager::LateUpdate(); }

void MainController::OnPause(bool pause) {
    HubState& s = State();
    if (pause) {
        GameLog().Warning("锁屏!!!");
        WebImageManager::SaveCachedImages();
    } else {
        GameLog().Warning("解锁!!!");
    }
    // The clock hears of the pause before prefs is saved, so whatever it writes there on pausing
    // is part of that save. The null checks cover a call that comes before Start.
    if (s.gameTime) s.gameTime->OnApplicationPause(pause);
    if (pause && s.prefs) s.prefs->Save();
    // A paused app may be killed without another call: the player record must be on disk now.
    if (pause) DataSavingHelper::FlushAll();
    Dravo::Instance().usage.send();
}

void MainController::OnFocus(bool focus) { Banner(focus ? "OnApplicationFocus true" : "OnApplicationFocus false"); }

void MainController::OnQuit() {
    HubState& s = State();
    Banner("OnApplicationQuit");
    // Quitting counts as a pause for the clock.
    if (s.gameTime) s.gameTime->OnApplicationPause(true);
    if (s.prefs) s.prefs->Save();
    DataSavingHelper::FlushAll();
}

void MainController::OnLevelLoaded(int level) { Banner("OnLevelWasLoaded, level = " + std::to_string(level)); }

SceneType MainController::CurSceneType() { return State().curSceneType; }
void MainController::SetCurSceneType(SceneType type) { State().curSceneType = type; }
GameEntry* MainController::Main() { return State().main.get(); }
GameRootTime* MainController::GameTime() { return State().gameTime.get(); }
PlatformPrefs* MainController::Prefs() { return State().prefs.get(); }

}  // namespace RKGame
