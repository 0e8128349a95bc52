/*
 * Gathers the shell's type registrations in one call: some component types directly, the log
 * helper, assets and pools through their own functions.
 */
#include "shell/ShellTypes.h"

#include "engine/Reflection.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/FileLogHelper.h"
#include "shell/GC.h"
#include "shell/GameEntry.h"
#include "shell/PlinthResourceComponent.h"
#include "shell/PrefabPoolManager.h"

namespace RKGame {

void RegisterShellTypes() {
    eng::RegisterType<GameEntry>();
    eng::RegisterType<BuiltinDataComponent>();
    eng::RegisterType<GC>();
    FileLogHelper::Register();
    RegisterAssetTypes();
    RegisterPoolTypes();
}

}  // namespace RKGame
