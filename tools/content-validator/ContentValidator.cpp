/*
 * Loads the game's configuration and data tables from the resources folder and checks that their
 * rows fit each other and the fixed numbers the game's forms count on. ValidateContent is the full
 * run: LoadGameContent reads the files, CheckGameContent cross-checks what was read, and further
 * checks cover the other resources. Problems are collected as lines of text and do not end the
 * run. A table that failed to load is null, and the checks that depend on it are skipped, so one
 * broken file does not set off a flood of follow-up lines.
 */
#include "tools/content-validator/ContentValidator.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <utility>

#include "data/CsvConfigHelper.h"
#include "data/DataTableHelper.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "framework/Text.h"

namespace RKGame {

// Gathers warnings and errors, but not plain log messages, for as long as the object lives, and
// keeps them off stderr meanwhile. The callback holds this object's address, so the object must
// stay where it is until its destructor has unsubscribed.
LogCollector::LogCollector() {
    eng::Debug::SetEchoToStderr(false);
    subscription_ = eng::Debug::Subscribe([this](const eng::LogEntry& e) {
        if (e.type != eng::LogType::Log) lines.push_back(e.message);
    });
}

LogCollector::~LogCollector() {
    eng::Debug::Unsubscribe(subscription_);
    // The echo is switched on outright, not put back to an earlier setting.
    eng::Debug::SetEchoToStderr(true);
}

namespace fs = std::filesystem;

namespace {

// kLuckySpin, kNineBox and kOpenChest are module types: they match the keys of kModuleForms and
// the Type column of RewardRnd. The constants beside them say how many prizes or chests each one
// shows.
constexpr int kGiftBoxItem = 1001;
constexpr int kLuckySpin = 1;
constexpr int kLuckySpinPrizes = 8;
constexpr int kNineBox = 2, kNineBoxChests = 9;
constexpr int kOpenChest = 5, kOpenChestChests = 3;
// A reward of this item needs no row in the Item table.
constexpr int kCoinItem = 1;
/// Each module kind and the form that plays it.
const std::map<int, int> kModuleForms = {{1, 10102}, {2, 10101}, {3, 10104}, {4, 10105}, {5, 10106}};
constexpr const char* kOpenChestPrefab = "Prefabs/UI/OpenChestUI#10106.prefab";

constexpr int kLevelCount = 10;
constexpr int kFirstGoodsItem = 12;
// The transparent comparator lets a group be looked up by a string view without building a string.
const std::set<std::string, std::less<>> kSoundGroups = {"Music", "Sound", "UISound", "SleepBGMusic"};

// Binary mode keeps the bytes as they are, which the .bytes tables need. An empty file still
// counts as read; false means it could not be opened.
bool ReadFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

/// The open chest's "OpenNum" in its form asset; the form's own default when the asset has none.
int OpenChestOpenNum(const fs::path& dir) {
    std::string text;
    if (!ReadFile(dir / kOpenChestPrefab, text)) return kOpenChestChests;
    // Parsing without exceptions: malformed text gives a discarded value, which is not an object
    // and so ends in the default on the next line.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return kOpenChestChests;
    // The first component of the right type with a whole number as OpenNum decides; one with
    // another kind of value is passed over.
    for (const auto& c : j.value("components", nlohmann::json::array()))
        if (c.is_object() && c.value("type", "") == "OpenChestDialog" && c.contains("OpenNum") &&
            c["OpenNum"].is_number_integer())
            return c["OpenNum"].get<int>();
    return kOpenChestChests;
}

// Returns null for a table that is missing or does not parse, with the reason already in `out`.
// Messages logged during a parse that succeeds are reported too, and the table is still returned.
template <class T>
ContentTable<T> LoadTable(const fs::path& dir, std::string_view name, ContentForm form, std::vector<std::string>& out) {
    const fs::path path = dir / "DataTables" / (std::string(name) + (form == ContentForm::Binary ? ".bytes" : ".txt"));
    std::string data;
    if (!ReadFile(path, data)) {
        out.push_back(gf::Text::Format("{0}: table file is missing", path.string()));
        return nullptr;
    }
    auto table = std::make_unique<gf::DataTable<T>>(nullptr, std::string());
    DataTableHelper helper;
    // Created before parsing, so that complaints about single rows are caught and passed on under
    // the table's name.
    LogCollector log;
    const bool ok =
        form == ContentForm::Binary
            ? helper.ParseData(*table,
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data.data()), data.size()), {})
            : helper.ParseData(*table, std::string_view(data), {});
    for (auto& line : log.lines) out.push_back(gf::Text::Format("{0}: {1}", name, line));
    if (!ok) {
        out.push_back(gf::Text::Format("{0}: table does not parse", name));
        return nullptr;
    }
    return table;
}

