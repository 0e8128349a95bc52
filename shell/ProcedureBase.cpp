/*
 * Ties a procedure to the scene-loaded event and to the machine that runs it, and starts scene
 * changes. Entering stores the machine in ownerState, which SwitchScene needs, so a switch asked
 * for before the first enter is refused. A switch leaves the target scene's id as machine data and
 * then moves to the registered scene-change procedure.
 */
#include "shell/ProcedureBase.h"

#include "framework/ConfigComponent.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

void ProcedureBase::OnInit(gf::ProcedureOwner& procedureOwner) {
    gf::ProcedureBase::OnInit(procedureOwner);
    EventManager::Instance().AddEventListener(Constant::Event::SceneLoadedSuccess,
                                              EventManager::EventDelegate(this, &ProcedureBase::ClearRes));
    listening_ = true;
}

void ProcedureBase::OnEnter(gf::ProcedureOwner& procedureOwner) {
    gf::ProcedureBase::OnEnter(procedureOwner);
    ownerState = &procedureOwner;
}

void ProcedureBase::OnDestroy(gf::ProcedureOwner& procedureOwner) {
    // The bus outlives the machine: take the listener off before this procedure goes back to the pool.
    if (listening_)
        EventManager::Instance().RemoveEventListener(Constant::Event::SceneLoadedSuccess,
                                                     EventManager::EventDelegate(this, &ProcedureBase::ClearRes));
    // Cleared so that a repeated destroy does not take the listener off twice.
    listening_ = false;
    ownerState = nullptr;
    gf::ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureBase::SwitchScene(const std::string& sceneKey, bool needFade) {
    (void)needFade;
    gf::ProcedureComponent* procedures = GameEntry::Procedure();
    gf::ProcedureBase* current = procedures ? procedures->CurrentProcedure() : nullptr;
    // typeid of the dereferenced pointer gives the dynamic type, so the test is on the procedure
    // now running, which need not be this one.
    if (current && sceneChange_ && std::type_index(typeid(*current)) == *sceneChange_) {
        GameLog().Info("changing scene ,please wait...");
        return;
    }
    if (!ownerState) {
        GameLog().Error("Switch scene '{0}' failure: the procedure is not running.", sceneKey);
        return;
    }
    if (!sceneChange_) {
        GameLog().Error("Switch scene '{0}' failure: no scene-change procedure is registered.", sceneKey);
        return;
    }
    gf::ConfigComponent* config = GameEntry::Config();
    // Stored before the state change so that the entered procedure can already read it. Without a
    // configuration component the id is 0, the value of SceneType::None.
    ownerState->SetData<int>(NextSceneIdKey, config ? config->GetInt(sceneKey) : 0);
    ChangeState(*ownerState, *sceneChange_);
}

}  // namespace RKGame
