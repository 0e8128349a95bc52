#pragma once
// Loads the packaged game data through the game's own readers and checks what the game relies on:
// every table present, ids unique, form ids and sound groups in range, and the cross-table rules.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DRAdModule.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRItem.h"
#include "data/DRLevel.h"
#include "data/DRLevelColorConfig.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRRewardRnd.h"
#include "data/DRScene.h"
#include "data/DRSkin.h"
#include "data/DRSound.h"
#include "data/DRTransportation.h"
#include "data/DRUIForm.h"
#include "data/DRVideoConfig.h"
#include "framework/ConfigComponent.h"
#include "framework/DataTable.h"

namespace RKGame {

/// Collects the warnings and errors the game's readers log while it lives, and keeps them off the
/// console: they come back as violations.
class LogCollector {
public:
    LogCollector();
    ~LogCollector();
    LogCollector(const LogCollector&) = delete;
    LogCollector& operator=(const LogCollector&) = delete;
    std::vector<std::string> lines;

private:
    int subscription_ = 0;
};

template <class T>
using ContentTable = std::unique_ptr<gf::DataTable<T>>;

/// The global configuration and the thirteen tables the start-up loads; a table that could not be
/// read is null.
struct GameContent {
    GameContent();
    ~GameContent();
    GameContent(GameContent&&) noexcept;
    GameContent& operator=(GameContent&&) noexcept;
    std::unique_ptr<gf::ConfigComponent> config;
    ContentTable<DRScene> scene;
    ContentTable<DRUIForm> uiForm;
    ContentTable<DRSound> sound;
    ContentTable<DRItem> item;
    ContentTable<DRAdModule> adModule;
    ContentTable<DRRewardRnd> rewardRnd;
    ContentTable<DRVideoConfig> videoConfig;
    ContentTable<DRLevel> level;
    ContentTable<DRTransportation> transportation;
    ContentTable<DRLevelColorConfig> levelColorConfig;
    ContentTable<DRFactoryUpgradeConfig> factoryUpgradeConfig;
    ContentTable<DRRecruitmentConfig> recruitmentConfig;
    ContentTable<DRSkin> skin;
    int openChestOpenNum = 3;  ///< chests the open-chest form opens per showing, from its asset
};

enum class ContentForm { Text, Binary };

/// Reads "Configs/GlobalConfig.csv" and "DataTables/<name>.txt" (or ".bytes") under `resourcesDir`.
/// Every file that is missing or fails to parse adds a line to `violations`, with the readers' own
/// log lines.
GameContent LoadGameContent(const std::filesystem::path& resourcesDir, ContentForm form,
                            std::vector<std::string>& violations);

/// The rules the game relies on; one line per violation.
std::vector<std::string> CheckGameContent(const GameContent& content);

/// The dictionaries "Localization/uiText_<Language>.csv": one line per violation appended to `out`.
void CheckDictionaries(const std::filesystem::path& resourcesDir, std::vector<std::string>& out);

/// Every "Sound" row's clip: one WAV file named "<Name>#<assetId>" that reads as a clip.
void CheckSounds(const GameContent& content, const std::filesystem::path& resourcesDir, std::vector<std::string>& out);

/// "Configs/AssetTable.xml" against the files of the resources folder.
void CheckAssetTable(const std::filesystem::path& resourcesDir, std::vector<std::string>& out);

/// The level layouts "Prefabs/Levels/*#<11000 + level>.prefab" of the "Level" rows: every id resolves,
/// no -1 inside an id list, each pad opened and each building built once, every placed asset has a
/// file and (when "Scenes/LoadingScene.scene" lies beside the resources) a pool.
void CheckLayouts(const GameContent& content, const std::filesystem::path& resourcesDir, std::vector<std::string>& out);

/// Whether a text literal holds words of some language (so it must come from the dictionaries):
/// digits, punctuation, symbols, a leading multiplier or cross ("x2", "X") and the game's name do not.
bool IsPlayerLanguageText(std::string_view literal);

/// Every text of the prefabs under "Prefabs/": a literal a player would read is a violation, and a
/// localised text or label must name a key of the dictionaries.
void CheckPrefabTexts(const std::filesystem::path& resourcesDir, std::vector<std::string>& out);

/// Loads the text form and checks it, then the dictionaries and the asset table.
std::vector<std::string> ValidateContent(const std::filesystem::path& resourcesDir);

}  // namespace RKGame
