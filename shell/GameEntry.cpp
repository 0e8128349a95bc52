/*
 * Connects the engine's callbacks to the framework's components and to the installed lifecycle
 * hub. Start looks up the components once and stores them in a registry shared by the whole
 * process; the static accessors read from it and do no lookup of their own. Start, the updates,
 * pause, focus, quit and destroy are then passed on to the hub, as are scene loads, which arrive
 * through a callback held from Awake to OnDestroy. With no hub installed, these calls are dropped
 * and not kept for later.
 */
#include "shell/GameEntry.h"

#include "framework/BaseComponent.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/EntityComponent.h"
#include "framework/Event.h"
#include "framework/FrameworkComponent.h"
#include "framework/Fsm.h"
#include "framework/LocalizationComponent.h"
#include "framework/Procedure.h"
#include "framework/ResourceComponent.h"
#include "framework/SceneComponent.h"
#include "framework/SettingComponent.h"
#include "framework/ShellComponents.h"
#include "framework/SoundComponent.h"
#include "framework/UIComponent.h"
#include "engine/Scene.h"
#include "shell/BuiltinDataComponent.h"
#include "shell/GameLifecycle.h"

namespace RKGame {
namespace {

// Weak handles: a registry filled by one player must not dangle into the next (tests start many).
struct Registry {
    eng::Ref<gf::BaseComponent> base;
    eng::Ref<gf::ConfigComponent> config;
    eng::Ref<gf::DataNodeComponent> dataNode;
    eng::Ref<gf::DataTableComponent> dataTable;
    eng::Ref<gf::DebuggerComponent> debugger;
    eng::Ref<gf::DownloadComponent> download;
    eng::Ref<gf::EntityComponent> entity;
    eng::Ref<gf::EventComponent> event;
    eng::Ref<gf::FsmComponent> fsm;
    eng::Ref<gf::LocalizationComponent> localization;
    eng::Ref<gf::NetworkComponent> network;
    eng::Ref<gf::ObjectPoolComponent> objectPool;
    eng::Ref<gf::ProcedureComponent> procedure;
    eng::Ref<gf::ResourceComponent> resource;
    eng::Ref<gf::SceneComponent> scene;
    eng::Ref<gf::SettingComponent> setting;
    eng::Ref<gf::SoundComponent> sound;
    eng::Ref<gf::UIComponent> ui;
    eng::Ref<gf::WebRequestComponent> webRequest;
    eng::Ref<gf::FileSystemComponent> fileSystem;
    // The game's own component, filled by InitCustomComponents; the handles above belong to the
    // framework and are filled by InitBuiltinComponents.
    eng::Ref<BuiltinDataComponent> builtinData;
};

Registry& registry() {
    // Built on first use, so the accessors may be called before any GameEntry exists; they then
    // return null.
    static Registry r;
    return r;
}

template <class T>
eng::Ref<T> lookUp() {
    // Wraps the found pointer in a weak handle: the registry does not keep the component alive.
    return eng::Ref<T>(gf::Framework::GetComponent<T>());
}

}  // namespace

// This and the accessors below give null until Start has filled the registry, and again once the
// component is destroyed. Callers should test the result and fetch it anew rather than keep the
// raw pointer.
gf::BaseComponent* GameEntry::Base() { return registry().base.get(); }
gf::ConfigComponent* GameEntry::Config() { return registry().config.get(); }
gf::DataNodeComponent* GameEntry::DataNode() { return registry().dataNode.get(); }
gf::DataTableComponent* GameEntry::DataTable() { return registry().dataTable.get(); }
gf::DebuggerComponent* GameEntry::Debugger() { return registry().debugger.get(); }
gf::DownloadComponent* GameEntry::Download() { return registry().download.get(); }
gf::EntityComponent* GameEntry::Entity() { return registry().entity.get(); }
gf::EventComponent* GameEntry::Event() { return registry().event.get(); }
gf::FsmComponent* GameEntry::Fsm() { return registry().fsm.get(); }
gf::LocalizationComponent* GameEntry::Localization() { return registry().localization.get(); }
gf::NetworkComponent* GameEntry::Network() { return registry().network.get(); }
gf::ObjectPoolComponent* GameEntry::ObjectPool() { return registry().objectPool.get(); }
gf::ProcedureComponent* GameEntry::Procedure() { return registry().procedure.get(); }
gf::ResourceComponent* GameEntry::Resource() { return registry().resource.get(); }
gf::SceneComponent* GameEntry::Scene() { return registry().scene.get(); }
gf::SettingComponent* GameEntry::Setting() { return registry().setting.get(); }
gf::SoundComponent* GameEntry::Sound() { return registry().sound.get(); }
gf::UIComponent* GameEntry::UI() { return registry().ui.get(); }
gf::WebRequestComponent* GameEntry::WebRequest() { return registry().webRequest.get(); }
gf::FileSystemComponent* GameEntry::FileSystem() { return registry().fileSystem.get(); }
BuiltinDataComponent* GameEntry::BuiltinData() { return registry().builtinData.get(); }

void GameEntry::InitBuiltinComponents() {
    // Each handle is overwritten, so running this again for a new player replaces what the
    // previous one left. Components registered after this point are not picked up until it runs
    // again.
    Registry& r = registry();
    r.base = lookUp<gf::BaseComponent>();
    r.config = lookUp<gf::ConfigComponent>();
    r.dataNode = lookUp<gf::DataNodeComponent>();
    r.dataTable = lookUp<gf::DataTableComponent>();
    r.debugger = lookUp<gf::DebuggerComponent>();
    r.download = lookUp<gf::DownloadComponent>();
    r.entity = lookUp<gf::EntityComponent>();
    r.event = lookUp<gf::EventComponent>();
    r.fsm = lookUp<gf::FsmComponent>();
    r.localization = lookUp<gf::LocalizationComponent>();
    r.network = lookUp<gf::NetworkComponent>();
    r.objectPool = lookUp<gf::ObjectPoolComponent>();
    r.procedure = lookUp<gf::ProcedureComponent>();
    r.resource = lookUp<gf::ResourceComponent>();
    r.scene = lookUp<gf::SceneComponent>();
    r.setting = lookUp<gf::SettingComponent>();
    r.sound = lookUp<gf::SoundComponent>();
    r.ui = lookUp<gf::UIComponent>();
    r.webRequest = lookUp<gf::WebRequestComponent>();
    r.fileSystem = lookUp<gf::FileSystemComponent>();
}

void GameEntry::InitCustomComponents() { registry().builtinData = lookUp<BuiltinDataComponent>(); }

void GameEntry::Awake() {
    // Subscribed in Awake, so a scene that finishes loading before Start is reported too; an
    // installed hub can therefore get OnLevelLoaded ahead of its own Start. The lambda captures
    // nothing and does not depend on this object's address.
    sceneLoadedCallback_ = eng::SceneManager::AddSceneLoaded([](eng::Scene& scene) {
        int index = 0;
        // The hub wants an index, but the callback brings a scene, so its place is found by
        // comparing addresses: the second of three loaded scenes gives 1. A scene that is not in
        // the list is reported as 0, the same as the first.
        for (int i = 0; i < eng::SceneManager::sceneCount(); ++i)
            if (eng::SceneManager::GetSceneAt(i) == &scene) index = i;
        if (GameLifecycle* hub = GameLifecycle::Installed()) hub->OnLevelLoaded(index);
    });
}

void GameEntry::Start() {
    // Both lookups come before the hub starts, because its start code may already use the
    // accessors.
    InitBuiltinComponents();
    InitCustomComponents();
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->Start(*this);
}

void GameEntry::Update() {
    // The hub is asked for on each call and not cached, so one installed or replaced later is used
    // from the next frame on.
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->Update();
}
void GameEntry::FixedUpdate() {
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->FixedUpdate();
}
void GameEntry::LateUpdate() {
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->LateUpdate();
}
void GameEntry::OnApplicationPause(bool pause) {
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->OnPause(pause);
}
void GameEntry::OnApplicationFocus(bool focus) {
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->OnFocus(focus);
}
void GameEntry::OnApplicationQuit() {
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->OnQuit();
}

void GameEntry::OnDestroy() {
    // Scene loads are cut off before the hub's OnDestroy, so this callback cannot report a level
    // to a hub that has already been torn down. Zero stands for no callback, which covers an
    // object destroyed before its Awake ran.
    if (sceneLoadedCallback_) eng::SceneManager::RemoveCallback(sceneLoadedCallback_);
    // Cleared so that the same handle is not removed twice.
    sceneLoadedCallback_ = 0;
    if (GameLifecycle* hub = GameLifecycle::Installed()) hub->OnDestroy();
}

}  // namespace RKGame
