/*
 * Fills data tables through the component's helper and keeps them in a map keyed by row type and
 * name. ReadData hands a set of hooks to the resource side; when data arrives they find the table
 * again by key, let the helper fill it, and queue the outcome as an event. ParseData is the direct
 * route: same helper, result returned at once. The map owns the tables, so destroying one or the
 * component frees its rows too.
 */
#include "framework/DataTable.h"

#include "framework/BaseComponent.h"
#include "framework/DataReader.h"
#include "framework/FrameworkEvents.h"

namespace gf {

void DataTableBase::ReadData(const std::string& dataTableAssetName, int priority, std::any userData) {
    // The table may be destroyed before the load reports: look it up again by its key.
    eng::Ref<DataTableComponent> owner(owner_);
    // Copied into the hooks because the members die with the table. A table destroyed and
    // recreated under the same key before the data arrives is therefore the one filled.
    const std::type_index type = rowType_;
    const std::string name = name_;
    auto table = [owner, type, name]() -> std::pair<DataTableComponent*, DataTableBase*> {
        DataTableComponent* c = owner.get();
        DataTableBase* t = c ? c->GetDataTable(type, name) : nullptr;
        if (!t) throw std::runtime_error("Data table '" + DataTableComponent::FullName(type, name) + "' is gone.");
        if (!c->helper_) throw std::runtime_error("The data table component has no data table helper.");
        return {c, t};
    };
    // Shared, so the hooks can outlive this call.
    auto hooks = std::make_shared<detail::DataReadHooks>();
    hooks->kind = "data table";
    hooks->readAsset = [table](const std::string& asset, const eng::Asset& a, const std::any& data) {
        auto [c, t] = table();
        return c->helper_->ReadData(*t, asset, a, data);
    };
    hooks->readBytes = [table](const std::string& asset, std::span<const uint8_t> bytes, const std::any& data) {
        auto [c, t] = table();
        return c->helper_->ReadData(*t, asset, bytes, data);
    };
    // Unlike the read hooks this one does not throw: with the table or the helper gone, no helper
    // is called.
    hooks->releaseAsset = [owner, type, name](const AssetPtr& asset) {
        DataTableComponent* c = owner.get();
        DataTableBase* t = c ? c->GetDataTable(type, name) : nullptr;
        if (t && c->helper_) c->helper_->ReleaseDataAsset(*t, asset);
    };
    hooks->success = [](const std::string& asset, float duration, const std::any& data) {
        FireFrameworkEvent(nullptr, LoadDataTableSuccessEventArgs::Create(asset, duration, data));
    };
    hooks->failure = [](const std::string& asset, const std::string& error, const std::any& data) {
        Log::Warning("Data table '{0}' was not read: {1}", asset, error);
        FireFrameworkEvent(nullptr, LoadDataTableFailureEventArgs::Create(asset, error, data));
    };
    detail::ReadData(ResourceManagerInUse("Data table component"), dataTableAssetName, priority, userData, hooks);
}

// Failures come back as false and raise no event. Only exceptions derived from std::exception are
// turned into false; others reach the caller.
bool DataTableBase::ParseData(std::string_view dataTableString, const std::any& userData) {
    if (!owner_ || !owner_->helper_) {
        Log::Error("The data table component has no data table helper.");
        return false;
    }
    try {
        return owner_->helper_->ParseData(*this, dataTableString, userData);
    } catch (const std::exception& e) {
        Log::Warning("The data table helper failed on text: {0}", e.what());
        return false;
    }
}

bool DataTableBase::ParseData(std::span<const uint8_t> dataTableBytes, const std::any& userData) {
    if (!owner_ || !owner_->helper_) {
        Log::Error("The data table component has no data table helper.");
        return false;
    }
    try {
        return owner_->helper_->ParseData(*this, dataTableBytes, userData);
    } catch (const std::exception& e) {
        Log::Warning("The data table helper failed on bytes: {0}", e.what());
        return false;
    }
}

// A function-local static is built on first use, so registrations made during static
// initialization already find the map. Every component shares it.
std::map<std::string, DataTableComponent::RowTypeFactory>& DataTableComponent::RowTypes() {
    static std::map<std::string, RowTypeFactory> types;
    return types;
}

// Null has two causes: an unregistered name, or a factory refused because that type and name are
// taken.
DataTableBase* DataTableComponent::CreateDataTable(std::string_view rowTypeName, std::string_view name) {
    auto it = RowTypes().find(std::string(rowTypeName));
    if (it == RowTypes().end()) {
        Log::Error("Can not get data row type with class name '{0}'.", rowTypeName);
        return nullptr;
    }
    return it->second(*this, name);
}

DataTableBase* DataTableComponent::GetDataTable(std::type_index rowType, std::string_view name) const {
    auto it = tables_.find(Key(rowType, name));
    return it == tables_.end() ? nullptr : it->second.get();
}

// Ordered by key, not by creation. The pointers are borrowed and end with their tables.
std::vector<DataTableBase*> DataTableComponent::GetAllDataTables() const {
    std::vector<DataTableBase*> out;
    for (auto& [k, t] : tables_) out.push_back(t.get());
    return out;
}

// Frees the table with its rows, so pointers to either dangle afterwards. False when the key is
// absent.
bool DataTableComponent::DestroyDataTable(std::type_index rowType, std::string_view name) {
    return tables_.erase(Key(rowType, name)) != 0;
}

void DataTableComponent::OnDestroy() {
    tables_.clear();
    FrameworkComponent::OnDestroy();
}

}  // namespace gf
