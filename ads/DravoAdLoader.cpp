/*
 * Funnels loads of five ad kinds through one table of waiting listeners keyed by ad unit. A Load
 * method passes through Join, which queues the listener and says whether to start the SDK load.
 * The SDK answers an AdLoadListener, and NotifyAdLoadListener then empties the queue and tells its
 * members. The table and its mutex are static, so the static methods share them with the instance.
 * The key is the unit alone, so requests of different kinds for one unit share a queue.
 */
#include "ads/DravoAdLoader.h"

#include <exception>
#include <string>

#include "ads/AdsExt.h"
#include "engine/CrashReporter.h"
#include "framework/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
constexpr const char* kTag = "DravoTuCache";
}

void DravoAdLoader::AdLoadListener::onSuccess() {
    VKAdLoadListener::onSuccess();
    NotifyAdLoadListener(mTu, true);
}

void DravoAdLoader::AdLoadListener::onFailed() {
    VKAdLoadListener::onFailed();
    NotifyAdLoadListener(mTu, false);
}

bool DravoAdLoader::IsLoading(int tu) const {
    std::lock_guard lock(s_Mutex);
    // A key with an empty list counts as idle, because NotifyAdLoadListener empties the list but
    // leaves the key in the map.
    auto it = DicAdLoadListener.find(tu);
    return it != DicAdLoadListener.end() && !it->second.empty();
}

void DravoAdLoader::AppendToListenerList(int tu, ListenerPtr listener) {
    std::lock_guard lock(s_Mutex);
    DicAdLoadListener[tu].push_back(std::move(listener));
}

bool DravoAdLoader::Join(int tu, ListenerPtr listener, const char* kindName) {
    // Asked before the append, since afterwards the new listener itself would make the unit look
    // busy and no load would start. For unit 7 with nobody waiting this gives false and Join
    // returns true; a second request then finds one waiter and Join returns false.
    const bool wasLoading = IsLoading(tu);
    AppendToListenerList(tu, std::move(listener));
    if (wasLoading) {
        GameLog().Info("{0} conflict load for {1} {2}", kTag, kindName, tu);
        return false;
    }
    return true;
}

void DravoAdLoader::LoadRewardedVideoAd(int tu, ListenerPtr listener) {
    if (Join(tu, std::move(listener), "RewardedVideoAd"))
        VKAdManager::Instance().loadRewardedVideoAd(tu, std::make_shared<AdLoadListener>(tu));
}

void DravoAdLoader::LoadInterstitialAd(int tu, ListenerPtr listener) {
    if (Join(tu, std::move(listener), "InterstitialAd"))
        VKAdManager::Instance().loadInterstitialAd(tu, std::make_shared<AdLoadListener>(tu));
}

void DravoAdLoader::LoadSplashAd(int tu, ListenerPtr listener) {
    if (Join(tu, std::move(listener), "SplashAd"))
        AdsExt::Instance().LoadSplashAd(tu, std::make_shared<AdLoadListener>(tu));
}

// sizeModel counts only when this request starts the load; a request that joins gets the size the
// first one asked for.
void DravoAdLoader::LoadNativeAd(int tu, VKSizeModel sizeModel, ListenerPtr listener) {
    if (Join(tu, std::move(listener), "NativeAd"))
        VKAdManager::Instance().loadNativeAd(tu, sizeModel, std::make_shared<AdLoadListener>(tu));
}

void DravoAdLoader::LoadBannerAd(int tu, VKSizeModel sizeModel, ListenerPtr listener) {
    if (Join(tu, std::move(listener), "BannerAd"))
        VKAdManager::Instance().loadBannerAd(tu, sizeModel, std::make_shared<AdLoadListener>(tu));
}

void DravoAdLoader::NotifyAdLoadListener(int tu, bool isSuccess) {
    std::vector<ListenerPtr> waiting;
    {
        std::lock_guard lock(s_Mutex);
        auto it = DicAdLoadListener.find(tu);
        // Only a unit without a key is an error; a known unit with an empty list goes on and tells
        // nobody.
        if (it == DicAdLoadListener.end()) {
            const std::string message = gf::Text::Format("{0} notify empty listener {1}", kTag, tu);
            GameLog().Error(message);
            eng::CrashReporter::ReportException("DravoAdLoader Error", message);
            return;
        }
        // Moved out first: the unit is idle again whatever a listener does.
        waiting.swap(it->second);
    }
    // Runs outside the lock: s_Mutex is not recursive, so a listener that starts another load from
    // its callback would deadlock.
    for (const ListenerPtr& listener : waiting) {
        if (!listener) continue;
        try {
            if (isSuccess)
                listener->onSuccess();
            else
                listener->onFailed();
        } catch (const std::exception& e) {
            GameLog().Error("{0} load listener of {1} failed: {2}", kTag, tu, std::string(e.what()));
            eng::CrashReporter::ReportException("DravoAdLoader Error", e.what());
        } catch (...) {
            GameLog().Error("{0} load listener of {1} failed", kTag, tu);
            eng::CrashReporter::ReportException("DravoAdLoader Error", "unknown exception");
        }
    }
}

void DravoAdLoader::Dump() const {
    std::lock_guard lock(s_Mutex);
    for (const auto& [tu, list] : DicAdLoadListener)
        if (!list.empty()) GameLog().Info("{0} Listener load listener {1} : {2}", kTag, tu, list.size());
}

size_t DravoAdLoader::WaitingCount(int tu) {
    std::lock_guard lock(s_Mutex);
    auto it = DicAdLoadListener.find(tu);
    return it == DicAdLoadListener.end() ? 0 : it->second.size();
}

// Listeners still waiting are dropped without being told.
void DravoAdLoader::Reset() {
    std::lock_guard lock(s_Mutex);
    DicAdLoadListener.clear();
}

}  // namespace RKGame
