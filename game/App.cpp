#include "game/App.h"

#include "world/actors/ActorsTypes.h"
#include "ads/AdManager.h"
#include "ads/AdModuleManager.h"
#include "ads/AdsExt.h"
#include "ads/AdsTypes.h"
#include "ads/DravoAdLoader.h"
#include "ads/DravoTuCache.h"
#include "ads/VKAdManager.h"
#include "android/MainThreadQueue.h"
#include "ads/ZNAdManager.h"
#include "data/CsvConfigHelper.h"
#include "data/CsvLocalizationHelper.h"
#include "data/DRVideoConfig.h"
#include "data/DataRowTypes.h"
#include "data/DataTableHelper.h"
#include "data/GameUtil.h"
#include "data/LocalizationText.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "data/SoundExtension.h"
#include "data/SoundManager.h"
#include "engine/Json.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/Framework.h"
#include "framework/LocalizationComponent.h"
#include "framework/Log.h"
#include "services/ABTestManager.h"
#include "services/Dravo.h"
#include "services/GameServer.h"
#include "services/NativeSample.h"
#include "services/RemoteConfigManager.h"
#include "services/AndroidCallHelper.h"
#include "services/ServicesTypes.h"
#include "services/VibrateManager.h"
#include "shell/AssetTable.h"
#include "shell/EventManager.h"
#include "shell/FileLogHelper.h"
#include "shell/GameEntry.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ShellTypes.h"
#include "shell/SpriteAtlasManager.h"
#include "ui/BaseDialog.h"
#include "screens/DebugHandler.h"
#include "ui/EasyInput.h"
#include "data/ImageLoader.h"
#include "ui/WebViewController.h"
#include "ui/InputManager.h"
#include "ui/MessageManager.h"
#include "ui/ThemeManager.h"
#include "ui/UIFormMonitor.h"
#include "game/GameTypes.h"
#include "screens/ScreenTypes.h"
#include "ui/UiFrameworkTypes.h"
#include "ui/UiTypes.h"
#include "world/GameManager.h"
#include "world/LevelColorMgr.h"
#include "world/NewUserGuideManager.h"
#include "world/RewardedPropsManager.h"
#include "world/UnitCreator.h"
#include "world/WorldTypes.h"
#include "world/actors/Joystick.h"

namespace RKGame {
namespace {

eng::Json VideoConfigRows() {
    eng::Json rows = eng::Json::array();
    gf::DataTableComponent* tables = GameEntry::DataTable();
    auto* table = tables ? tables->GetDataTable<DRVideoConfig>() : nullptr;
    if (!table) return rows;
    for (const DRVideoConfig* r : table->GetAllDataRows())
        rows.push_back({{"Id", r->Id()},
                        {"UID", r->UID()},
                        {"Plaform", r->Plaform()},
                        {"Url", r->Url()},
                        {"ClickLink", r->ClickLink()},
                        {"EndPic", r->EndPic()},
                        {"Ad_Id", r->Ad_Id()},
                        {"Ad_Name", r->Ad_Name()},
                        {"Ad_Target_App", r->Ad_Target_App()}});
    return rows;
}

/// Marks a player whose managers are made.
struct ServicesMade : eng::PlayerService {};

/// Undoes, with the player, what InstallHelpers handed to the lower layers' process-wide hooks.
struct InstalledHooks : eng::PlayerService {
    ~InstalledHooks() override {
        RemoteConfigManager::SetVideoConfigSource(nullptr);
        GameUtil::SetToastOpener(nullptr);
        // The file log names this run's folder; later runs log to the console until their entry sets it again.
        if (dynamic_cast<FileLogHelper*>(&gf::Log::Helper())) gf::Log::SetHelper(nullptr);
    }
};

}  // namespace

void App::StartServices() {
    eng::Player& player = eng::Player::Get();
    if (player.FindService<ServicesMade>()) return;
    player.Service<ServicesMade>();
    // The launch order. Plain managers first: they outlive every component, so a component's OnDestroy
    // may still post to the bus or reach a proxy. Then the component managers, each after the ones it
    // reaches while it lives or goes (the joystick registers with the touch input). The player destroys
    // the components with the persistent objects, newest first, then the plain ones, newest first.
    // The SDK wrapper comes before everything that reaches the SDK (A/B parameters, ads, tracking); it
    // takes its Java objects on first use, so making it starts nothing on the Java side.
    EventManager::CreateInstance();
    AssetTable::CreateInstance();
    SpriteAtlasManager::CreateInstance();
    SoundManager::CreateInstance();
    ProxyManager::CreateInstance();  // empty until the preload's InitProxy
    UnitCreator::CreateInstance();
    LevelColorMgr::CreateInstance();
    MessageManager::CreateInstance();
    UIFormMonitor::CreateInstance();
    ThemeManager::CreateInstance();
    DebugHandler::CreateInstance();
    NativeSample::CreateInstance();
    Dravo::CreateInstance();
    ABTestManager::CreateInstance();
    VKAdManager::CreateInstance();
    AdModuleManager::CreateInstance();
    DravoTuCache::CreateInstance();
    DravoAdLoader::CreateInstance();
    AdsExt::CreateInstance();

    eng::MainThreadDispatcher::Create();  // Java callbacks and transfers land on its queue
    RemoteConfigManager::CreateInstance();
    GameServer::CreateInstance();
    DataSavingHelper::CreateInstance();
    EasyInput::CreateInstance();
    InputManager::CreateInstance();
    Joystick::CreateInstance();
    ImageLoader::CreateInstance();
    WebViewController::CreateInstance();  // after the input hub: it takes the back key while a page shows
    RewardedPropsManager::CreateInstance();
    NewUserGuideManager::CreateInstance();
    AdManager::CreateInstance();
    ZNAdManager::CreateInstance();
    AndroidCallHelper::CreateInstance();  // the host's launch-ad messages land on it
    VibrateManager::CreateInstance();
}

void App::RegisterTypes() {
    gf::RegisterFrameworkTypes();
    RegisterDataRowTypes();
    RegisterLocalizationTypes();
    RegisterShellTypes();
    RegisterServiceTypes();
    RegisterPoolTypes();
    RegisterGameUiTypes();
    RegisterUiFrameworkTypes();
    RegisterDialogTypes();
    RegisterScreenTypes();
    RegisterActorTypes();
    eng::RegisterType<GameManager>();  // the game scene's driver, until the world registers its own
    RegisterWorldTypes();
    RegisterAdsTypes();
    RegisterGameTypes();
}

eng::Scene* App::Launch() {
    RegisterTypes();
    StartServices();
    return eng::SceneManager::LoadScene(LaunchSceneName, eng::LoadSceneMode::Single);
}

void App::InstallHelpers() {
    if (auto* tables = GameEntry::DataTable()) tables->SetDataTableHelper(std::make_unique<DataTableHelper>());
    if (auto* config = GameEntry::Config()) config->SetConfigHelper(std::make_unique<CsvConfigHelper>());
    if (auto* localization = GameEntry::Localization())
        localization->SetLocalizationHelper(std::make_unique<CsvLocalizationHelper>());
    SoundExtension::SetAssetPathLookup([](int assetId) -> std::optional<std::string> {
        if (auto info = AssetTable::AssetInfoByAssetID(assetId)) return info->ProjectPath();
        return std::nullopt;
    });
    RemoteConfigManager::SetVideoConfigSource(VideoConfigRows);
    MessageManager::InstallToastOpener();
    if (eng::Player* player = eng::Player::Current()) player->Service<InstalledHooks>();
}

void App::Shutdown() { DataSavingHelper::FlushAll(); }

}  // namespace RKGame
