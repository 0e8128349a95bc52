#include "data/records/DataSavingHelper.h"

#include <vector>

#include "engine/Player.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

eng::Ref<DataSavingHelper> DataSavingHelper::s_live;
int DataSavingHelper::s_batchDepth = 0;
bool DataSavingHelper::s_flushWanted = false;

void DataSavingHelper::Awake() { s_live = eng::Ref<DataSavingHelper>(this); }

void DataSavingHelper::Save(const std::string& key, std::function<void()> operation) {
    Pending& p = savingGroup[key];
    p.dueTime = static_cast<double>(eng::Time::time()) + kSaveDelay;
    p.operation = std::move(operation);
}

bool DataSavingHelper::IsPending(const std::string& key) const {
    auto it = savingGroup.find(key);
    return it != savingGroup.end() && it->second.operation;
}

size_t DataSavingHelper::PendingCount() const {
    size_t n = 0;
    for (auto& [key, p] : savingGroup) n += p.operation ? 1 : 0;
    return n;
}

template <class Pred>
void DataSavingHelper::RunBatch(Pred due) {
    std::vector<std::function<void()>> ready;
    for (auto& [key, p] : savingGroup)
        if (p.operation && due(p)) ready.push_back(std::exchange(p.operation, nullptr));
    if (ready.empty()) return;
    ++s_batchDepth;
    for (auto& op : ready) {
        try {
            op();
        } catch (const std::exception& e) {
            GameLog().Exception(e);
        }
    }
    if (--s_batchDepth == 0 && s_flushWanted) {
        s_flushWanted = false;
        FlushStore();
    }
}

void DataSavingHelper::Update() {
    const double now = eng::Time::time();
    RunBatch([now](const Pending& p) { return p.dueTime <= now; });
}

void DataSavingHelper::FlushAll() {
    DataSavingHelper* live = s_live.get();
    if (!live) return;
    live->RunBatch([](const Pending&) { return true; });
}

void DataSavingHelper::FlushStore() {
    if (s_batchDepth > 0) {
        s_flushWanted = true;
        return;
    }
    if (auto* setting = GameEntry::Setting()) setting->Save();
}

void DataSavingHelper::OnApplicationPause(bool pause) {
    if (pause) RunBatch([](const Pending&) { return true; });
}

void DataSavingHelper::OnApplicationQuit() {
    RunBatch([](const Pending&) { return true; });
}

void DataSavingHelper::OnDestroy() {
    RunBatch([](const Pending&) { return true; });
    if (s_live.get() == this) s_live = {};
    MonoSingleton<DataSavingHelper>::OnDestroy();
}

}  // namespace RKGame
