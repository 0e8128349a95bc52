/*
 * Loads what the game needs before its first scene and waits for the launch page to finish.
 * OnEnter enters a false flag in m_LoadedFlag for each item and requests it; the results turn the
 * flags true and move the progress on. The asset table's result starts a second stage, PreLoadUI,
 * which loads pooled prefabs and the main form. OnUpdate switches scene once every flag is true
 * and LoadingFinish has been called, in whichever order those come. serial_ numbers the entries,
 * so asset callbacks of an earlier one are ignored.
 */
#include "game/ProcedurePreload.h"

#include "data/DataTableExtension.h"
#include "engine/Asset.h"
#include "engine/Player.h"
#include "framework/BaseComponent.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"
#include "framework/LocalizationComponent.h"
#include "framework/ResourceComponent.h"
#include "framework/SettingComponent.h"
#include "framework/UIComponent.h"
#include "framework/UIForm.h"
#include "ads/AdModuleManager.h"
#include "data/records/ProxyManager.h"
#include "services/NativeSample.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/AssetUtility.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "shell/ResourceExtension.h"
#include "tween/Tween.h"
#include "screens/DebugHandler.h"
#include "ui/UGuiForm.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormMonitor.h"

namespace RKGame {
namespace {

constexpr int kDataAssetPriority = 100;  // configuration, tables and dictionaries

// The prefix keeps this key apart from the asset paths used as keys in m_LoadedFlag.
std::string AssetTableKey(const std::string& name) { return "AssetTable." + name; }

/// "Assets/GameMain/Resources/DataTables/Item.bytes" gives "Item".
std::string NameOf(const std::string& assetName) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is kept.
    std::string name = assetName.substr(assetName.rfind('/') + 1);
    // Only the last extension goes: "Item.v2.bytes" gives "Item.v2". A dot in first place does not
    // count as the start of one, so ".bytes" stays whole instead of becoming empty.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

}  // namespace

void ProcedurePreload::OnEnter(gf::ProcedureOwner& procedureOwner) {
    ProcedureBase::OnEnter(procedureOwner);
    excelLoadedIndex = LoadCounter(int(DataTableNames.size()), ConfigShare, TablesShare);
    ++serial_;
    m_LoadedFlag.clear();
    preloadList_.clear();
    loadedCount_ = 0;
    if (gf::SettingComponent* setting = GameEntry::Setting()) setting->Save();

    // Each request enters its flag before it asks for the asset, and load events arrive on a later
    // frame, so AllLoaded cannot pass on half a list.
    LoadConfig(ConfigName);
    for (const char* name : DataTableNames) LoadDataTable(name);
    if (gf::LocalizationComponent* localization = GameEntry::Localization())
        LoadDictionary(gf::Text::Format("uiText_{0}", gf::LanguageName(localization->GetLanguage())));
    LoadAssetTable(AssetTableName);

    // The framework delivers load events on a later frame, so subscribing after the requests misses none.
    if (gf::EventComponent* events = GameEntry::Event()) {
        auto sub = [&](int id, gf::SubscriptionId sid) { subscriptions_.emplace_back(id, sid); };
        sub(gf::LoadConfigSuccessEventArgs::EventId,
            events->Subscribe<gf::LoadConfigSuccessEventArgs>(
                [this](const void*, const auto& e) { OnLoadConfigSuccess(e); }));
        sub(gf::LoadConfigFailureEventArgs::EventId,
            events->Subscribe<gf::LoadConfigFailureEventArgs>(
                [this](const void*, const auto& e) { OnLoadConfigFailure(e); }));
        sub(gf::LoadDataTableSuccessEventArgs::EventId,
            events->Subscribe<gf::LoadDataTableSuccessEventArgs>(
                [this](const void*, const auto& e) { OnLoadDataTableSuccess(e); }));
        sub(gf::LoadDataTableFailureEventArgs::EventId,
            events->Subscribe<gf::LoadDataTableFailureEventArgs>(
                [this](const void*, const auto& e) { OnLoadDataTableFailure(e); }));
        sub(gf::LoadDictionarySuccessEventArgs::EventId,
            events->Subscribe<gf::LoadDictionarySuccessEventArgs>(
                [this](const void*, const auto& e) { OnLoadDictionarySuccess(e); }));
        sub(gf::LoadDictionaryFailureEventArgs::EventId,
            events->Subscribe<gf::LoadDictionaryFailureEventArgs>(
                [this](const void*, const auto& e) { OnLoadDictionaryFailure(e); }));
        sub(gf::OpenUIFormSuccessEventArgs::EventId,
            events->Subscribe<gf::OpenUIFormSuccessEventArgs>(
                [this](const void*, const auto& e) { OnOpenUIFormSuccess(e); }));
    }

    if (gf::UIComponent* ui = GameEntry::UI())
        ui->OpenUIForm(AssetUtility::GetUIPrefab(LaunchPageName), LaunchPageGroup, LaunchPagePriority, false,
                       std::any(this));
    m_process = 0;
    if (gf::BaseComponent* base = GameEntry::Base())
        base->SetFrameRate(TargetFrameRate);
    else
        eng::Application::set_targetFrameRate(TargetFrameRate);
    tween::SetCapacity(TweenCapacity, SequenceCapacity);
    UIFormMonitor::Instance().Init();
}

void ProcedurePreload::OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) {
    ProcedureBase::OnUpdate(procedureOwner, elapseSeconds, realElapseSeconds);
    // The bar and the loads finish independently, so both are tested on each update.
    if (!AllLoaded() || !m_Agree) return;
    SwitchScene(Constant::Config::TarnwickScene, false);
    // Cleared so the switch is requested once, even if another update comes before the procedure
    // is left.
    m_Agree = false;
}

