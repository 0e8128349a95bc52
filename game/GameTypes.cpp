/*
 * Ties the game to the layers beneath it: it registers the game's procedures by name and installs
 * one object that receives the entry object's lifecycle calls. On start that object installs the
 * framework helpers and then starts the main controller; later calls go straight to the
 * controller, except destruction, which flushes pending saves through App.
 */
#include "game/GameTypes.h"

#include <typeindex>

#include "framework/Procedure.h"
#include "game/App.h"
#include "game/LaunchPage.h"
#include "game/MainController.h"
#include "game/ProcedureChangeScene.h"
#include "game/ProcedureLaunch.h"
#include "game/ProcedurePreload.h"
#include "game/ProcedureTarnwick.h"
#include "shell/GameLifecycle.h"

namespace RKGame {
namespace {

class EntryHub final : public GameLifecycle {
public:
    void Start(GameEntry& entry) override {
        // Before the framework components start: their loads read these helpers.
        App::InstallHelpers();
        MainController::Start(&entry);
    }
    void Update() override { MainController::Update(); }
    void FixedUpdate() override { MainController::FixedUpdate(); }
    void LateUpdate() override { MainController::LateUpdate(); }
    void OnPause(bool pause) override { MainController::OnPause(pause); }
    void OnFocus(bool focus) override { MainController::OnFocus(focus); }
    void OnQuit() override { MainController::OnQuit(); }
    void OnLevelLoaded(int level) override { MainController::OnLevelLoaded(level); }
    void OnDestroy() override { App::Shutdown(); }
};

}  // namespace

void RegisterGameTypes() {
    gf::ProcedureComponent::RegisterProcedureType<ProcedureLaunch>("RKGame.ProcedureLaunch");
    gf::ProcedureComponent::RegisterProcedureType<ProcedurePreload>("RKGame.ProcedurePreload");
    gf::ProcedureComponent::RegisterProcedureType<ProcedureChangeScene>("RKGame.ProcedureChangeScene");
    gf::ProcedureComponent::RegisterProcedureType<ProcedureTarnwick>("RKGame.ProcedureTarnwick");
    // The base class is given only a type id here, so it can refer to the scene-change procedure
    // without depending on its header.
    ProcedureBase::SetSceneChangeProcedure(typeid(ProcedureChangeScene));
    RegisterLaunchPageTypes();
    // Static because Install gets a bare pointer that must stay valid after this function returns;
    // a repeated call installs the same object.
    static EntryHub hub;
    GameLifecycle::Install(&hub);
}

}  // namespace RKGame
