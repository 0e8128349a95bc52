#pragma once
// The component registry on the launch scene's entry object. Every framework component is looked up
// once when the entry object starts; the accessors answer null when the launch scene lacks one.
#include "engine/Component.h"
#include "engine/Object.h"

namespace gf {
class BaseComponent;
class ConfigComponent;
class DataNodeComponent;
class DataTableComponent;
class DebuggerComponent;
class DownloadComponent;
class EntityComponent;
class EventComponent;
class FsmComponent;
class LocalizationComponent;
class NetworkComponent;
class ObjectPoolComponent;
class ProcedureComponent;
class ResourceComponent;
class SceneComponent;
class SettingComponent;
class SoundComponent;
class UIComponent;
class WebRequestComponent;
class FileSystemComponent;
}  // namespace gf

namespace RKGame {

class BuiltinDataComponent;

class GameEntry : public eng::Component {
    ENG_TYPE(GameEntry, eng::Component)

public:
    static gf::BaseComponent* Base();
    static gf::ConfigComponent* Config();
    static gf::DataNodeComponent* DataNode();
    static gf::DataTableComponent* DataTable();
    static gf::DebuggerComponent* Debugger();
    static gf::DownloadComponent* Download();
    static gf::EntityComponent* Entity();
    static gf::EventComponent* Event();
    static gf::FsmComponent* Fsm();
    static gf::LocalizationComponent* Localization();
    static gf::NetworkComponent* Network();
    static gf::ObjectPoolComponent* ObjectPool();
    static gf::ProcedureComponent* Procedure();
    static gf::ResourceComponent* Resource();
    static gf::SceneComponent* Scene();
    static gf::SettingComponent* Setting();
    static gf::SoundComponent* Sound();
    static gf::UIComponent* UI();
    static gf::WebRequestComponent* WebRequest();
    static gf::FileSystemComponent* FileSystem();
    static BuiltinDataComponent* BuiltinData();

    /// Looks the framework's twenty components up, in registry order.
    static void InitBuiltinComponents();
    static void InitCustomComponents();

protected:
    // The engine's calls to the entry object go to the installed lifecycle hub (GameLifecycle.h).
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationFocus(bool focus) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    int sceneLoadedCallback_ = 0;
};

}  // namespace RKGame
