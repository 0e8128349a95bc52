/*
 * Plays ads for a named position and reports how each show went. The rewarded and full-screen
 * Start methods load the requested unit, then the DoShow step asks DravoTuCache for the best unit,
 * checks that the SDK has it cached, shows it and requests a refill after it closes. SDK listeners
 * pass results on through AdManager::PostAction, and an AdRequestEnd shared by a request's
 * callbacks lets only one of done and failed run. Later callbacks find the helper through Live
 * instead of holding a pointer. Banner and in-feed ads remember their last unit so that hiding
 * them can refill it.
 */
#include "ads/DravoHelper.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "ads/AdsExt.h"
#include "ads/DravoAdLoader.h"
#include "ads/InterAdUtils.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "services/ABTestManager.h"
#include "services/Dictionary.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "ui/UIComponentExtend.h"

namespace RKGame {

namespace {

constexpr const char* kTag = "DravoTuCache";
constexpr float kLoadingTimeout = 15.0f;
constexpr float kLoadingCloseDelay = 0.5f;

// The listeners' actions leave through here instead of being called directly inside the SDK's
// callback.
void Post(const DravoHelper::Action& action) { AdManager::PostAction(action); }

Dictionary Extra(const std::string& position) { return Dictionary{{"position", BoxedValue(position)}}; }

/// The cache's kind of a unit, or nothing for a unit of none of its lists.
std::optional<DravoTuCache::CacheTuType> KindOf(int tu) {
    // A lookup that throws becomes an empty result, which the callers treat as a case of its own:
    // DoShowFullScreenAd keeps the kind it had already chosen, while StartFeedsAd shows nothing.
    try {
        return DravoTuCache::Instance().FindTuType(tu);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

// ---- one end per request ----

void AdRequestEnd::Done() {
    // The first of Done and Fail wins and later calls of either do nothing, so a close that
    // arrives after a failure cannot also report success. The flag is set before the action runs,
    // so an action that leads back here returns at once.
    if (ended_) return;
    ended_ = true;
    // Moved into a local, so the action and what it captured are released after the call even
    // while SDK listeners still hold this object. An empty action ends the request silently.
    if (auto fn = std::move(done_)) fn();
}

void AdRequestEnd::Fail() {
    if (ended_) return;
    ended_ = true;
    if (auto fn = std::move(fail_)) fn();
}

// ---- listeners ----

DravoHelper::DVRewardAdCallback::DVRewardAdCallback(Action close, Action showFail, Action showSuc)
    : onAdClose(std::move(close)), onAdShowFail(std::move(showFail)), onAdShowSuc(std::move(showSuc)) {}
void DravoHelper::DVRewardAdCallback::onClose() {
    VKRewardedVideoAdListener::onClose();
    Post(onAdClose);
}
void DravoHelper::DVRewardAdCallback::onShowFailed(VKAdError error) {
    VKRewardedVideoAdListener::onShowFailed(error);
    Post(onAdShowFail);
}
void DravoHelper::DVRewardAdCallback::onSuccess() {
    VKRewardedVideoAdListener::onSuccess();
    Post(onAdShowSuc);
}
// A failed load and a failed show post the same action, so one request may post it more than once.
// The actions built in this code therefore test AdRequestEnd::Ended before they log or fail.
void DravoHelper::DVRewardAdCallback::onFailed() {
    VKRewardedVideoAdListener::onFailed();
    Post(onAdShowFail);
}

DravoHelper::DVInterstitialAdListener::DVInterstitialAdListener(Action close, Action showFail, Action showSuc)
    : onAdClose(std::move(close)), onAdShowFail(std::move(showFail)), onAdShowSuc(std::move(showSuc)) {}
void DravoHelper::DVInterstitialAdListener::onClose() {
    VKInterstitialAdListener::onClose();
    Post(onAdClose);
}
void DravoHelper::DVInterstitialAdListener::onShowFailed(VKAdError error) {
    VKInterstitialAdListener::onShowFailed(error);
    Post(onAdShowFail);
}
void DravoHelper::DVInterstitialAdListener::onSuccess() {
    VKInterstitialAdListener::onSuccess();
    Post(onAdShowSuc);
}
void DravoHelper::DVInterstitialAdListener::onFailed() {
    VKInterstitialAdListener::onFailed();
    Post(onAdShowFail);
}
// Goes to the base class only; no action of the request depends on it.
void DravoHelper::DVInterstitialAdListener::onReward(float amount, const std::string& currency) {
    VKInterstitialAdListener::onReward(amount, currency);
}

// The order here is click, shown, failed, close, while the rewarded and interstitial listeners
// take close, failed, shown. All the parameters have the same type, so the compiler does not
// notice a swap.
DravoHelper::DVAdNativeListener::DVAdNativeListener(Action onClickCall, Action onShowSuc, Action onShowFail,
                                                    Action onCloseAction)
    : mOnCloseAction(std::move(onCloseAction)),
      mOnClickAction(std::move(onClickCall)),
      mOnShownAction(std::move(onShowSuc)),
      mOnShowFailed(std::move(onShowFail)) {}
void DravoHelper::DVAdNativeListener::onShowFailed(VKAdError error) {
    VKNativeAdListener::onShowFailed(error);
    Post(mOnShowFailed);
}
void DravoHelper::DVAdNativeListener::onShown() {
    VKNativeAdListener::onShown();
    Post(mOnShownAction);
}
void DravoHelper::DVAdNativeListener::onClick() {
    VKNativeAdListener::onClick();
    Post(mOnClickAction);
}
void DravoHelper::DVAdNativeListener::onClose() {
    VKNativeAdListener::onClose();
    Post(mOnCloseAction);
}

DravoHelper::DVAdBannerListener::DVAdBannerListener(Action onClick, Action onShown, Action onShowFailed)
    : mOnClickAction(std::move(onClick)), mOnShownAction(std::move(onShown)), mOnShowFailed(std::move(onShowFailed)) {}
void DravoHelper::DVAdBannerListener::onShowFailed(VKAdError error) {
    VKBannerAdListener::onShowFailed(error);
    Post(mOnShowFailed);
}
void DravoHelper::DVAdBannerListener::onClick() {
    VKBannerAdListener::onClick();
    Post(mOnClickAction);
}

DravoHelper::DVAdLoadListener::DVAdLoadListener(Action suc, Action fail, bool showLoading, const std::string& /*position*/)
    : onAdLoadSuc(std::move(suc)), onAdLoadFail(std::move(fail)), isShowLoading(showLoading) {
    // The loading form is requested on construction, before the listener reaches DravoAdLoader, so
    // it also opens for a request that merely joins a load under way.
    if (isShowLoading)
        Post([] { UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::LoadingUI, kLoadingTimeout, true); });
}
// Common end of a load. The form's close waits 0.5 seconds while the action is posted without
// delay, so the action need not wait for the form to go. Without an AdManager there is nothing to
// time the delay and the close is posted at once.
void DravoHelper::DVAdLoadListener::Finish(const Action& action) {
    if (isShowLoading) {
        Action close = [] { UIComponentExtend::CloseUIForm(GameEntry::UI(), UIFormType::LoadingUI); };
        if (AdManager* ads = AdManager::Instance())
            ads->PostDelay(std::move(close), kLoadingCloseDelay);
        else
            Post(close);
    }
    Post(action);
}
void DravoHelper::DVAdLoadListener::onSuccess() {
    VKAdLoadListener::onSuccess();
    Finish(onAdLoadSuc);
}
void DravoHelper::DVAdLoadListener::onFailed() {
    VKAdLoadListener::onFailed();
    Finish(onAdLoadFail);
}

DravoHelper::DVSplashAdListener::DVSplashAdListener(Action onShown, Action onShowFail, Action onClose)
    : mOnShown(std::move(onShown)), mOnShowFail(std::move(onShowFail)), mOnClose(std::move(onClose)) {}
void DravoHelper::DVSplashAdListener::onShowFailed(VKAdError error) {
    VKSplashAdListener::onShowFailed(error);
    Post(mOnShowFail);
}
void DravoHelper::DVSplashAdListener::onFailed() {
    VKSplashAdListener::onFailed();
    Post(mOnShowFail);
}
// A click counts as a close here. A click followed by a real close posts mOnClose twice, so that
// action must tolerate being repeated.
void DravoHelper::DVSplashAdListener::onClick() {
    VKSplashAdListener::onClick();
    Post(mOnClose);
}
void DravoHelper::DVSplashAdListener::onClose() {
    VKSplashAdListener::onClose();
    Post(mOnClose);
}

// ---- kinds ----

DravoHelper::CacheTuType DravoHelper::Convert(AdType type) {
    // Banner and any value without a case end up as banner. The other direction falls back to
    // NativeAd instead, but the listed kinds survive a round trip: NativePopup becomes
    // native_popup and comes back as NativePopup.
    switch (type) {
        case AdType::Interstitial: return CacheTuType::interstitial;
        case AdType::FullScreen: return CacheTuType::fullscreen;
        case AdType::RewardedVideo: return CacheTuType::reward;
        case AdType::NativeAd: return CacheTuType::native_short;
        case AdType::NativePopup: return CacheTuType::native_popup;
        case AdType::Splash: return CacheTuType::splash;
        default: return CacheTuType::banner;
    }
}

AdType DravoHelper::Convert(CacheTuType type) {
    switch (type) {
        case CacheTuType::reward: return AdType::RewardedVideo;
        case CacheTuType::fullscreen: return AdType::FullScreen;
        case CacheTuType::interstitial: return AdType::Interstitial;
        case CacheTuType::native_short: return AdType::NativeAd;
        case CacheTuType::native_popup: return AdType::NativePopup;
        case CacheTuType::banner: return AdType::Banner;
        case CacheTuType::splash: return AdType::Splash;
        default: return AdType::NativeAd;
    }
}

// These lower-case names are sent as the adtype value of the tracking event, whereas those of Name
// serve the log text. Changing one here changes the reported data.
const char* DravoHelper::TrackingText(AdType type) {
    switch (type) {
        case AdType::Banner: return "banner";
        case AdType::Interstitial: return "interstitial";
        case AdType::FullScreen: return "fullscreen";
        case AdType::RewardedVideo: return "rewardedvideo";
        case AdType::NativeAd: return "nativead";
        case AdType::NativePopup: return "nativepopup";
        case AdType::Splash: return "splash";
        default: return "unknown";
    }
}

const char* DravoHelper::Name(AdType type) {
    switch (type) {
        case AdType::Banner: return "Banner";
        case AdType::Interstitial: return "Interstitial";
        case AdType::FullScreen: return "FullScreen";
        case AdType::RewardedVideo: return "RewardedVideo";
        case AdType::NativeAd: return "NativeAd";
        case AdType::NativePopup: return "NativePopup";
        case AdType::Splash: return "Splash";
        default: return "Unknown";
    }
}

// Sends one tracking event for a step of a request: asked for, shown or failed. The ecpm is looked
// up at the moment of the call, so the events of one show can carry different values.
void DravoHelper::LogAdPoint(const std::string& position, int status, int tu, AdType adType) {
    const double ecpm = AdsExt::Instance().PeekMaterialEcpm(tu);
    TLog::Add(TrackingPointPath::Default, position,
              {BoxedValue("show_if"), BoxedValue(status), BoxedValue("tu"), BoxedValue(tu), BoxedValue("adtype"),
               BoxedValue(TrackingText(adType)), BoxedValue("level"), BoxedValue(0), BoxedValue("ecpm"),
               BoxedValue(BoxedValue(ecpm).ToText())});
    if (status == kStatusShown) {
        // The start time is the one StartRewardAd stored for the same position, so the wait
        // includes loading. Started at 100.0 and shown at 103.5, it reports 3.5 seconds. A
        // position without an entry sends no waiting time.
        auto it = adTimeDic.find(position);
        if (it != adTimeDic.end())
            TLog::Add(TrackingPointPath::Default, "reward_waiting_time",
                      {BoxedValue("ad_position"), BoxedValue(position), BoxedValue("ad_duration"),
                       BoxedValue(eng::Time::realtimeSinceStartup() - it->second)});
    }
}

// Looked up anew each time, because an SDK callback may come after the manager or its helper has
// gone. The result can be null and must be tested.
DravoHelper* DravoHelper::Live() {
    AdManager* ads = AdManager::Instance();
    return ads ? ads->Helper() : nullptr;
}

void DravoHelper::LogPoint(const std::string& position, int status, int tu, AdType adType) {
    if (DravoHelper* helper = Live()) helper->LogAdPoint(position, status, tu, adType);
}

// ---- rewarded and full-screen road ----

void DravoHelper::StartRewardAd(int tu, Action onAdDone, Action onVideoAdFailed, bool showLoading,
                                const std::string& position) {
    GameLog().Info("{0} StartReward tu {1}", kTag, tu);
    // Stored before the load starts so that LogAdPoint can measure the whole wait; a new request
    // for the same position overwrites the earlier time.
    adTimeDic[position] = eng::Time::realtimeSinceStartup();
    // Runs when the load ends, long after this method has returned, so it captures everything by
    // value and does not capture this.
    auto show = [tu, onAdDone, onVideoAdFailed, position] {
        std::vector<AdType> kinds{AdType::RewardedVideo, AdType::Interstitial, AdType::FullScreen};
        if (ABTestManager::Instance().IsNativeBiJia()) kinds.push_back(AdType::NativePopup);
        if (DravoHelper* helper = Live()) helper->DoShowFullScreenAd(tu, kinds, onAdDone, onVideoAdFailed, false, position);
    };
    // The same action serves success and failure: even if this unit did not load, the cache may
    // hold another one that can be played.
    DravoAdLoader::Instance().LoadRewardedVideoAd(tu, std::make_shared<DVAdLoadListener>(show, show, showLoading, ""));
}

void DravoHelper::StartFullScreenAd(int tu, std::vector<AdType> adTypes, Action onAdDone, Action onVideoAdFailed,
                                    bool showLoading, const std::string& position) {
    // Added only when absent. DoShowFullScreenAd may draw a kind by its index in this list, so a
    // duplicate would raise its chance: NativePopup would hold two places of four instead of one
    // of three.
    if (ABTestManager::Instance().IsNativeBiJia() &&
        std::find(adTypes.begin(), adTypes.end(), AdType::NativePopup) == adTypes.end())
        adTypes.push_back(AdType::NativePopup);
    auto show = [tu, adTypes, onAdDone, onVideoAdFailed, position] {
        if (DravoHelper* helper = Live()) helper->DoShowFullScreenAd(tu, adTypes, onAdDone, onVideoAdFailed, false, position);
    };
    // The load is an interstitial one whatever adTypes holds; the kind that finally plays is
    // settled in DoShowFullScreenAd.
    DravoAdLoader::Instance().LoadInterstitialAd(tu, std::make_shared<DVAdLoadListener>(show, show, showLoading, ""));
}

void DravoHelper::DoShowFullScreenAd(int tu, const std::vector<AdType>& adTypes, Action onAdDone,
                                     Action onVideoAdFailed, bool /*showLoading*/, const std::string& position) {
    // Both actions move into the shared end, so from here on they can be reached only through it.
    // The SDK callbacks hold it by shared pointer, which keeps it alive until the last of them is
    // released.
    auto end = std::make_shared<AdRequestEnd>(std::move(onAdDone), std::move(onVideoAdFailed));
    if (adTypes.empty()) {
        GameLog().Error("DravoTuCache DoShowFullScreenAd without ad kinds");
        end->Fail();
        return;
    }
    std::vector<CacheTuType> cacheKinds;
    for (AdType t : adTypes) {
        // Differs from Convert on purpose of the fallback: NativeAd, like any other kind without a
        // case, is looked up here as native_popup, where Convert would give native_short.
        switch (t) {
            case AdType::Interstitial: cacheKinds.push_back(CacheTuType::interstitial); break;
            case AdType::FullScreen: cacheKinds.push_back(CacheTuType::fullscreen); break;
            case AdType::RewardedVideo: cacheKinds.push_back(CacheTuType::reward); break;
            default: cacheKinds.push_back(CacheTuType::native_popup); break;
        }
    }
    const int winner = DravoTuCache::Instance().FindHighestEcpmTu(tu, cacheKinds);
    // The kind is settled in three steps: a list that starts with RewardedVideo keeps it, any
    // other list draws one of its entries, and the kind the cache knows for the winner overrides
    // both. With RewardedVideo first and an interstitial winner, Interstitial plays. The last step
    // matters because playType selects the SDK call below, which has to fit the unit.
    AdType playType = adTypes.front();
    if (playType != AdType::RewardedVideo) playType = adTypes[eng::Random::Range(0, static_cast<int>(adTypes.size()))];
    if (auto kind = KindOf(winner)) playType = Convert(*kind);

    GameLog().Info("{0} final play TU：{1} AdType as：{2}", kTag, winner, Name(playType));
    LogAdPoint(position, kStatusRequest, winner, playType);
    GameLog().Info("[DRAVO]:StartFullScreenAd:tu:{0}", winner);
    const Dictionary extra = Extra(position);

    // The lookup above may name a unit that the SDK does not hold. The request then fails at once,
    // and the refill started here can only help a later request.
    if (!VKAdManager::Instance().hasCache(winner)) {
        GameLog().Warning("DravoTuCache DoShowFullScreenAd failed for ad not cached");
        end->Fail();
        LogAdPoint(position, kStatusFailed, winner, playType);
        DravoTuCache::Instance().TryCacheTu(winner, Convert(playType));
        return;
    }

    // Being shown is logged but does not end the request; that waits for the close or a failure.
    auto shown = [position, winner, playType] { LogPoint(position, kStatusShown, winner, playType); };
    // The test comes first so that a repeated failure, or one after the close, neither logs nor
    // reports again.
    auto failed = [end, position, winner, playType] {
        if (end->Ended()) return;
        LogPoint(position, kStatusFailed, winner, playType);
        end->Fail();
    };

    if (playType == AdType::NativeAd || playType == AdType::NativePopup) {
        auto closed = [end, winner] {
            end->Done();
            DravoTuCache::Instance().TryCacheTu(winner, CacheTuType::native_short);
        };
        VKAdManager::Instance().showNativeAdByPopup(winner, "layout_infoflow_popup_fullscreen",
                                                    std::make_shared<DVAdNativeListener>(nullptr, shown, failed, closed),
                                                    extra);
    } else if (playType == AdType::RewardedVideo) {
        // The caller hears of the end before the refill is requested. Done ignores a repeated
        // close by itself, but the refill is outside that guard and runs on each close.
        auto closed = [end, winner] {
            GameLog().Info("DravoTuCache showRewardedVideoAd closed");
            end->Done();
            DravoTuCache::Instance().TryCacheTu(winner, CacheTuType::reward);
        };
        auto showFailed = [failed] {
            GameLog().Info("DravoTuCache showRewardedVideoAd failed");
            failed();
        };
        auto showSuc = [shown] {
            GameLog().Info("DravoTuCache showRewardedVideoAd shown");
            shown();
        };
        VKAdManager::Instance().showRewardedVideoAd(winner, std::make_shared<DVRewardAdCallback>(closed, showFailed, showSuc),
                                                    extra);
    } else {
        // Fixed before the show so that the unit is refilled under the kind it played as: a
        // FullScreen unit goes through the interstitial call but returns to the fullscreen list.
        const CacheTuType refill = Convert(playType);
        auto closed = [end, winner, refill] {
            GameLog().Info("DravoTuCache showInterstitialAd closed");
            end->Done();
            DravoTuCache::Instance().TryCacheTu(winner, refill);
        };
        auto showFailed = [failed] {
            GameLog().Info("DravoTuCache showInterstitialAd failed");
            failed();
        };
        auto showSuc = [shown] {
            GameLog().Info("DravoTuCache showInterstitialAd shown");
            shown();
        };
        VKAdManager::Instance().showInterstitialAd(
            winner, std::make_shared<DVInterstitialAdListener>(closed, showFailed, showSuc), extra);
    }
}

// The narrower variant of DoShowFullScreenAd: only reward units compete, and the requested unit
// stands in when the cache has none. It starts no load, and on a miss it fails without asking for
// a refill.
void DravoHelper::DoShowRewardAd(int tu, Action onAdDone, Action onVideoAdFailed, bool /*showLoading*/,
                                 const std::string& position) {
    auto end = std::make_shared<AdRequestEnd>(std::move(onAdDone), std::move(onVideoAdFailed));
    int winner = DravoTuCache::Instance().FindHighestEcpmTu(tu, {CacheTuType::reward});
    if (winner <= 0) winner = tu;
    GameLog().Info("[DRAVO]:StartRequestRewardAd:tu:{0}", winner);
    LogAdPoint(position, kStatusRequest, winner, AdType::RewardedVideo);
    if (!VKAdManager::Instance().hasCache(winner)) {
        GameLog().Error("DravoTuCache origin TU and cache TU all pull failed.");
        LogAdPoint(position, kStatusFailed, winner, AdType::RewardedVideo);
        end->Fail();
        return;
    }
    auto closed = [end, winner] {
        end->Done();
        DravoTuCache::Instance().TryCacheTu(winner, CacheTuType::reward);
    };
    auto failed = [end, position, winner] {
        if (end->Ended()) return;
        end->Fail();
        LogPoint(position, kStatusFailed, winner, AdType::RewardedVideo);
    };
    auto shown = [position, winner] { LogPoint(position, kStatusShown, winner, AdType::RewardedVideo); };
    VKAdManager::Instance().showRewardedVideoAd(winner, std::make_shared<DVRewardAdCallback>(closed, failed, shown),
                                                Extra(position));
}

// ---- foreground ad ----

void DravoHelper::StartFeedsAd(int tu, const std::string& position, Action onAdDone, Action onAdFail) {
    auto end = std::make_shared<AdRequestEnd>(std::move(onAdDone), std::move(onAdFail));
    DravoTuCache& cache = DravoTuCache::Instance();
    // Four kinds compete for one slot, so the winner's kind is known only after the lookup and
    // decides which SDK call is used.
    int winner = cache.FindHighestEcpmTu(
        tu, {CacheTuType::splash, CacheTuType::fullscreen, CacheTuType::interstitial, CacheTuType::native_short});
    if (winner <= 0) winner = 0;
    const std::optional<CacheTuType> kind = KindOf(winner);
    if (!kind) {
        GameLog().Warning("DravoTuCache StartFeedsAd find tu type failed. Use default type");
        GameLog().Warning("DravoTuCache StartFeedsAd all cache missed.Start Cache interstitial and fullscreen ad");
        LogAdPoint(position, kStatusRequest, winner, AdType::Splash);
        cache.TryCacheTu(winner, CacheTuType::interstitial);
        cache.TryCacheTu(winner, CacheTuType::fullscreen);
        LogAdPoint(position, kStatusFailed, winner, AdType::Splash);
        return;
    }
    LogAdPoint(position, kStatusRequest, winner, Convert(*kind));
    GameLog().Info("{0} targetTuEcpm:{1} with ecpmLimit:{2}", kTag, cache.PeekEcpmTu(winner), ABTestManager::Instance().GetSplashEcpmLimit());
    const Dictionary extra = Extra(position);
    switch (*kind) {
        case CacheTuType::fullscreen:
        case CacheTuType::interstitial: {
            const CacheTuType k = *kind;
            // Counts the ad as an interstitial shown when it closes, after the caller has been
            // told and the refill requested.
            auto closed = [end, winner, k] {
                end->Done();
                DravoTuCache::Instance().TryCacheTu(winner, k);
                InterAdUtils::OnInterAdShown();
            };
            auto failed = [end, position, winner, k] {
                if (end->Ended()) return;
                end->Fail();
                LogPoint(position, kStatusFailed, winner, Convert(k));
            };
            auto shown = [position, winner, k] { LogPoint(position, kStatusShown, winner, Convert(k)); };
            VKAdManager::Instance().showInterstitialAd(
                winner, std::make_shared<DVInterstitialAdListener>(closed, failed, shown), extra);
            break;
        }
        case CacheTuType::native_short:
        case CacheTuType::native_popup:
            StartNativePopupAd(winner, "", nullptr, nullptr, [] { InterAdUtils::OnInterAdShown(); }, nullptr, position);
            break;
        case CacheTuType::splash: {
            // Checked against the cache's own record, not the SDK's hasCache as in the other show
            // methods.
            if (cache.HasCacheTu(winner)) {
                GameLog().Info("DravoTuCache switch ad with splash ad win with cached.");
                auto shown = [position, winner] {
                    GameLog().Info("DravoTuCache switch ad show splash ad success.");
                    LogPoint(position, kStatusShown, winner, AdType::Splash);
                };
                auto failed = [end, position, winner] {
                    if (end->Ended()) return;
                    GameLog().Info("DravoTuCache switch ad show splash ad fail.");
                    LogPoint(position, kStatusFailed, winner, AdType::Splash);
                    end->Fail();
                };
                // The test guards the whole body, so a second close, or one after a failure,
                // neither counts the ad again nor requests another refill.
                auto closed = [end, winner] {
                    if (end->Ended()) return;
                    GameLog().Info("DravoTuCache switch ad show splash ad close.");
                    end->Done();
                    InterAdUtils::OnInterAdShown();
                    DravoTuCache::Instance().TryCacheTu(winner, CacheTuType::splash);
                };
                AdsExt::Instance().ShowSplashAd(winner, shown, failed, closed, extra);
            } else {
                // A miss does not wait for a load: the request fails now and the refill serves a
                // later one.
                LogAdPoint(position, kStatusFailed, winner, AdType::Splash);
                end->Fail();
                GameLog().Warning("DravoTuCache splash ad has not cached.So do nothing.");
                cache.TryCacheTu(winner, CacheTuType::splash);
            }
            break;
        }
        default:
            break;
    }
}

// ---- native pop-up, banner, in-feed, self-operated ----

void DravoHelper::StartNativePopupAd(int tu, const std::string& /*layoutName*/, Action onClick, Action onShow,
                                     Action onClose, Action onFail, const std::string& position) {
    // Shows exactly the unit it is given, with no search for a better one and no cache check, so
    // the choice belongs to the caller.
    GameLog().Info("{0} StartNativePopupAd tu:{1}", kTag, tu);
    auto end = std::make_shared<AdRequestEnd>(std::move(onClose), std::move(onFail));
    // onShow may be null, as the call in StartFeedsAd shows, so it is tested before use.
    auto shown = [onShow, position, tu] {
        if (onShow) onShow();
        LogPoint(position, kStatusShown, tu, AdType::NativePopup);
    };
    auto failed = [end, position, tu] {
        if (end->Ended()) return;
        end->Fail();
        LogPoint(position, kStatusFailed, tu, AdType::NativePopup);
    };
    auto closed = [end, tu] {
        if (end->Ended()) return;
        end->Done();
        DravoTuCache::Instance().TryCacheTu(tu, CacheTuType::native_popup);
    };
    VKAdManager::Instance().showNativeAdByPopup(tu, "layout_infoflow_popup",
                                                std::make_shared<DVAdNativeListener>(onClick, shown, failed, closed),
                                                Extra(position));
}

int DravoHelper::showBannerAd(int tu, int gravity, Action onShow, const std::string& position) {
    // The old banner goes first, before a new unit is chosen, so it disappears even if the new one
    // fails to load.
    VKAdManager::Instance().removeBannerAd();
    GameLog().Info("[DRAVO]:showBannerAd:tu:{0},gravity:{1}", tu, gravity);
    int unit = DravoTuCache::Instance().FindHighestEcpmTu(tu, {CacheTuType::banner});
    if (unit < 1) unit = tu;
    // Remembers the unit actually used. If 10 was asked for and 12 won, hideBannerAd refills 12.
    lastBannerTu = unit;
    const VKSizeModel size(0, 0);
    LogAdPoint(position, kStatusRequest, unit, AdType::Banner);
    auto showFailed = [position, unit] { LogPoint(position, kStatusFailed, unit, AdType::Banner); };
    const Dictionary extra = Extra(position);
    // onShow runs just before the SDK call, not when the SDK reports the banner as shown. A caller
    // therefore hears it even if the show then fails.
    auto show = [onShow, unit, size, showFailed, extra] {
        if (onShow) onShow();
        VKAdManager::Instance().showBannerAd(unit, BannerShowType::Bottom, size,
                                             std::make_shared<DVAdBannerListener>(nullptr, nullptr, showFailed), extra);
    };
    if (VKAdManager::Instance().hasCache(unit)) {
        show();
    } else {
        // An uncached banner is shown once its load succeeds; a failed load is logged through
        // showFailed, just like a failed show.
        DravoAdLoader::Instance().LoadBannerAd(unit, size, std::make_shared<DVAdLoadListener>(show, showFailed, false, ""));
    }
    // The same value whatever happened; the load and the show may still be pending.
    return kBannerResult;
}

void DravoHelper::hideBannerAd(int tu) {
    GameLog().Info("hideBannerAd:{0}", tu);
    VKAdManager::Instance().removeBannerAd();
    // Refills the remembered unit, since the argument may not be the one that won. Zero means that
    // no banner has been requested yet.
    if (lastBannerTu != 0) DravoTuCache::Instance().TryCacheTu(lastBannerTu, CacheTuType::banner);
}

std::string DravoHelper::InfoFlowLayout(AdManager::InfoFlowType type) {
    switch (type) {
        case AdManager::InfoFlowType::TypeRightImage:
            // Only the right-image layout has a variant for the native ad test.
            return ABTestManager::Instance().IsTestNativeAd() ? "layout_infoflow_rightimage_full" : "layout_infoflow_rightimage";
        case AdManager::InfoFlowType::TypeWideSlim: return "layout_infoflow_leftimage";
        default: return "layout_infoflow_bigimage";
    }
}

void DravoHelper::ShowInfoFlowAd(int tu, const std::string& uniqueId, AdManager::InfoFlowType type, int x, int y,
                                 int width, int height, std::function<void(int)> onShow,
                                 std::function<void(int)> onClose, std::function<void(int)> onClick,
                                 std::function<void(int)> onFail, const std::string& position) {
    VKAdManager::Instance().onNativeAdViewShown(uniqueId);
    // onClose and onClick change places here: this method takes close before click,
    // DoShowInfoFlowAd click before close. Both have the same type, so passing them in the order
    // received would compile and cross the two events.
    DoShowInfoFlowAd(tu, uniqueId, type, x, y, width, height, std::move(onShow), std::move(onClick), std::move(onClose),
                     std::move(onFail), position);
}

void DravoHelper::DoShowInfoFlowAd(int tu, const std::string& uniqueId, AdManager::InfoFlowType type, int x, int y,
                                   int width, int height, std::function<void(int)> onShow,
                                   std::function<void(int)> onClick, std::function<void(int)> onClose,
                                   std::function<void(int)> onFail, const std::string& position) {
    VKAdManager::Instance().removeNativeAd();
    GameLog().Info("[DRAVO]:showInfoFlowAd:tu:{0},x:{1},y:{2},width:{3},height:{4}", tu, x, y, width, height);
    int unit = DravoTuCache::Instance().FindHighestEcpmTu(tu, {CacheTuType::native_short});
    if (unit <= 0) unit = tu;
    // Recorded before the cache test, so HideInfoFlowAd can refill this unit even when nothing
    // could be shown.
    mLastNativeTu = unit;
    LogAdPoint(position, kStatusRequest, unit, AdType::NativeAd);
    // The caller's functions receive the unit that was chosen, not the one asked for: with 20
    // requested and 23 winning, they get 23. Empty functions are skipped.
    auto call = [unit](const std::function<void(int)>& fn) {
        if (fn) fn(unit);
    };
    if (VKAdManager::Instance().hasCache(unit)) {
        auto clicked = [call, onClick] { call(onClick); };
        auto shown = [call, onShow, position, unit] {
            call(onShow);
            LogPoint(position, kStatusShown, unit, AdType::NativeAd);
        };
        auto failed = [call, onFail, position, unit] {
            call(onFail);
            LogPoint(position, kStatusFailed, unit, AdType::NativeAd);
        };
        auto closed = [call, onClose] { call(onClose); };
        VKAdManager::Instance().showNativeAd(uniqueId, unit, InfoFlowLayout(type), static_cast<float>(x),
                                             static_cast<float>(y),
                                             VKSizeModel(static_cast<float>(width), static_cast<float>(height)),
                                             std::make_shared<DVAdNativeListener>(clicked, shown, failed, closed),
                                             Extra(position));
    } else {
        GameLog().Warning("DravoTuCache DoShowInfoFlowAd failed for ad not cached");
        // Called before this method returns, unlike the failures that come through the listener,
        // so the caller must be ready for it during the call.
        call(onFail);
        LogAdPoint(position, kStatusFailed, unit, AdType::NativeAd);
    }
}

void DravoHelper::HideInfoFlowAd(int /*tu*/, const std::string& uniqueId, bool bCache) {
    VKAdManager::Instance().onNativeAdViewHidden(uniqueId);
    // With bCache false the cache is left alone. The ad view is only reported as hidden here; it
    // is removed when the next in-feed ad is shown.
    if (bCache && mLastNativeTu != 0) DravoTuCache::Instance().TryCacheTu(mLastNativeTu, CacheTuType::native_short);
}

void DravoHelper::StartLumaroAd(int tu, Action onAdDone, Action onAdFailed) {
    GameLog().Info("[Ad]DravoHelper StartLumaroAd: tu:[{0}]", tu);
    // A refusal calls onAdFailed directly, before this method returns, whereas the results of a
    // load arrive through Post.
    if (!VKAdManager::Instance().allowRequestMaterial(tu)) {
        if (onAdFailed) onAdFailed();
        return;
    }
    // The old material is discarded before the load, so a success stands for newly loaded
    // material. The load goes straight to the SDK, so requests for the same unit are not joined,
    // and onAdDone means loaded, not shown.
    VKAdManager::Instance().destroyLumaroCache(tu);
    VKAdManager::Instance().loadLumaorAd(tu, std::make_shared<DVAdLoadListener>(std::move(onAdDone), std::move(onAdFailed), false, ""));
}

}  // namespace RKGame
