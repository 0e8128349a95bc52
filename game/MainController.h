#pragma once
// The lifecycle hub: the entry object forwards the engine's frame, pause, focus, quit and
// scene-loaded calls here. It keeps the game clock and the daily-play record, drives the web-image
// cache and flushes the usage records on pause and resume.
#include <memory>

#include "engine/Object.h"
#include "shell/ProcedureBase.h"

namespace RKGame {

class GameEntry;
class GameRootTime;
class PlatformPrefs;

class MainController {
public:
    static constexpr int WebImageActionLimit = 8;

    /// The entry object starts: a fresh clock and play record for this run.
    static void Start(GameEntry* main);
    static void Update();
    static void LateUpdate();
    static void FixedUpdate();
    static void OnPause(bool pause);
    static void OnFocus(bool focus);
    static void OnQuit();
    static void OnLevelLoaded(int level);

    /// The scene of the last completed scene change; None before the first.
    static SceneType CurSceneType();
    static void SetCurSceneType(SceneType type);
    /// The entry component, host of routines that must outlive scenes and forms; null before Start
    /// and once the entry object is gone.
    static GameEntry* Main();
    static GameRootTime* GameTime();
    static PlatformPrefs* Prefs();
};

}  // namespace RKGame
