#include "data/records/ItemProxy.h"

#include <limits>

#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/EventManager.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
int Saturate(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

ItemProxy::ItemProxy() : BaseProxy(NAME) {
    auto stored = ReadModel<ItemModel>();
    FetchTable();
    if (stored) {
        // Counts are balances (UseItem may take more than is held), so negative ones are kept as stored.
        m_model = std::move(*stored);
        return;
    }
    m_isNewUser = true;
    if (ItemTables)
        for (const DRItem* row : ItemTables->GetAllDataRows()) m_model.items.push_back({row->Id(), 0});
    Save();
}

void ItemProxy::FetchTable() {
    auto* tables = GameEntry::DataTable();
    ItemTables = tables ? tables->GetDataTable<DRItem>() : nullptr;
    if (!ItemTables) GameLog("ItemProxy").Error("the \"Item\" table is not loaded.");
}

void ItemProxy::OnRegister() { FetchTable(); }

Item* ItemProxy::FindItem(int itemId) {
    for (Item& item : m_model.items)
        if (item.itemId == itemId) return &item;
    return nullptr;
}

const Item* ItemProxy::GetItem(int itemId) const { return const_cast<ItemProxy*>(this)->FindItem(itemId); }

int ItemProxy::ItemCount(int itemId) const {
    for (const Item& item : m_model.items)
        if (item.itemId == itemId) return item.count;
    return 0;
}

void ItemProxy::CoinsChanged(int delta) {
    EventManager::Instance().NotifyEvent(Constant::Event::CurrencyChange, EventManager::EmptyArgs());
    TLog::coin_change(delta);
}

bool ItemProxy::AddItem(int itemId, int count) {
    if (!ItemTables || !ItemTables->HasDataRow(itemId)) return false;
    if (Item* item = FindItem(itemId))
        item->count = Saturate(int64_t{item->count} + count);
    else
        m_model.items.push_back({itemId, count});
    if (itemId == kCoinId) CoinsChanged(count);
    Save();
    return true;
}

bool ItemProxy::UseItem(int itemId, int cnt) {
    if (!ItemTables || !ItemTables->HasDataRow(itemId)) return false;
    Item* item = FindItem(itemId);
    if (!item) return false;
    item->count = Saturate(int64_t{item->count} - cnt);
    if (itemId == kCoinId) CoinsChanged(Saturate(-int64_t{cnt}));
    Save();
    return true;
}

bool ItemProxy::SetItemCount(int itemId, int count) {
    Item* item = FindItem(itemId);
    if (!item) return false;
    const int delta = Saturate(int64_t{count} - item->count);
    item->count = count;
    if (itemId == kCoinId && delta != 0) CoinsChanged(delta);
    Save();
    return true;
}

void ItemProxy::ClearItems() {
    for (Item& item : m_model.items)
        if (item.itemId != kCoinId) item.count = 0;
    Save();
}

void ItemProxy::ClearCash() {
    if (Item* coins = FindItem(kCoinId)) {
        coins->count = 0;
        EventManager::Instance().NotifyEvent(Constant::Event::CurrencyChange, EventManager::EmptyArgs());
    }
    Save();
}

void ItemProxy::ClearStackItems() {
    for (Item& item : m_model.items) {
        const DRItem* row = ItemTables ? ItemTables->GetDataRow(item.itemId) : nullptr;
        if (row && row->Type() == kStackType) item.count = 0;
    }
    Save();
}

}  // namespace RKGame