// True only for a loaded table with at least one row. A null table is passed over silently because
// loading has reported it, while an empty one is reported here. Ask once per table, or the line
// about missing rows appears twice.
template <class T>
bool Present(const ContentTable<T>& table, std::string_view name, std::vector<std::string>& out) {
    if (!table) return false;
    if (table->Count() == 0) {
        out.push_back(gf::Text::Format("{0}: table has no rows", name));
        return false;
    }
    return true;
}

}  // namespace

GameContent::GameContent() = default;
GameContent::~GameContent() = default;
GameContent::GameContent(GameContent&&) noexcept = default;
GameContent& GameContent::operator=(GameContent&&) noexcept = default;

// Every file is loaded on its own, so one failure does not hide the next. `form` chooses between
// text and binary for the tables only; the configuration is read as CSV either way.
GameContent LoadGameContent(const fs::path& dir, ContentForm form, std::vector<std::string>& out) {
    GameContent c;
    {
        const fs::path path = dir / "Configs" / "GlobalConfig.csv";
        std::string text;
        if (!ReadFile(path, text)) {
            out.push_back(gf::Text::Format("{0}: configuration file is missing", path.string()));
        } else {
            LogCollector log;
            auto config = std::make_unique<gf::ConfigComponent>();
            CsvConfigHelper helper;
            // Has to stand between building the helper and parsing: any later and it would drop
            // real messages about the configuration.
            log.lines.clear();  // the helper notes that no resource component runs here
            const bool ok = helper.ParseData(*config, std::string_view(text), {});
            for (auto& line : log.lines) out.push_back("GlobalConfig: " + line);
            if (ok)
                c.config = std::move(config);
            else
                out.push_back("GlobalConfig: configuration does not parse");
        }
    }
    c.scene = LoadTable<DRScene>(dir, "Scene", form, out);
    c.uiForm = LoadTable<DRUIForm>(dir, "UIForm", form, out);
    c.sound = LoadTable<DRSound>(dir, "Sound", form, out);
    c.item = LoadTable<DRItem>(dir, "Item", form, out);
    c.adModule = LoadTable<DRAdModule>(dir, "AdModule", form, out);
    c.rewardRnd = LoadTable<DRRewardRnd>(dir, "RewardRnd", form, out);
    c.videoConfig = LoadTable<DRVideoConfig>(dir, "VideoConfig", form, out);
    c.level = LoadTable<DRLevel>(dir, "Level", form, out);
    c.transportation = LoadTable<DRTransportation>(dir, "Transportation", form, out);
    c.levelColorConfig = LoadTable<DRLevelColorConfig>(dir, "LevelColorConfig", form, out);
    c.factoryUpgradeConfig = LoadTable<DRFactoryUpgradeConfig>(dir, "FactoryUpgradeConfig", form, out);
    c.recruitmentConfig = LoadTable<DRRecruitmentConfig>(dir, "RecruitmentConfig", form, out);
    c.skin = LoadTable<DRSkin>(dir, "Skin", form, out);
    // Read here so that CheckGameContent can work on loaded data alone, without touching files.
    c.openChestOpenNum = OpenChestOpenNum(dir);
    return c;
}

