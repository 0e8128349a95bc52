/*
 * Keeps the module and reward rows, with maps by type built from them, and answers lookups from
 * those copies. Init fills them from the data tables, and the two config updates replace one list
 * each from JSON; a list and its map must change together, so each load is followed by its Rebuild
 * call. Rows are shared pointers, so a row a caller still holds outlives a replacement.
 * Between-levels forms add a second path: the close callback is stored by form id when the form is
 * opened and is run from the form-close event.
 */
#include "ads/AdModuleManager.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/Json.h"
#include "engine/Random.h"
#include "framework/DataTable.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormType.h"

namespace RKGame {

namespace {

// Without a user the level is 0, which leaves the home page list empty because a row needs a
// ShowLevel of at least 1.
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

template <class Row>
std::vector<std::shared_ptr<const Row>> TableRows(const char* name) {
    std::vector<std::shared_ptr<const Row>> out;
    gf::DataTableComponent* tables = GameEntry::DataTable();
    auto* table = tables ? tables->GetDataTable<Row>() : nullptr;
    if (!table) {
        GameLog("AdModuleManager").Error("the \"{0}\" table is not loaded", name);
        return out;
    }
    // Rows are copied, so the lists do not depend on the table staying loaded.
    for (const Row* row : table->GetAllDataRows())
        if (row) out.push_back(std::make_shared<const Row>(*row));
    return out;
}

/// A JSON array of row objects as rows: each object becomes a text row in column order.
template <class Row>
std::vector<std::shared_ptr<const Row>> RowsFromJson(const std::string& json, std::span<const char* const> columns) {
    const eng::Json doc = eng::ParseJson(json);
    // Every malformed input throws before the caller assigns the result, so a bad configuration
    // leaves the current rows in place.
    if (!doc.is_array()) throw std::runtime_error("the configuration is not a JSON array of rows");
    std::vector<std::shared_ptr<const Row>> out;
    for (const eng::Json& obj : doc) {
        if (!obj.is_object()) throw std::runtime_error("a row of the configuration is not an object");
        std::string text;
        for (const char* column : columns) {
            const auto it = obj.find(column);
            if (it == obj.end()) throw std::runtime_error(std::string("a row has no field ") + column);
            // Strings are taken without their JSON quotes; other values use their JSON text, so
            // the number 3 becomes the cell 3.
            std::string cell = it->is_string() ? it->get<std::string>() : it->dump();
            // A bar or line break inside a cell would shift the columns after it, so the whole
            // update is rejected.
            if (cell.find_first_of("|\r\n") != std::string::npos)
                throw std::runtime_error(std::string("the field ") + column + " holds a separator");
            // Each cell is preceded by a bar, so cells 1, 2 and NineBox give |1|2|NineBox, with an
            // empty cell in front of the first column.
            text.append("|").append(cell);
        }
        auto row = std::make_shared<Row>();
        row->ParseDataRow(std::string_view(text), {});
        out.push_back(std::move(row));
    }
    return out;
}

// The order here is the cell order in the text row, so it has to match the order in which the row
// class's ParseDataRow reads its cells. A name missing from a JSON object fails the update.
constexpr std::array<const char*, 9> kModuleColumns = {
    "Id", "ModuleType", "Module", "ShowLevel", "Priority", "AppearTime", "MustAppearRate", "AdPlacement", "UIFormType"};
constexpr std::array<const char*, 6> kRewardColumns = {"Id", "Type", "ItemId", "Chance", "Num", "ImageName"};

}  // namespace

std::string_view AdModuleName(AdModuleEnum kind) {
    switch (kind) {
        case AdModuleEnum::None: return "None";
        case AdModuleEnum::LuckySpin: return "LuckySpin";
        case AdModuleEnum::NineBox: return "NineBox";
        case AdModuleEnum::Scratch: return "Scratch";
        case AdModuleEnum::BigBox: return "BigBox";
        case AdModuleEnum::OpenChest: return "OpenChest";
    }
    return "Unknown";
}

AdModuleManager::~AdModuleManager() {
    if (m_listening && EventManager::HasInstance())
        EventManager::Instance().RemoveEventListener(Constant::Event::UGUIFormClose,
                                                     EventDelegate(this, &AdModuleManager::OnUGUIFormClose));
}

// Can be called again: the rows are reloaded, while m_listening prevents a second subscription
// that would need its own removal.
void AdModuleManager::Init() {
    dRAdModules.clear();
    dRRewardRnds.clear();
    adModuleMap.clear();
    dRAdModules = TableRows<DRAdModule>("AdModule");
    RebuildModuleMap();
    dRRewardRnds = TableRows<DRRewardRnd>("RewardRnd");
    RebuildRewardMap();
    if (!m_listening) {
        EventManager::Instance().AddEventListener(Constant::Event::UGUIFormClose,
                                                  EventDelegate(this, &AdModuleManager::OnUGUIFormClose));
        m_listening = true;
    }
    m_Inited = true;
    GameLog().Info("AdModuleManager Init");
}

void AdModuleManager::RebuildModuleMap() {
    adModuleMap.clear();
    for (const AdModuleRow& row : dRAdModules) {
        // The first row of a type wins in the map only. If rows 1 and 4 both have type 2,
        // GetAdModule returns row 1, yet both stay in dRAdModules and both can come out of the
        // home page and between-levels queries.
        if (adModuleMap.count(row->ModuleType()))
            GameLog("AdModuleManager")
                .Error("AdModule: row {0} repeats module type {1}; the first row is kept", row->Id(),
                       row->ModuleType());
        else
            adModuleMap[row->ModuleType()] = row;
    }
}

void AdModuleManager::RebuildRewardMap() {
    adModuleRewardMap.clear();
    // Unlike modules, many rewards may share a type; they are grouped in table order.
    for (const RewardRow& row : dRRewardRnds) adModuleRewardMap[row->Type()].push_back(row);
}

AdModuleRow AdModuleManager::GetAdModule(AdModuleEnum kind) const {
    const auto it = adModuleMap.find(static_cast<int>(kind));
    if (it != adModuleMap.end()) return it->second;
    GameLog().Error(" GetAdModule Error,Type ={0}", AdModuleName(kind));
    return nullptr;
}

// The pointer leads into adModuleRewardMap, so it is valid only until the next reward rebuild.
// Fetch it again after an update instead of storing it.
const RewardRows* AdModuleManager::GetModuleReward(AdModuleEnum kind) const {
    const auto it = adModuleRewardMap.find(static_cast<int>(kind));
    if (it != adModuleRewardMap.end()) return &it->second;
    GameLog().Error(" GetModuleReward Error,Type ={0}", AdModuleName(kind));
    return nullptr;
}

std::vector<AdModuleRow> AdModuleManager::GetHomePageEntrys() const {
    const int level = PlayerLevel();
    std::vector<AdModuleRow> out;
    for (const AdModuleRow& row : dRAdModules)
        if (row->ShowLevel() > 0 && row->ShowLevel() <= level) out.push_back(row);
    // Lower Priority numbers come first, and the stable sort keeps table order among equals.
    std::stable_sort(out.begin(), out.end(),
                     [](const AdModuleRow& a, const AdModuleRow& b) { return a->Priority() < b->Priority(); });
    return out;
}

AdModuleRow AdModuleManager::GetBetweenLevelsEntry(int curlevel) const {
    std::vector<AdModuleRow> candidates;
    for (const AdModuleRow& row : dRAdModules) {
        // Also keeps the remainder below from dividing by zero.
        if (row->AppearTime() < 1) continue;
        // With AppearTime 5 and MustAppearRate 3, level 15 returns this row at once, ahead of
        // candidates already collected, while levels 5 and 10 only make it one candidate for the
        // random pick. When several rows are due at the same level, the first in the table wins.
        // ShowLevel plays no part here.
        if (curlevel == row->AppearTime() * row->MustAppearRate()) return row;
        if (curlevel % row->AppearTime() == 0) candidates.push_back(row);
    }
    if (candidates.empty()) {
        GameLog().Info(" GetInnerEntrys error ,not find ad module!!! ");
        return nullptr;
    }
    // Relies on Range leaving out its upper bound, since size() itself is not a valid index.
    return candidates[eng::Random::Range(0, static_cast<int>(candidates.size()))];
}

bool AdModuleManager::OpenBetweenLevelsForm(int curlevel, std::function<void()> onAdModuleClose) {
    const AdModuleRow row = GetBetweenLevelsEntry(curlevel);
    if (!row) return false;
    UIComponentExtend::OpenUIForm(GameEntry::UI(), row->UIFormType(), {}, true);
    // There is one callback per form type, so a new one replaces a callback still waiting for the
    // same form. If no module is due, the method has already returned false and the callback is
    // dropped without running.
    if (onAdModuleClose) m_OnAdModuleClose[row->UIFormType()] = std::move(onAdModuleClose);
    return true;
}

void AdModuleManager::OnUGUIFormClose(const EventArgs& args) {
    if (args.empty()) return;
    int formId = 0;
    // any_cast matches the exact type, so an enum argument and a plain int each need their own
    // test; any other type is ignored.
    if (const auto* t = std::any_cast<UIFormType>(&args[0]))
        formId = static_cast<int>(*t);
    else if (const auto* i = std::any_cast<int>(&args[0]))
        formId = *i;
    else
        return;
    const auto it = m_OnAdModuleClose.find(formId);
    if (it == m_OnAdModuleClose.end()) return;
    // Taken out of the map before it runs, so it runs once and may itself open the same form and
    // store a new callback without losing it.
    std::function<void()> action = std::move(it->second);
    m_OnAdModuleClose.erase(it);
    if (action) action();
}

void AdModuleManager::Raise(const Listeners& listeners) {
    // Changes made during the round take effect in the next one: a listener removed by an earlier
    // one is still called, and a newly added one is not.
    const Listeners copy = listeners;  // a listener may remove itself
    for (const auto& [id, fn] : copy)
        if (fn) fn();
}

void AdModuleManager::OnAdModuleConfigUpdate(const std::string& json) {
    try {
        // The map is rebuilt before listeners run, so they query the new rows. An exception thrown
        // by a listener is caught below too, but by then the new table is in place and the
        // remaining listeners are skipped.
        dRAdModules = RowsFromJson<DRAdModule>(json, kModuleColumns);
        RebuildModuleMap();
        Raise(OnAdModuleConfigUpdateEvent);
        GameLog().Info(" AdModule Config Update Success!! ");
    } catch (const std::exception& e) {
        GameLog().Error("{0}", e.what());
    }
}

void AdModuleManager::OnRewardRndConfigUpdate(const std::string& json) {
    try {
        dRRewardRnds = RowsFromJson<DRRewardRnd>(json, kRewardColumns);
        RebuildRewardMap();
        Raise(OnRewardRndConfigUpdateEvent);
        GameLog().Info(" RewardRnd Config Update Success!! ");
    } catch (const std::exception& e) {
        GameLog().Error("{0}", e.what());
    }
}

int AdModuleManager::AddAdModuleConfigUpdateListener(std::function<void()> fn) {
    // Both listener lists draw ids from one counter starting at 1, so an id belongs to one list
    // and 0 is free to mean none. Removing an unknown id does nothing.
    OnAdModuleConfigUpdateEvent[m_nextListener] = std::move(fn);
    return m_nextListener++;
}
void AdModuleManager::RemoveAdModuleConfigUpdateListener(int id) { OnAdModuleConfigUpdateEvent.erase(id); }
int AdModuleManager::AddRewardRndConfigUpdateListener(std::function<void()> fn) {
    OnRewardRndConfigUpdateEvent[m_nextListener] = std::move(fn);
    return m_nextListener++;
}
void AdModuleManager::RemoveRewardRndConfigUpdateListener(int id) { OnRewardRndConfigUpdateEvent.erase(id); }

}  // namespace RKGame
