/*
 * Stores typed rows behind an untyped table interface, so a helper can fill a table without
 * knowing its row class. The component creates and owns the tables, one per pair of row type and
 * name. Adding a row goes through DataTable: it builds a T, lets it parse itself, then indexes it
 * by the id it reports. Row and table pointers handed out are borrowed and last until the row or
 * table is removed. A helper must be set before a table can read or parse a whole file.
 */
#pragma once
// Data tables: one keyed collection of rows per row type (and optional name). Rows parse themselves
// from a text line or a binary record; the framing of a whole file is the data table helper's.
#include <algorithm>
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/FrameworkComponent.h"
#include "framework/Log.h"
#include "framework/ResourceManager.h"
#include "framework/TypeName.h"

namespace gf {

// A row has no usable id until it has parsed itself, because the table asks for Id() only
// afterwards. The id must then stay fixed: the index keeps the value it had on insertion.
class IDataRow {
public:
    virtual ~IDataRow() = default;
    virtual int Id() const = 0;
    // Returning false rejects the row silently; throwing a std::exception rejects it with a logged
    // warning.
    virtual bool ParseDataRow(std::string_view dataRowString, const std::any& userData) = 0;
    virtual bool ParseDataRow(std::span<const uint8_t> dataRowBytes, const std::any& userData) = 0;
};

class DataTableComponent;

class DataTableBase {
public:
    DataTableBase(DataTableComponent* owner, std::type_index rowType, std::string name)
        : owner_(owner), rowType_(rowType), name_(std::move(name)) {}
    virtual ~DataTableBase() = default;
    // Not copyable: DataTable's index points at rows owned by that same table.
    DataTableBase(const DataTableBase&) = delete;
    DataTableBase& operator=(const DataTableBase&) = delete;

    const std::string& Name() const { return name_; }
    /// The row type's name, with "." and the table's name when it has one.
    std::string FullName() const { return name_.empty() ? TypeName(rowType_) : TypeName(rowType_) + "." + name_; }
    std::type_index RowType() const { return rowType_; }

    virtual size_t Count() const = 0;
    virtual bool HasDataRow(int id) const = 0;
    // Gives access to a row without its concrete type; null when the id is absent.
    virtual const IDataRow* GetDataRowBase(int id) const = 0;
    /// A row parsed from one text line or one binary record; false when the row rejects it or its id
    /// is in the table already (logged).
    virtual bool AddDataRow(std::string_view dataRowString, const std::any& userData = {}) = 0;
    virtual bool AddDataRow(std::span<const uint8_t> dataRowBytes, const std::any& userData = {}) = 0;
    virtual bool RemoveDataRow(int id) = 0;
    virtual void RemoveAllDataRows() = 0;

    /// Reads the file through the resource manager and the data table helper; the result arrives as a
    /// load data table success or failure event.
    void ReadData(const std::string& dataTableAssetName, int priority = 0, std::any userData = {});
    // Parses text already in memory, through the helper. False also when no helper is set or the
    // helper throws a std::exception.
    bool ParseData(std::string_view dataTableString, const std::any& userData = {});
    bool ParseData(std::span<const uint8_t> dataTableBytes, const std::any& userData = {});

protected:
    // `form` is "string" or "bytes", telling which overload was given the row.
    void LogRowError(const char* form, const std::string& error) const {
        Log::Warning("Can not parse data row {0} for data table '{1}' with exception '{2}'.", form, FullName(), error);
    }

private:
    // Not owned. The component owns the table, and ReadData wraps this pointer in a Ref before
    // handing it to its hooks.
    DataTableComponent* owner_;
    std::type_index rowType_;
    std::string name_;
};

// Keeps each row twice: owned in rows_ for order, and pointed to from index_ for lookup by id.
// Insert, RemoveDataRow and RemoveAllDataRows must change both together. T needs a default
// constructor, since rows are made empty and then parsed.
template <class T>
class DataTable final : public DataTableBase {
    static_assert(std::is_base_of_v<IDataRow, T>, "rows derive from gf::IDataRow");

public:
    DataTable(DataTableComponent* owner, std::string name) : DataTableBase(owner, typeid(T), std::move(name)) {}

    size_t Count() const override { return rows_.size(); }
    bool HasDataRow(int id) const override { return index_.count(id) != 0; }
    const IDataRow* GetDataRowBase(int id) const override { return GetDataRow(id); }