// The order matters in one place: the module types collected from AdModule are needed later by the
// RewardRnd check.
std::vector<std::string> CheckGameContent(const GameContent& c) {
    std::vector<std::string> out;
    auto fail = [&out](std::string line) { out.push_back(std::move(line)); };

    // Called only for the line about an empty table; the result is not needed.
    Present(c.adModule, "AdModule", out);
    Present(c.videoConfig, "VideoConfig", out);
    Present(c.transportation, "Transportation", out);
    Present(c.levelColorConfig, "LevelColorConfig", out);
    Present(c.recruitmentConfig, "RecruitmentConfig", out);

    // Present comes first in the condition, so an empty Scene table is reported even when the
    // configuration is missing.
    if (Present(c.scene, "Scene", out) && c.config) {
        if (!c.config->HasConfig("Scene.TarnwickScene")) {
            fail("GlobalConfig: entry 'Scene.TarnwickScene' is missing");
        } else {
            const int sceneId = c.config->GetInt("Scene.TarnwickScene", -1);
            if (!c.scene->HasDataRow(sceneId))
                fail(gf::Text::Format("Scene: no row {0} for 'Scene.TarnwickScene'", sceneId));
        }
    } else if (!c.config) {
        fail("GlobalConfig: not loaded");
    }

    if (Present(c.uiForm, "UIForm", out)) {
        for (const auto* row : c.uiForm->GetAllDataRows())
            if (row->Id() < 10000 || row->Id() > 10999)
                fail(gf::Text::Format("UIForm: form id {0} is outside 10000..10999", row->Id()));
    }
    // Both tables must have loaded, or each row would be blamed for a UIForm file that could not
    // be read.
    if (c.adModule && c.uiForm) {
        for (const auto* row : c.adModule->GetAllDataRows())
            if (!c.uiForm->HasDataRow(row->UIFormType()))
                fail(gf::Text::Format("AdModule: row {0} opens form {1}, which has no UIForm row", row->Id(),
                                      row->UIFormType()));
    }
    // The module types found in AdModule. Unknown ones go in as well, so their reward rows are not
    // reported a second time.
    std::set<int> moduleKinds;
    if (c.adModule) {
        for (const auto* row : c.adModule->GetAllDataRows()) {
            const auto kind = kModuleForms.find(row->ModuleType());
            if (kind == kModuleForms.end())
                fail(gf::Text::Format("AdModule: row {0} has unknown module type {1}", row->Id(), row->ModuleType()));
            else if (kind->second != row->UIFormType())
                fail(gf::Text::Format("AdModule: row {0} of module type {1} opens form {2}, not {3}", row->Id(),
                                      row->ModuleType(), row->UIFormType(), kind->second));
            // Independent of the checks above: a row that opens the wrong form and also repeats a
            // type gives two lines.
            if (!moduleKinds.insert(row->ModuleType()).second)
                fail(gf::Text::Format("AdModule: row {0} repeats module type {1}", row->Id(), row->ModuleType()));
        }
    }
    if (Present(c.sound, "Sound", out)) {
        for (const auto* row : c.sound->GetAllDataRows())
            if (!kSoundGroups.count(row->SoundGroup()))
                fail(gf::Text::Format("Sound: row {0} has unknown group '{1}'", row->Id(), row->SoundGroup()));
    }

    const bool haveItems = Present(c.item, "Item", out);
    if (Present(c.rewardRnd, "RewardRnd", out)) {
        int spinRows = 0, giftBoxes = 0;
        // Rows per module type. Looking up a type without rows yields 0, which then fails the
        // minimum counts below.
        std::map<int, int> rowsOf;
        for (const auto* row : c.rewardRnd->GetAllDataRows()) {
            ++rowsOf[row->Type()];
            if (row->Type() == kLuckySpin) {
                ++spinRows;
                if (row->ItemId() == kGiftBoxItem) ++giftBoxes;
            }
            if (c.adModule && !moduleKinds.count(row->Type()))
                fail(gf::Text::Format("RewardRnd: row {0} belongs to module type {1}, which has no AdModule row",
                                      row->Id(), row->Type()));
            if (haveItems && row->ItemId() != kCoinItem && !c.item->HasDataRow(row->ItemId()))
                fail(gf::Text::Format("RewardRnd: row {0} gives item {1}, which has no Item row", row->Id(),
                                      row->ItemId()));
        }
        if (spinRows != kLuckySpinPrizes)
            fail(gf::Text::Format("RewardRnd: the lucky spin has {0} prizes, not {1}", spinRows, kLuckySpinPrizes));
        if (giftBoxes != 1)
            fail(gf::Text::Format("RewardRnd: the lucky spin has {0} rows of item {1}, not one", giftBoxes,
                                  kGiftBoxItem));
        // A row pays at most once per showing: each chest needs a row of its own.
        if (rowsOf[kNineBox] < kNineBoxChests)
            fail(gf::Text::Format("RewardRnd: the nine-box has {0} prizes, fewer than its {1} chests", rowsOf[kNineBox],
                                  kNineBoxChests));
        // There must be enough rows for the chests shown and for those that may be opened. With an
        // OpenNum of 5 it takes 5 rows; with 1 it still takes 3.
        const int chestRows = std::max(kOpenChestChests, c.openChestOpenNum);
        if (rowsOf[kOpenChest] < chestRows)
            fail(gf::Text::Format("RewardRnd: the open chest has {0} prizes, fewer than the {1} it shows and pays",
                                  rowsOf[kOpenChest], chestRows));
    }
    if (haveItems) {
        // Items of type 1 are exempt. For the others id 11 is reported and id 12 passes.
        for (const auto* row : c.item->GetAllDataRows())
            if (row->Type() != 1 && row->Id() < kFirstGoodsItem)
                fail(gf::Text::Format("Item: goods item {0} has an id below {1}", row->Id(), kFirstGoodsItem));
    }

    if (Present(c.level, "Level", out) && c.level->Count() != kLevelCount)
        fail(gf::Text::Format("Level: {0} rows, not {1}", c.level->Count(), kLevelCount));

    // Speed and cash buffs are percentages of the base: below 100 a bought vehicle or skin would slow
    // the boss or cut the income.
    auto checkBuffs = [&fail](const char* table, int id, const std::vector<int32_t>& types,
                              const std::vector<int32_t>& values) {
        // Types and values are parallel lists, read up to the shorter one's end or to a type of
        // -1. With types {0, 1, -1} and values {120, 90, 0}, the speed buff of 120 passes, the
        // cash buff of 90 is reported and the last pair is never looked at. Types other than 0 and
        // 1 have no lower limit.
        for (size_t i = 0; i < types.size() && i < values.size() && types[i] != -1; ++i)
            if ((types[i] == 0 || types[i] == 1) && values[i] < 100)
                fail(gf::Text::Format("{0}: row {1} has a {2} buff of {3}, below 100 percent", table, id,
                                      types[i] == 0 ? "speed" : "cash", values[i]));
    };
    // A plain null test is enough for these two tables, as each has its own Present call elsewhere
    // and a second would repeat the line about missing rows.
    if (c.transportation)
        for (const auto* row : c.transportation->GetAllDataRows())
            checkBuffs("Transportation", row->Id(), row->BuffType(), row->BuffValue());
    if (c.skin)
        for (const auto* row : c.skin->GetAllDataRows())
            checkBuffs("Skin", row->Id(), row->BuffType(), row->BuffValue());

    if (Present(c.skin, "Skin", out)) {
        // Ids must run 0, 1, 2 and so on in row order. The count also advances after a mismatch,
        // so ids 0, 2, 3 give two lines: 2 where 1 belongs and 3 where 2 belongs.
        int expected = 0;
        for (const auto* row : c.skin->GetAllDataRows()) {
            if (row->Id() != expected)
                fail(gf::Text::Format("Skin: row {0} is where id {1} belongs", row->Id(), expected));
            ++expected;
        }
    }

    if (Present(c.factoryUpgradeConfig, "FactoryUpgradeConfig", out) && c.level) {
        // Upgrade steps by floor and kind. The set rejects a repeated step, which is how
        // duplicates are found, and sorts the rest for the gap check below.
        std::map<std::pair<int, int>, std::set<int>> steps;
        for (const auto* row : c.factoryUpgradeConfig->GetAllDataRows()) {
            if (!steps[{row->CardLevelId(), row->UpgradeItemId()}].insert(row->UpgradeLevel()).second)
                fail(gf::Text::Format("FactoryUpgradeConfig: floor {0} kind {1} has step {2} twice", row->CardLevelId(),
                                      row->UpgradeItemId(), row->UpgradeLevel()));
        }
        // Goes by the rows of Level, so upgrade rows for a floor that Level does not have are not
        // looked at here.
        for (const auto* level : c.level->GetAllDataRows()) {
            for (int kind = 1; kind <= 3; ++kind) {
                const auto it = steps.find({level->Id(), kind});
                if (it == steps.end()) {
                    fail(gf::Text::Format("FactoryUpgradeConfig: no rows for floor {0} kind {1}", level->Id(), kind));
                    continue;
                }
                // Steps must start at 1 and have no gaps. For {1, 2, 4} the third comparison is 4
                // against 3; step has moved on to 4 by then, so step - 1 names the missing 3.
                // Steps absent from the end cannot be noticed: {1, 2} passes.
                int step = 1;
                for (int s : it->second)
                    if (s != step++) {
                        fail(gf::Text::Format("FactoryUpgradeConfig: floor {0} kind {1} skips step {2}", level->Id(),
                                              kind, step - 1));
                        // After the first gap every later step would be off as well, so one line
                        // per floor and kind is enough.
                        break;
                    }
            }
        }
    }
    return out;
}

// Runs every check even when loading has failed, so the ones that are given `content` must accept
// null tables in it. The lines come out in the order of the calls, with loading problems ahead of
// the mismatches they may explain.
std::vector<std::string> ValidateContent(const fs::path& resourcesDir) {
    std::vector<std::string> out;
    const GameContent content = LoadGameContent(resourcesDir, ContentForm::Text, out);
    for (auto& line : CheckGameContent(content)) out.push_back(std::move(line));
    CheckDictionaries(resourcesDir, out);
    CheckPrefabTexts(resourcesDir, out);
    CheckSounds(content, resourcesDir, out);
    CheckAssetTable(resourcesDir, out);
    CheckLayouts(content, resourcesDir, out);
    return out;
}

}  // namespace RKGame
