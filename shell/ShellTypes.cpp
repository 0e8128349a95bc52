#include "shell/ShellTypes.h"

#include "framework/Procedure.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/FileLogHelper.h"
#include "shell/GC.h"
#include "shell/GameEntry.h"
#include "shell/PlinthResourceComponent.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ProcedureChangeScene.h"
#include "shell/ProcedureLaunch.h"
#include "shell/ProcedurePreload.h"
#include "shell/ProcedureTarnwick.h"

namespace RKGame {

void RegisterShellTypes() {
    eng::RegisterType<GameEntry>();
    eng::RegisterType<BuiltinDataComponent>();
    eng::RegisterType<GC>();
    gf::ProcedureComponent::RegisterProcedureType<ProcedureLaunch>("RKGame.ProcedureLaunch");
    gf::ProcedureComponent::RegisterProcedureType<ProcedurePreload>("RKGame.ProcedurePreload");
    gf::ProcedureComponent::RegisterProcedureType<ProcedureChangeScene>("RKGame.ProcedureChangeScene");
    gf::ProcedureComponent::RegisterProcedureType<ProcedureTarnwick>("RKGame.ProcedureTarnwick");
    FileLogHelper::Register();
    RegisterAssetTypes();
    RegisterPoolTypes();
}

}  // namespace RKGame
