/*
 * Maps each full row class name to two functions, one that makes an empty row and one that
 * registers the class with the framework. Registration, the name list, row creation and the table
 * compiler all work from this single map, so they agree on which classes exist. The compiler
 * parses each text row into a new row object, rejects repeated ids, and appends the row's binary
 * record behind its length.
 */
#include "data/DataRowTypes.h"

#include <functional>
#include <map>
#include <set>

#include "data/DRAdModule.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRFlowLineUpgradeConfig.h"
#include "data/DRItem.h"
#include "data/DRLevel.h"
#include "data/DRLevelColorConfig.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRRecruitmentUpgradeConfig.h"
#include "data/DRRewardRnd.h"
#include "data/DRScene.h"
#include "data/DRSkin.h"
#include "data/DRSound.h"
#include "data/DRTransportation.h"
#include "data/DRUIForm.h"
#include "data/DRVideoConfig.h"
#include "data/DataTableHelper.h"
#include "framework/DataTable.h"

namespace RKGame {

namespace {

struct RowKind {
    std::function<std::unique_ptr<IWritableDataRow>()> create;
    std::function<void(const std::string&)> registerWithTables;
};

// Hides the row type T behind two functions of fixed signature, so that different classes fit in
// one map. T must be default-constructible and derive from IWritableDataRow.
template <class T>
RowKind Kind() {
    return {[] { return std::make_unique<T>(); },
            [](const std::string& name) { gf::DataTableComponent::RegisterDataRowType<T>(name); }};
}

// Built on the first call and shared afterwards. A key must equal the prefix plus the first part
// of the table name, as SplitDataTableName joins them: "Item" gives "RKGame.DRItem". The
// transparent std::less<> lets find take a string_view without building a string.
const std::map<std::string, RowKind, std::less<>>& Kinds() {
    static const std::map<std::string, RowKind, std::less<>> kinds = [] {
        std::map<std::string, RowKind, std::less<>> k;
        const std::string p(DataTableExtension::DataRowClassPrefixName);
        k.emplace(p + "Scene", Kind<DRScene>());
        k.emplace(p + "UIForm", Kind<DRUIForm>());
        k.emplace(p + "Sound", Kind<DRSound>());
        k.emplace(p + "Item", Kind<DRItem>());
        k.emplace(p + "Level", Kind<DRLevel>());
        k.emplace(p + "Transportation", Kind<DRTransportation>());
        k.emplace(p + "Skin", Kind<DRSkin>());
        k.emplace(p + "LevelColorConfig", Kind<DRLevelColorConfig>());
        k.emplace(p + "FactoryUpgradeConfig", Kind<DRFactoryUpgradeConfig>());
        k.emplace(p + "FlowLineUpgradeConfig", Kind<DRFlowLineUpgradeConfig>());
        k.emplace(p + "RecruitmentUpgradeConfig", Kind<DRRecruitmentUpgradeConfig>());
        k.emplace(p + "RecruitmentConfig", Kind<DRRecruitmentConfig>());
        k.emplace(p + "AdModule", Kind<DRAdModule>());
        k.emplace(p + "RewardRnd", Kind<DRRewardRnd>());
        k.emplace(p + "VideoConfig", Kind<DRVideoConfig>());
        return k;
    }();
    return kinds;
}

}  // namespace

void RegisterDataRowTypes() {
    for (auto& [name, kind] : Kinds()) kind.registerWithTables(name);
}

std::vector<std::string> DataRowClassNames() {
    std::vector<std::string> out;
    for (auto& [name, kind] : Kinds()) out.push_back(name);
    return out;
}

std::unique_ptr<IWritableDataRow> CreateDataRow(std::string_view rowClassName) {
    auto it = Kinds().find(rowClassName);
    return it == Kinds().end() ? nullptr : it->second.create();
}

bool CompileDataTable(std::string_view rowClassName, std::string_view text, std::vector<uint8_t>& bytes,
                      std::string& error) {
    // This trial row is dropped at once. It makes an unknown class fail even when the text has no
    // rows, and it means the row pointer in the loop below is not null.
    if (!CreateDataRow(rowClassName)) {
        error = gf::Text::Format("Can not get data row type with class name '{0}'.", rowClassName);
        return false;
    }
    gf::BinaryWriter out;
    std::set<int> ids;
    for (std::string_view line : DataTableHelper::TextRows(text)) {
        auto row = CreateDataRow(rowClassName);
        try {
            // A bad row is reported by an exception, not by the return value, so the result is
            // ignored here.
            row->ParseDataRow(line, {});
        } catch (const std::exception& e) {
            error = gf::Text::Format("Can not parse data row string '{0}': {1}", line, e.what());
            return false;
        }
        if (!ids.insert(row->Id()).second) {
            error = gf::Text::Format("Already exist '{0}' in data table '{1}'.", row->Id(), rowClassName);
            return false;
        }
        // The length stands before the record but is known only after writing it, hence the
        // separate buffer. A DRLevel row with id 3 and asset id 200 becomes 03 C8 01, stored as 03
        // 03 C8 01.
        gf::BinaryWriter record;
        row->WriteDataRow(record);
        out.Write7BitEncodedInt32(static_cast<int32_t>(record.bytes().size()));
        out.WriteBytes(record.bytes());
    }
    // Assigned only once all rows have passed, so a failed compile leaves the caller's bytes as
    // they were.
    bytes = out.Take();
    return true;
}

}  // namespace RKGame
