#pragma once
// The per-key debounced save of the player record: a write runs 0.5 s of game time after the last
// request for its key. Writes that fall due together share one flush of the settings store, and
// every waiting write runs at once when the app pauses or quits, so nothing done in the last half
// second is lost when the system kills a paused app.
// A due write reaches the store's memory at once; the file itself is replaced at most once per
// kFlushGapMillis of real (monotonic) time, so a fast game clock does not rewrite it every frame.
// Pause, quit and the helper's end write what is owed at once.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "shell/MonoSingleton.h"

namespace RKGame {

class DataSavingHelper : public MonoSingleton<DataSavingHelper> {
    ENG_TYPE(DataSavingHelper, MonoSingleton<DataSavingHelper>)

public:
    static constexpr float kSaveDelay = 0.5f;         ///< seconds of game time after the last request
    static constexpr int64_t kFlushGapMillis = 1000;  ///< least real time between two debounced file writes

    /// Runs `operation` once, kSaveDelay after the last request for `key`; an earlier waiting
    /// request for the key is replaced.
    void Save(const std::string& key, std::function<void()> operation);
    /// Runs every waiting write now, then flushes the settings store once. The lifecycle hub calls
    /// it on pause and quit; the helper also does so itself.
    static void FlushAll();
    /// Flushes the settings store, or, while due writes are running, once after the last of them.
    static void FlushStore();
    /// Whether a debounced write is in the store's memory but not yet in its file.
    static bool FlushOwed() { return s_flushOwed; }
    /// The least gap between debounced file writes and the monotonic clock in milliseconds it is
    /// measured on (null: the steady clock). Tests shorten it or move the clock themselves.
    static void SetFlushGap(int64_t millis, int64_t (*clock)() = nullptr);

    bool IsPending(const std::string& key) const;
    size_t PendingCount() const;

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool pause) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct Pending {
        double dueTime = 0;               ///< scaled time at which the write runs
        std::function<void()> operation;  ///< empty once it ran
    };
    /// Runs the entries that `due` picks, in key order, with one flush at the end.
    template <class Pred>
    void RunBatch(Pred due);
    /// Runs every waiting write and writes the file if anything is owed.
    void RunAllAndFlush();
    /// Writes the file now when the gap since the last debounced write has passed, else owes it.
    static void FlushWhenDue();

    std::map<std::string, Pending> savingGroup;
    static eng::Ref<DataSavingHelper> s_live;  ///< the helper of the running player, if one was made
    static int s_batchDepth;
    static bool s_flushWanted;
    static constexpr int64_t kNever = INT64_MIN;
    static bool s_flushOwed;
    static int64_t s_lastFlush;
    static int64_t s_flushGap;
    static int64_t (*s_clock)();
};

}  // namespace RKGame
