/*
 * Turns the store health reports into player notices and retries. Update polls the health state,
 * sets pending flags and tries to show each pending notice until Tell accepts it, so a notice
 * waits through loading instead of being lost. All state sits in one WatchState, which Reset
 * replaces with a new one.
 */
#include "game/SaveWatch.h"

#include <algorithm>
#include <string>

#include "data/GameText.h"
#include "data/GameUtil.h"
#include "data/records/DataSavingHelper.h"
#include "engine/PlayerPrefs.h"
#include "engine/StoreHealth.h"
#include "engine/WallClock.h"
#include "framework/LocalizationComponent.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"
#include "ui/UIFormType.h"

namespace RKGame {
namespace {

struct WatchState {
    bool keptAsidePending = false;
    bool failingPending = false;
    // Set for one whole spell of failure, so the notice and the log entry come once per spell.
    bool toldFailing = false;
    int64_t lastRetry = 0;
    // Halved so that now minus this value cannot overflow, while the first notice still passes the
    // gap test.
    int64_t lastNotice = INT64_MIN / 2;
};

WatchState& S() {
    static WatchState s;
    return s;
}

/// Shows the notice under `key`; false while the dictionary is not loaded yet.
bool Tell(std::string_view key, int64_t now) {
    gf::LocalizationComponent* localization = GameEntry::Localization();
    if (!localization || !localization->HasRawString(key)) return false;
    // Forms opened while the launch scene loads the floor are closed with it: wait for the floor's HUD.
    if (!UIComponentExtend::HasUIForm(GameEntry::UI(), UIFormType::UIMainForm)) return false;
    if (now - S().lastNotice < SaveWatch::NoticeGapMillis) return false;

    // Stamped after the checks, so a refused notice does not delay the next try.
    S().lastNotice = now;
    GameUtil::ShowToast(GameText::Get(key));
    return true;
}

// The outcome is not looked at here: the next Update reads it from FailingFiles.
void Retry(const std::vector<std::filesystem::path>& failing) {
    auto has = [&](const std::filesystem::path& p) {
        return std::find(failing.begin(), failing.end(), p) != failing.end();
    };
    gf::SettingComponent* setting = GameEntry::Setting();
    if (setting && has(setting->FilePath())) DataSavingHelper::FlushStore();
    for (const auto& file : failing)
        if (file.filename() == "prefs.json") eng::PlayerPrefs::Save();
}

}  // namespace

void SaveWatch::Update() {
    WatchState& s = S();
    const int64_t now = eng::WallClock::UnixMillis();
    if (eng::StoreHealth::TakeKeptAside() > 0) s.keptAsidePending = true;
    const auto failing = eng::StoreHealth::FailingFiles();
    if (failing.empty()) {
        // Saving works again, so a failure notice not yet shown is dropped too.
        s.toldFailing = s.failingPending = false;
    } else {
        if (!s.toldFailing) {
            s.toldFailing = s.failingPending = true;
            s.lastRetry = now;
            GameLog().Error(
                "Progress cannot be saved ({0}); the player is told and saving is retried every few seconds",
                failing.front().string());
        } else if (now - s.lastRetry >= RetryMillis) {
            s.lastRetry = now;
            Retry(failing);
        }
    }
    // With both pending, the first one shown stamps lastNotice; the second then sees a gap of 0
    // and waits 3500 ms.
    if (s.keptAsidePending && Tell(GameText::SaveKeptAside, now)) s.keptAsidePending = false;
    if (s.failingPending && Tell(GameText::CannotSave, now)) s.failingPending = false;
}

void SaveWatch::Reset() { S() = WatchState{}; }

}  // namespace RKGame
