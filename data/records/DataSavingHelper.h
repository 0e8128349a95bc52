#pragma once
// The per-key debounced save of the player record: a write runs 0.5 s of game time after the last
// request for its key. Writes that fall due together share one flush of the settings store, and
// every waiting write runs at once when the app pauses or quits, so nothing done in the last half
// second is lost when the system kills a paused app.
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
    static constexpr float kSaveDelay = 0.5f;  ///< seconds of game time after the last request

    /// Runs `operation` once, kSaveDelay after the last request for `key`; an earlier waiting
    /// request for the key is replaced.
    void Save(const std::string& key, std::function<void()> operation);
    /// Runs every waiting write now, then flushes the settings store once. The lifecycle hub calls
    /// it on pause and quit; the helper also does so itself.
    static void FlushAll();
    /// Flushes the settings store, or, while due writes are running, once after the last of them.
    static void FlushStore();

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

    std::map<std::string, Pending> savingGroup;
    static eng::Ref<DataSavingHelper> s_live;  ///< the helper of the running player, if one was made
    static int s_batchDepth;
    static bool s_flushWanted;
};

}  // namespace RKGame