// One false flag is enough to hold the procedure here, so a config, table or dictionary that fails
// to load keeps the scene from changing.
bool ProcedurePreload::AllLoaded() const {
    // With no entries the loop below would report success before anything was requested.
    if (m_LoadedFlag.empty()) return false;
    for (const auto& [key, loaded] : m_LoadedFlag)
        if (!loaded) return false;
    return true;
}

void ProcedurePreload::OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) {
    if (gf::EventComponent* events = GameEntry::Event())
        for (auto& [id, sid] : subscriptions_)
            if (events->Check(id, sid)) events->Unsubscribe(id, sid);  // gone already when the app shuts down
    subscriptions_.clear();
    m_Agree = false;
    if (UGuiForm* page = m_loadingForm.get()) UIComponentExtend::CloseUIForm(GameEntry::UI(), page);
    m_loadingForm.reset();
    AdModuleManager::Instance().RequestConfig();
    DebugHandler::Instance().RequestConfig();
    ProcedureBase::OnLeave(procedureOwner, isShutdown);
}

// Called when the bar is full. It only records the fact; the scene changes in a later OnUpdate,
// when the loads are done too.
void ProcedurePreload::LoadingFinish() {
    m_Agree = true;
    NativeSample::Instance().recordIfNotificationIsOn();
}

// ---- requests ----

void ProcedurePreload::LoadConfig(const std::string& configName) {
    const std::string asset = AssetUtility::GetConfigAsset(configName, false);
    // The asset path is both the request and the key of its flag. The success event must name the
    // same path, or the handler would add a new entry and this one would stay false.
    m_LoadedFlag[asset] = false;
    if (gf::ConfigComponent* config = GameEntry::Config()) config->ReadData(asset, kDataAssetPriority, std::any(this));
}

void ProcedurePreload::LoadDataTable(const std::string& dataTableName) {
    const std::string asset = AssetUtility::GetDataTableAsset(dataTableName, true);
    m_LoadedFlag[asset] = false;
    if (gf::DataTableComponent* tables = GameEntry::DataTable())
        DataTableExtension::LoadDataTable(*tables, dataTableName, asset, std::any(this));
}

void ProcedurePreload::LoadDictionary(const std::string& dictionaryName) {
    const std::string asset = AssetUtility::GetDictionaryAsset(dictionaryName, false);
    m_LoadedFlag[asset] = false;
    if (gf::LocalizationComponent* localization = GameEntry::Localization())
        localization->ReadData(asset, kDataAssetPriority, std::any(this));
}

