#pragma once
// The inventory: a count per "Item" row. Item 1 is coins; every change of coins is announced and
// tracked.
#include <vector>

#include "data/DRItem.h"
#include "data/records/BaseProxy.h"
#include "framework/DataTable.h"

namespace RKGame {

struct Item {
    int itemId = 0;
    int count = 0;

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("itemId", self.itemId);
        v("count", self.count);
    }
};

/// Stored under "ItemProxy".
struct ItemModel {
    std::vector<Item> items;

    template <class S, class V>
    static void Members(S& self, V&& v) {
        v("items", self.items);
    }
};

class ItemProxy final : public BaseProxy {
public:
    static constexpr const char* NAME = "ItemProxy";
    static constexpr int kCoinId = 1;
    static constexpr int kStackType = 2;  ///< ItemCollectType.Stack: goods carried on the stack

    ItemProxy();
    void OnRegister() override;

    /// The inventory; it changes through the methods below, which save.
    const ItemModel& Model() const { return m_model; }
    bool IsNewUser() const { return m_isNewUser; }

    bool HasItem(int itemId) const { return ItemCount(itemId) > 0; }
    /// The first entry with the id; null when there is none. Valid until an entry is added.
    const Item* GetItem(int itemId) const;
    int ItemCount(int itemId) const;
    /// False, changing nothing, when the "Item" table has no row with the id.
    bool AddItem(int itemId, int count);
    /// False when the table has no row or the inventory no entry; the count may go below 0.
    bool UseItem(int itemId, int cnt);
    /// Sets the count of the first entry with the id; false when the inventory has none.
    bool SetItemCount(int itemId, int count);
    /// Every count but the coins' to 0.
    void ClearItems();
    void ClearCash();
    void ClearStackItems();

    gf::DataTable<DRItem>* ItemTables = nullptr;

protected:
    void WriteToStore() override { WriteModel(m_model); }

private:
    void FetchTable();
    Item* FindItem(int itemId);
    void CoinsChanged(int delta);

    ItemModel m_model;
    bool m_isNewUser = false;
};

}  // namespace RKGame
