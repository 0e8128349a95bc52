#pragma once
// The registry of the ad-reward mini-games: one "AdModule" row per kind and its "RewardRnd" prizes.
// It answers which row and prizes a kind has, which entries the main screen shows at the player's
// level, and which module comes up between levels.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DRAdModule.h"
#include "data/DRRewardRnd.h"
#include "shell/EventManager.h"
#include "shell/Singleton.h"

namespace RKGame {

enum class AdModuleEnum { None = 0, LuckySpin = 1, NineBox = 2, Scratch = 3, BigBox = 4, OpenChest = 5 };
std::string_view AdModuleName(AdModuleEnum kind);

using AdModuleRow = std::shared_ptr<const DRAdModule>;
using RewardRow = std::shared_ptr<const DRRewardRnd>;
using RewardRows = std::vector<RewardRow>;

class AdModuleManager : public Singleton<AdModuleManager> {
public:
    AdModuleManager() = default;
    ~AdModuleManager();

    /// Reads both tables and starts listening to form closes.
    void Init();
    /// Asks for the modules' remote configuration; there is none.
    void RequestConfig() {}
    bool IsInited() const { return m_Inited; }

    /// Null, with an error logged, for a kind without a row.
    AdModuleRow GetAdModule(AdModuleEnum kind) const;
    /// Null, with an error logged, for a kind without prizes.
    const RewardRows* GetModuleReward(AdModuleEnum kind) const;
    /// The rows shown on the main screen at the player's level, by priority.
    std::vector<AdModuleRow> GetHomePageEntrys() const;
    /// The module that comes up after level `curlevel`, or null.
    AdModuleRow GetBetweenLevelsEntry(int curlevel) const;
    /// Opens the between-levels module; `onAdModuleClose` runs once when that form first closes.
    bool OpenBetweenLevelsForm(int curlevel, std::function<void()> onAdModuleClose);

    /// Replace one table from a JSON array of row objects keyed by field name.
    void OnAdModuleConfigUpdate(const std::string& json);
    void OnRewardRndConfigUpdate(const std::string& json);

    /// Listeners of the two replacements; the id removes one.
    int AddAdModuleConfigUpdateListener(std::function<void()> fn);
    void RemoveAdModuleConfigUpdateListener(int id);
    int AddRewardRndConfigUpdateListener(std::function<void()> fn);
    void RemoveRewardRndConfigUpdateListener(int id);

    const std::vector<AdModuleRow>& AdModules() const { return dRAdModules; }
    const RewardRows& RewardRnds() const { return dRRewardRnds; }
    bool HasPendingClose(int formId) const { return m_OnAdModuleClose.count(formId) > 0; }

    bool UseRemoteConfig = false;

private:
    using Listeners = std::map<int, std::function<void()>>;
    void RebuildModuleMap();
    void RebuildRewardMap();
    void OnUGUIFormClose(const EventArgs& args);
    static void Raise(const Listeners& listeners);

    std::vector<AdModuleRow> dRAdModules;
    RewardRows dRRewardRnds;
    std::map<int, AdModuleRow> adModuleMap;
    std::map<int, RewardRows> adModuleRewardMap;
    Listeners OnAdModuleConfigUpdateEvent;
    Listeners OnRewardRndConfigUpdateEvent;
    int m_nextListener = 1;
    std::map<int, std::function<void()>> m_OnAdModuleClose;
    bool m_Inited = false;
    bool m_listening = false;
};

}  // namespace RKGame