void ProcedurePreload::LoadAssetTable(const std::string& assetTableName) {
    const std::string key = AssetTableKey(assetTableName);
    m_LoadedFlag[key] = false;
    // Entered now, although preloading starts only in the success callback: the table's own flag
    // turns true before the prefabs are in, and without this one AllLoaded could pass while they
    // are still loading.
    m_LoadedFlag[PreloadKey] = false;
    const std::string asset = AssetUtility::GetAssetTable(assetTableName);
    gf::ResourceComponent* resource = GameEntry::Resource();
    if (!resource) {
        GameLog().Error("Can not load AssetTable '{0}' from '{1}' with error message '{2}'.", assetTableName, asset,
                        "there is no resource component");
        return;
    }
    auto callbacks = std::make_shared<gf::LoadAssetCallbacks>();
    const int serial = serial_;
    callbacks->success = [this, key, assetTableName, serial](const std::string&, const gf::AssetPtr& loaded, float,
                                                             const std::any&) {
        // A load may end after the procedure was entered again; its result must not touch the new
        // entry's flags.
        if (serial != serial_) return;
        m_LoadedFlag[key] = true;
        GameLog().Info("Load AssetTable '{0}' OK.", assetTableName);
        auto* text = dynamic_cast<eng::TextAsset*>(loaded.get());
        if (!text) {
            GameLog().Error("AssetTable '{0}' is not a text asset; nothing is preloaded.", assetTableName);
            return;
        }
        // The table is parsed first because PreLoadUI looks its ids up in the asset table.
        AssetTableXMLProvider::Init(text->text());
        PreLoadUI();
    };
    callbacks->failure = [this, assetTableName, serial](const std::string& name, gf::LoadResourceStatus,
                                                        const std::string& error, const std::any&) {
        if (serial != serial_) return;
        GameLog().Error("Can not load AssetTable '{0}' from '{1}' with error message '{2}'.", assetTableName, name,
                        error);
    };
    resource->LoadAsset(asset, gf::AssetType(typeid(eng::TextAsset)), AssetTablePriority, callbacks, std::any(this));
}

// ---- results ----

void ProcedurePreload::InitProxys() {
    // Both the config and the table results can ask for this, and OnEnter does not reset the flag,
    // so the work is done once until Clear.
    if (m_IsInitProxy) return;
    m_IsInitProxy = true;
    ProxyManager::InitProxy();
    AdModuleManager::Instance().Init();
}

void ProcedurePreload::UpdateProcess(float delta) {
    // The event carries the running total, not the step: shares of 0.25 and 0.5 post 0.25 and then
    // 0.75. It is held as a float, and a std::any must be read back as exactly that type.
    m_process += delta;
    EventManager::Instance().NotifyEvent(Constant::Event::LoadingProcess, EventArgs{std::any(m_process)});
}

void ProcedurePreload::OnLoadConfigSuccess(const gf::LoadConfigSuccessEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    m_LoadedFlag[e.configAssetName] = true;
    const LoadCounter::Step step = excelLoadedIndex.ConfigLoaded();
    if (step.initProxies) InitProxys();
    GameLog().Info("Load config '{0}' OK.", e.configAssetName);
    UpdateProcess(step.progress);
}

void ProcedurePreload::OnLoadConfigFailure(const gf::LoadConfigFailureEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Error("Can not load config '{0}' from '{1}' with error message '{2}'.", NameOf(e.configAssetName),
                    e.configAssetName, e.errorMessage);
}

void ProcedurePreload::OnLoadDataTableSuccess(const gf::LoadDataTableSuccessEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    m_LoadedFlag[e.dataTableAssetName] = true;
    GameLog().Info("Load data table '{0}' OK.", e.dataTableAssetName);
    const LoadCounter::Step step = excelLoadedIndex.TableLoaded();
    if (step.initProxies) InitProxys();
    if (step.progress > 0) UpdateProcess(step.progress);
}

void ProcedurePreload::OnLoadDataTableFailure(const gf::LoadDataTableFailureEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Error("Can not load data table '{0}' from '{1}' with error message '{2}'.", NameOf(e.dataTableAssetName),
                    e.dataTableAssetName, e.errorMessage);
}

void ProcedurePreload::OnLoadDictionarySuccess(const gf::LoadDictionarySuccessEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    m_LoadedFlag[e.dictionaryAssetName] = true;
    GameLog().Info("Load dictionary '{0}' OK.", e.dictionaryAssetName);
    UpdateProcess(DictionaryShare);
}

