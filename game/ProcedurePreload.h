#pragma once
// Shows the launch page, loads the configuration, the tables, the dictionary and the asset table,
// preloads the marked pools, and switches to the game scene once the page has finished.
#include <array>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Object.h"
#include "framework/Event.h"
#include "framework/FrameworkEvents.h"
#include "framework/ResourceManager.h"
#include "shell/ProcedureBase.h"

namespace RKGame {

class UGuiForm;

/// One entry of the preload list: an asset id and the type to load it as (none for a plain asset).
struct PreloadData {
    int AssetId = 0;
    gf::AssetType AssetType;
};

/// Counts the configuration and table loads: the proxies are due when the configuration and every
/// table are in, and the tables' progress share comes with the last table whatever the order.
class LoadCounter {
public:
    struct Step {
        float progress = 0;        ///< share of the loading progress this load brings
        bool initProxies = false;  ///< this load completes the configuration and the tables
    };
    LoadCounter(int tableCount, float configShare, float tablesShare)
        : tableCount_(tableCount), configShare_(configShare), tablesShare_(tablesShare) {}
    Step ConfigLoaded() { return {configShare_, ++loaded_ == tableCount_ + 1}; }
    Step TableLoaded() { return {++tables_ == tableCount_ ? tablesShare_ : 0.0f, ++loaded_ == tableCount_ + 1}; }
    int Loaded() const { return loaded_; }

private:
    int tableCount_;
    float configShare_, tablesShare_;
    int loaded_ = 0;  ///< configuration and table loads that succeeded
    int tables_ = 0;
};

class ProcedurePreload : public ProcedureBase {
public:
    /// Procedures come from the reference pool: a reused one starts as new.
    void Clear() override;
    bool IsPreload() const override { return true; }
    static constexpr std::array<const char*, 13> DataTableNames = {"Scene",
                                                                   "UIForm",
                                                                   "Sound",
                                                                   "Item",
                                                                   "AdModule",
                                                                   "RewardRnd",
                                                                   "VideoConfig",
                                                                   "Level",
                                                                   "Transportation",
                                                                   "LevelColorConfig",
                                                                   "FactoryUpgradeConfig",
                                                                   "RecruitmentConfig",
                                                                   "Skin"};
    static constexpr const char* ConfigName = "GlobalConfig";
    static constexpr const char* AssetTableName = "AssetTable";
    static constexpr const char* PreloadKey = "Preload";
    static constexpr const char* LaunchPageName = "UILaunchPage#10003";
    static constexpr const char* LaunchPageGroup = "Loading-0";
    static constexpr int LaunchPagePriority = 50;
    static constexpr int AssetTablePriority = 50;
    static constexpr int MainFormAssetId = 10000;
    static constexpr int TargetFrameRate = 45;
    static constexpr int TweenCapacity = 1250;
    static constexpr int SequenceCapacity = 312;
    static constexpr float ConfigShare = 0.1f, DictionaryShare = 0.1f, TablesShare = 0.2f, PreloadShare = 0.6f;

    void OnEnter(gf::ProcedureOwner& procedureOwner) override;
    void OnUpdate(gf::ProcedureOwner& procedureOwner, float elapseSeconds, float realElapseSeconds) override;
    void OnLeave(gf::ProcedureOwner& procedureOwner, bool isShutdown) override;

    /// Called by the launch page when its bar has run to the end.
    void LoadingFinish();

    // For the start-up's observers.
    const std::map<std::string, bool>& LoadedFlags() const { return m_LoadedFlag; }
    float Process() const { return m_process; }
    bool Agreed() const { return m_Agree; }
    bool IsInitProxy() const { return m_IsInitProxy; }
    /// The preload list as built from the pool list (and asset 10000).
    const std::vector<PreloadData>& PreloadList() const { return preloadList_; }
    int PreloadedCount() const { return loadedCount_; }

private:
    void LoadConfig(const std::string& configName);
    void LoadDataTable(const std::string& dataTableName);
    void LoadDictionary(const std::string& dictionaryName);
    void LoadAssetTable(const std::string& assetTableName);
    void InitProxys();
    void UpdateProcess(float delta);
    void PreLoadUI();
    void OnPreloaded();
    bool AllLoaded() const;

    void OnLoadConfigSuccess(const gf::LoadConfigSuccessEventArgs& e);
    void OnLoadConfigFailure(const gf::LoadConfigFailureEventArgs& e);
    void OnLoadDataTableSuccess(const gf::LoadDataTableSuccessEventArgs& e);
    void OnLoadDataTableFailure(const gf::LoadDataTableFailureEventArgs& e);
    void OnLoadDictionarySuccess(const gf::LoadDictionarySuccessEventArgs& e);
    void OnLoadDictionaryFailure(const gf::LoadDictionaryFailureEventArgs& e);
    void OnOpenUIFormSuccess(const gf::OpenUIFormSuccessEventArgs& e);

    std::map<std::string, bool> m_LoadedFlag;
    LoadCounter excelLoadedIndex{int(DataTableNames.size()), ConfigShare, TablesShare};
    bool m_IsInitProxy = false;
    bool m_Agree = false;
    eng::Ref<UGuiForm> m_loadingForm;  ///< the launch page, once it opened
    float m_process = 0;
    std::vector<PreloadData> preloadList_;
    int loadedCount_ = 0;
    float preloadShare_ = 0;
    std::vector<std::pair<int, gf::SubscriptionId>> subscriptions_;
    int serial_ = 0;  ///< tells this entry's preload answers from those of an earlier one
};

}  // namespace RKGame
