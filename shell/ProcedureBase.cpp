#include "shell/ProcedureBase.h"

#include "framework/ConfigComponent.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ProcedureChangeScene.h"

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
    if (listening_ && EventManager::HasInstance())
        EventManager::Instance().RemoveEventListener(Constant::Event::SceneLoadedSuccess,
                                                     EventManager::EventDelegate(this, &ProcedureBase::ClearRes));
    listening_ = false;
    ownerState = nullptr;
    gf::ProcedureBase::OnDestroy(procedureOwner);
}

void ProcedureBase::SwitchScene(const std::string& sceneKey, bool needFade) {
    (void)needFade;
    gf::ProcedureComponent* procedures = GameEntry::Procedure();
    if (procedures && dynamic_cast<ProcedureChangeScene*>(procedures->CurrentProcedure())) {
        GameLog().Info("changing scene ,please wait...");
        return;
    }
    if (!ownerState) {
        GameLog().Error("Switch scene '{0}' failure: the procedure is not running.", sceneKey);
        return;
    }
    gf::ConfigComponent* config = GameEntry::Config();
    ownerState->SetData<int>(NextSceneIdKey, config ? config->GetInt(sceneKey) : 0);
    ChangeState<ProcedureChangeScene>(*ownerState);
}

}  // namespace RKGame