void ProcedurePreload::OnLoadDictionaryFailure(const gf::LoadDictionaryFailureEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this)) return;
    GameLog().Error("Can not load dictionary '{0}' from '{1}' with error message '{2}'.", NameOf(e.dictionaryAssetName),
                    e.dictionaryAssetName, e.errorMessage);
}

void ProcedurePreload::OnOpenUIFormSuccess(const gf::OpenUIFormSuccessEventArgs& e) {
    if (!gf::UserDataIs(e.userData, this) || !e.uiForm) return;
    // The cast gives null for a form whose logic is not a UGuiForm; OnLeave then closes nothing.
    m_loadingForm = dynamic_cast<UGuiForm*>(e.uiForm->Logic());
}

// ---- preloading ----

void ProcedurePreload::PreLoadUI() {
    preloadList_.clear();
    loadedCount_ = 0;
    // Not every pool is worth preloading: a Count of 2 qualifies by itself, a Count of 1 only with
    // Resident set.
    if (PrefabPoolManager* pools = PrefabPoolManager::Instance())
        for (const PrefabPool& pool : pools->PoolValues)
            if (pool.Count > 1 || pool.Resident)
                preloadList_.push_back({pool.AssetId, gf::AssetType(typeid(eng::Prefab))});
    // Added without condition, so the list has at least one entry and the division below is never
    // by zero. Three pools and the form make four entries, each worth PreloadShare / 4.
    preloadList_.push_back({MainFormAssetId, std::nullopt});
    preloadShare_ = PreloadShare / float(preloadList_.size());

    auto callbacks = std::make_shared<gf::LoadAssetCallbacks>();
    const int serial = serial_;
    callbacks->success = [this, serial](const std::string&, const gf::AssetPtr&, float, const std::any&) {
        if (serial == serial_) OnPreloaded();
    };
    // Unlike a failed table, a failed preload still counts as done, so one bad prefab does not
    // stop the start.
    callbacks->failure = [this, serial](const std::string& name, gf::LoadResourceStatus, const std::string& error,
                                        const std::any&) {
        if (serial != serial_) return;
        GameLog().Warning("Preload of '{0}' failed: {1}", name, error);
        OnPreloaded();
    };
    gf::ResourceComponent* resource = GameEntry::Resource();
    // Copied: a handler may run before LoadAsset returns and the list must not move under the loop.
    const std::vector<PreloadData> list = preloadList_;
    for (const PreloadData& entry : list) {
        // Loading by id calls no handler for an id the table lacks; count it here, or the page would wait for ever.
        if (!resource || !AssetTable::AssetInfoByAssetID(entry.AssetId)) {
            GameLog().Error("Preload of asset {0} failed: it is not in the asset table.", entry.AssetId);
            OnPreloaded();
            // The entry is counted already; going on to the request could count it twice.
            continue;
        }
        ResourceExtension::LoadAsset(resource, entry.AssetId, entry.AssetType, callbacks, {});
    }
}

void ProcedurePreload::OnPreloaded() {
    ++loadedCount_;
    UpdateProcess(preloadShare_);
    // Each entry is counted once, loaded or not, so only the last one gets past this line. The
    // list was full before the first request, so an early result cannot match its size too soon.
    if (loadedCount_ != int(preloadList_.size())) return;
    if (PrefabPoolManager* pools = PrefabPoolManager::Instance()) pools->Init();
    m_LoadedFlag[PreloadKey] = true;
}

// Resets m_IsInitProxy, which OnEnter leaves alone, so a reused procedure starts the proxies
// again. serial_ is not reset: starting over could make an old callback's number match a new
// entry's.
void ProcedurePreload::Clear() {
    ProcedureBase::Clear();
    excelLoadedIndex = LoadCounter(int(DataTableNames.size()), ConfigShare, TablesShare);
    m_LoadedFlag.clear();
    m_IsInitProxy = false;
    m_Agree = false;
    m_loadingForm.reset();
    m_process = 0;
    preloadList_.clear();
    loadedCount_ = 0;
    preloadShare_ = 0;
    subscriptions_.clear();
}

}  // namespace RKGame
