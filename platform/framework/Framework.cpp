/*
 * Lists the framework's component types twice: once to register them with the engine, once to put
 * an instance of each on a root object. A new component belongs in both lists. Sound and UI types
 * are registered through their own functions, so their components appear by name only in the
 * second list.
 */
#include "framework/Framework.h"

#include "engine/GameObject.h"

namespace gf {

void RegisterFrameworkTypes() {
    eng::RegisterType<FrameworkComponent>();
    eng::RegisterType<BaseComponent>();
    eng::RegisterType<ConfigComponent>();
    eng::RegisterType<DataNodeComponent>();
    eng::RegisterType<DataTableComponent>();
    eng::RegisterType<DebuggerComponent>();
    eng::RegisterType<DownloadComponent>();
    eng::RegisterType<EntityComponent>();
    eng::RegisterType<EventComponent>();
    eng::RegisterType<FsmComponent>();
    eng::RegisterType<LocalizationComponent>();
    eng::RegisterType<NetworkComponent>();
    eng::RegisterType<ObjectPoolComponent>();
    eng::RegisterType<ProcedureComponent>();
    eng::RegisterType<ResourceComponent>();
    eng::RegisterType<SceneComponent>();
    eng::RegisterType<SettingComponent>();
    RegisterSoundTypes();
    RegisterUITypes();
    eng::RegisterType<WebRequestComponent>();
    eng::RegisterType<FileSystemComponent>();
}

// Expects a non-null root. Framework::Register accepts one component per concrete type in a
// player, so a second set would be refused there. Components that look others up while waking
// depend on this order.
void AddFrameworkComponents(eng::GameObject* root) {
    root->AddComponent<BaseComponent>();
    root->AddComponent<ConfigComponent>();
    root->AddComponent<DataNodeComponent>();
    root->AddComponent<DataTableComponent>();
    root->AddComponent<DebuggerComponent>();
    root->AddComponent<DownloadComponent>();
    root->AddComponent<EntityComponent>();
    root->AddComponent<EventComponent>();
    root->AddComponent<FsmComponent>();
    root->AddComponent<LocalizationComponent>();
    root->AddComponent<NetworkComponent>();
    root->AddComponent<ObjectPoolComponent>();
    root->AddComponent<ProcedureComponent>();
    root->AddComponent<ResourceComponent>();
    root->AddComponent<SceneComponent>();
    root->AddComponent<SettingComponent>();
    root->AddComponent<SoundComponent>();
    root->AddComponent<UIComponent>();
    root->AddComponent<WebRequestComponent>();
    root->AddComponent<FileSystemComponent>();
}

}  // namespace gf
