/*
 * Delays and merges record writes, and limits how often the settings file is rewritten. Save
 * stores one operation per key; Update runs those that are due through RunBatch, where flush
 * requests are only noted, and one FlushWhenDue follows the batch. If the gap has not passed, the
 * flush is owed and later updates try again, while pause, quit and destruction skip both waits.
 * The flush state is static, so it is shared by all callers and outlives a single helper.
 */
#include "data/records/DataSavingHelper.h"

#include <chrono>
#include <vector>

#include "engine/Player.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

eng::Ref<DataSavingHelper> DataSavingHelper::s_live;
int DataSavingHelper::s_batchDepth = 0;
bool DataSavingHelper::s_flushWanted = false;
bool DataSavingHelper::s_flushOwed = false;
int64_t DataSavingHelper::s_lastFlush = DataSavingHelper::kNever;
int64_t DataSavingHelper::s_flushGap = DataSavingHelper::kFlushGapMillis;

namespace {
int64_t SteadyMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t (*DataSavingHelper::s_clock)() = SteadyMillis;

void DataSavingHelper::SetFlushGap(int64_t millis, int64_t (*clock)()) {
    s_flushGap = millis;
    s_clock = clock ? clock : SteadyMillis;
    // Times from the old clock mean nothing on the new one, so the next flush counts as the first.
    s_lastFlush = kNever;
}

void DataSavingHelper::Awake() {
    s_live = eng::Ref<DataSavingHelper>(this);
    s_lastFlush = kNever;
    s_flushOwed = false;
}

void DataSavingHelper::Save(const std::string& key, std::function<void()> operation) {
    Pending& p = savingGroup[key];
    // Each request moves the due time: requests at 10.0 and 10.3 lead to one run at 10.8.
    p.dueTime = static_cast<double>(eng::Time::time()) + kSaveDelay;
    p.operation = std::move(operation);
}

bool DataSavingHelper::IsPending(const std::string& key) const {
    auto it = savingGroup.find(key);
    // A key stays in the map after its write ran, so the operation has to be checked too.
    return it != savingGroup.end() && it->second.operation;
}

size_t DataSavingHelper::PendingCount() const {
    size_t n = 0;
    for (auto& [key, p] : savingGroup) n += p.operation ? 1 : 0;
    return n;
}

template <class Pred>
void DataSavingHelper::RunBatch(Pred due) {
    // Operations are moved out before any runs, so one that calls Save can change the map freely,
    // and its new request waits for a later batch.
    std::vector<std::function<void()>> ready;
    for (auto& [key, p] : savingGroup)
        if (p.operation && due(p)) ready.push_back(std::exchange(p.operation, nullptr));
    if (ready.empty()) return;
    ++s_batchDepth;
    for (auto& op : ready) {
        // A std::exception from one write must not stop the others or skip the depth decrement
        // below, which would leave later flushes held back.
        try {
            op();
        } catch (const std::exception& e) {
            GameLog().Exception(e);
        }
    }
    if (--s_batchDepth == 0 && s_flushWanted) {
        s_flushWanted = false;
        FlushWhenDue();
    }
}

void DataSavingHelper::RunAllAndFlush() {
    RunBatch([](const Pending&) { return true; });
    // The batch may have just owed its flush because the gap was still open; calling FlushStore
    // directly ignores the gap.
    if (s_flushOwed) FlushStore();
}

void DataSavingHelper::FlushWhenDue() {
    // With a flush at 5000 and a gap of 1000, 5400 owes the write, while 6000 or a clock set back
    // to 4000 writes now.
    const int64_t now = s_clock();
    // A clock that went back counts as due: a write must never wait on it.
    if (s_lastFlush != kNever && now >= s_lastFlush && now - s_lastFlush < s_flushGap) {
        s_flushOwed = true;
        return;
    }
    FlushStore();
}

void DataSavingHelper::Update() {
    const double now = eng::Time::time();
    RunBatch([now](const Pending& p) { return p.dueTime <= now; });
    if (s_flushOwed) FlushWhenDue();
}

void DataSavingHelper::FlushAll() {
    if (DataSavingHelper* live = s_live.get()) live->RunAllAndFlush();
}

void DataSavingHelper::FlushStore() {
    if (s_batchDepth > 0) {
        s_flushWanted = true;
        return;
    }
    s_flushOwed = false;
    // Direct flushes restart the gap as well, not only the debounced ones.
    s_lastFlush = s_clock();
    if (auto* setting = GameEntry::Setting()) setting->Save();
}

void DataSavingHelper::OnApplicationPause(bool pause) {
    if (pause) RunAllAndFlush();
}

void DataSavingHelper::OnApplicationQuit() { RunAllAndFlush(); }

void DataSavingHelper::OnDestroy() {
    RunAllAndFlush();
    // The check leaves s_live alone if another helper has already taken it over in Awake.
    if (s_live.get() == this) s_live = {};
    MonoSingleton<DataSavingHelper>::OnDestroy();
}

}  // namespace RKGame
