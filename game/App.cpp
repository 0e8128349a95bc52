#include "game/App.h"

#include "world/actors/ActorsTypes.h"
#include "ads/AdsTypes.h"
#include "data/CsvConfigHelper.h"
#include "data/CsvLocalizationHelper.h"
#include "data/DRVideoConfig.h"
#include "data/DataRowTypes.h"
#include "data/DataTableHelper.h"
#include "data/LocalizationText.h"
#include "data/records/DataSavingHelper.h"
#include "data/records/ProxyManager.h"
#include "data/SoundExtension.h"
#include "engine/Json.h"
#include "engine/Scene.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/Framework.h"
#include "framework/LocalizationComponent.h"
#include "framework/Log.h"
#include "services/GameServer.h"
#include "services/RemoteConfigManager.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/FileLogHelper.h"
#include "shell/GameEntry.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ShellTypes.h"
#include "ui/BaseDialog.h"
#include "ui/MessageManager.h"
#include "game/GameTypes.h"
#include "screens/ScreenTypes.h"
#include "ui/UiFrameworkTypes.h"
#include "ui/UiTypes.h"
#include "world/GameManager.h"
#include "world/WorldTypes.h"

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

}  // namespace

void App::RegisterTypes() {
    gf::RegisterFrameworkTypes();
    RegisterDataRowTypes();
    RegisterLocalizationTypes();
    RegisterShellTypes();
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
    // A player that ran before may have left its table behind.
    AssetTableXMLProvider::Release();
    SoundExtension::ResetState();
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
}

void App::Shutdown() {
    // The proxies point into this player's tables; the next player builds its own.
    DataSavingHelper::FlushAll();
    ProxyManager::DestroyInstance();
    AssetTableXMLProvider::Release();
    SoundExtension::ResetState();
    SoundExtension::SetAssetPathLookup(nullptr);
    RemoteConfigManager::SetVideoConfigSource(nullptr);
    // The file log names this run's folder; later runs log to the console until their entry sets it again.
    if (dynamic_cast<FileLogHelper*>(&gf::Log::Helper())) gf::Log::SetHelper(nullptr);
}

}  // namespace RKGame