    /// Null when there is no row with that id.
    T* GetDataRow(int id) const {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : it->second;
    }
    /// Every row, in the order read.
    std::vector<T*> GetAllDataRows() const {
        std::vector<T*> out;
        out.reserve(rows_.size());
        for (auto& r : rows_) out.push_back(r.get());
        return out;
    }
    // Scans in the order read and returns the first match, or null.
    T* GetDataRow(const std::function<bool(const T&)>& match) const {
        for (auto& r : rows_)
            if (match(*r)) return r.get();
        return nullptr;
    }
    std::vector<T*> GetDataRows(const std::function<bool(const T&)>& match) const {
        std::vector<T*> out;
        for (auto& r : rows_)
            if (match(*r)) out.push_back(r.get());
        return out;
    }
    // Null when the table is empty. Scans every row, since rows are kept in reading order and not
    // by id.
    T* MinIdDataRow() const { return Extreme(std::less<int>()); }
    T* MaxIdDataRow() const { return Extreme(std::greater<int>()); }

    // The row joins the table only after it has parsed, so a rejected one is freed here and leaves
    // the table unchanged.
    bool AddDataRow(std::string_view dataRowString, const std::any& userData = {}) override {
        auto row = std::make_unique<T>();
        try {
            if (!row->ParseDataRow(dataRowString, userData)) return false;
        } catch (const std::exception& e) {
            LogRowError("string", e.what());
            return false;
        }
        return Insert(std::move(row), "string");
    }
    bool AddDataRow(std::span<const uint8_t> dataRowBytes, const std::any& userData = {}) override {
        auto row = std::make_unique<T>();
        try {
            if (!row->ParseDataRow(dataRowBytes, userData)) return false;
        } catch (const std::exception& e) {
            LogRowError("bytes", e.what());
            return false;
        }
        return Insert(std::move(row), "bytes");
    }
    // Takes time linear in the number of rows, and the others keep their order.
    bool RemoveDataRow(int id) override {
        auto it = index_.find(id);
        if (it == index_.end()) return false;
        // Saved first, because erasing the entry invalidates the iterator.
        T* p = it->second;
        index_.erase(it);
        std::erase_if(rows_, [p](const std::unique_ptr<T>& r) { return r.get() == p; });
        return true;
    }
    // Drops the index first, so it does not point at freed rows.
    void RemoveAllDataRows() override {
        index_.clear();
        rows_.clear();
    }

    // Iteration yields the owning pointers, so loop bodies use `r->`. Adding or removing rows
    // meanwhile invalidates the iterators.
    auto begin() const { return rows_.begin(); }
    auto end() const { return rows_.end(); }

private:
    // The first row with an id wins: if 7 is present, a second 7 is logged and freed, and the
    // stored one is untouched.
    bool Insert(std::unique_ptr<T> row, const char* form) {
        const int id = row->Id();
        if (HasDataRow(id)) {
            LogRowError(form, Text::Format("Already exist '{0}' in data table '{1}'.", id, FullName()));
            return false;
        }
        // The address is taken before the move empties `row`; moving a unique_ptr leaves the
        // object where it is, so the index entry stays right.
        index_.emplace(id, row.get());
        rows_.push_back(std::move(row));
        return true;
    }
    // One pass that replaces `best` whenever `better` prefers the new id. For ids 5, 2, 9,
    // std::less goes 5, 2 and keeps 2; std::greater keeps 5 past 2, then takes 9.
    template <class Cmp>
    T* Extreme(Cmp better) const {
        T* best = nullptr;
        for (auto& r : rows_)
            if (!best || better(r->Id(), best->Id())) best = r.get();
        return best;
    }

    // Holds pointers and not rows, so growth does not move a row and handed-out T* stay good.
    std::vector<std::unique_ptr<T>> rows_;
    std::unordered_map<int, T*> index_;
};

/// Reads a whole table file; the game's helper knows the framing (lines, binary records).
class IDataTableHelper {
public:
    virtual ~IDataTableHelper() = default;
    // Called when the file arrives as a loaded asset; the overload below gets raw bytes. A result
    // of false, like an exception, means the table was not read.
    virtual bool ReadData(DataTableBase& table, const std::string& dataTableAssetName, const eng::Asset& dataTableAsset,
                          const std::any& userData) = 0;
    virtual bool ReadData(DataTableBase& table, const std::string& dataTableAssetName,
                          std::span<const uint8_t> dataTableBytes, const std::any& userData) = 0;
    virtual bool ParseData(DataTableBase& table, std::string_view dataTableString, const std::any& userData) = 0;
    virtual bool ParseData(DataTableBase& table, std::span<const uint8_t> dataTableBytes, const std::any& userData) = 0;
    // Does nothing by default; a helper that must give assets back overrides it.
    virtual void ReleaseDataAsset(DataTableBase&, const AssetPtr&) {}
};

// Owns the tables and the helper that fills them. Row type names are registered per process, not
// per component, so they can be set up before a component exists.
class DataTableComponent : public FrameworkComponent {
    ENG_TYPE(DataTableComponent, FrameworkComponent)

public:
    // Frees the previous helper. Pending reads look the helper up when their data arrives, so they
    // use the new one.
    void SetDataTableHelper(std::unique_ptr<IDataTableHelper> helper) { helper_ = std::move(helper); }
    IDataTableHelper* DataTableHelper() const { return helper_.get(); }

    /// A new empty table; null, with an error, when one of that row type and name exists.
    template <class T>
    DataTable<T>* CreateDataTable(std::string_view name = {}) {
        if (HasDataTable(typeid(T), name)) {
            Log::Error("Data table '{0}' exists already.", FullName(typeid(T), name));
            return nullptr;
        }
        auto table = std::make_unique<DataTable<T>>(this, std::string(name));
        auto* p = table.get();
        tables_.emplace(Key(typeid(T), name), std::move(table));
        return p;
    }
    /// By a row type name registered with RegisterDataRowType; null, with an error, when unknown.
    DataTableBase* CreateDataTable(std::string_view rowTypeName, std::string_view name);

    /// Makes CreateDataTable(rowTypeName, name) know the row type T.
    template <class T>
    static void RegisterDataRowType(std::string rowTypeName) {
        // Registering a name again replaces its factory. The lambda fixes T, which lets a plain
        // string choose the row type at run time.
        RowTypes()[std::move(rowTypeName)] = [](DataTableComponent& c, std::string_view name) -> DataTableBase* {
            return c.CreateDataTable<T>(name);
        };
    }
    static bool HasDataRowType(std::string_view rowTypeName) { return RowTypes().count(std::string(rowTypeName)) != 0; }

    template <class T>
    bool HasDataTable(std::string_view name = {}) const {
        return HasDataTable(typeid(T), name);
    }
    bool HasDataTable(std::type_index rowType, std::string_view name = {}) const {
        return tables_.count(Key(rowType, name)) != 0;
    }
    template <class T>
    DataTable<T>* GetDataTable(std::string_view name = {}) const {
        // The cast holds because the key contains typeid(T), and tables enter the map only through
        // CreateDataTable<T>.
        return static_cast<DataTable<T>*>(GetDataTable(typeid(T), name));
    }
    DataTableBase* GetDataTable(std::type_index rowType, std::string_view name = {}) const;
    std::vector<DataTableBase*> GetAllDataTables() const;
    size_t Count() const { return tables_.size(); }

    template <class T>
    bool DestroyDataTable(std::string_view name = {}) {
        return DestroyDataTable(typeid(T), name);
    }
    bool DestroyDataTable(std::type_index rowType, std::string_view name = {});

protected:
    void OnDestroy() override;

private:
    // Lets a table reach the private helper and FullName.
    friend class DataTableBase;
    using TableKey = std::pair<std::type_index, std::string>;
    static TableKey Key(std::type_index t, std::string_view name) { return {t, std::string(name)}; }
    // A type named Item with table name Shop gives "Item.Shop"; without a name, just "Item".
    static std::string FullName(std::type_index t, std::string_view name) {
        return name.empty() ? TypeName(t) : TypeName(t) + "." + std::string(name);
    }
    using RowTypeFactory = std::function<DataTableBase*(DataTableComponent&, std::string_view)>;
    static std::map<std::string, RowTypeFactory>& RowTypes();

    std::unique_ptr<IDataTableHelper> helper_;
    // An unnamed table is an entry of its own beside the named ones of its type.
    std::map<TableKey, std::unique_ptr<DataTableBase>> tables_;
};

}  // namespace gf
