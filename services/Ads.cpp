/*
 * Carries the game's ad calls to the Java ad classes and brings their answers back. Loads and
 * shows wrap the game's callbacks in Java proxies and hand a task to another thread: loads go to a
 * single worker, shows and view changes to the Android UI thread. The queries near the end call
 * Java directly and return its answer. Fetch, click, close and reward proxies post their answers
 * to MainThreadQueue, while the banner and native view listeners call the game in place. Tasks
 * copy the Java handles and proxies they need, so they do not read the Ads object when they run.
 */
#include "services/Ads.h"

#include <cmath>

#include "android/HostActivity.h"
#include "android/MainThreadQueue.h"
#include "services/Dravo.h"
#include "services/LogUtil.h"
#include "services/Utility.h"
#include "shell/GameLog.h"

namespace RKGame {
namespace {

using Proxy = std::shared_ptr<eng::AndroidJavaProxy>;

// Converts a pointer to a concrete proxy into the common Proxy type, so that auto variables and
// lambda captures hold the base type that is passed to the Java calls.
Proxy AsProxy(Proxy p) { return p; }

// Moves an answer from the thread Java calls on to the main-thread queue. The posted lambda holds
// its own shared_ptr, so the callback object lives until the queued call has run, even if the
// proxy is gone by then. A null callback posts nothing.
template <class Callback, class Call>
void Queue(const std::shared_ptr<Callback>& callback, Call call) {
    if (!callback) return;
    eng::MainThreadQueue::Post([callback, call] { call(*callback); });
}

// Cuts toward zero: 12.9 gives 12 and -12.9 gives -12. The value has to fit an int32_t, since the
// cast is undefined beyond that range.
int32_t Truncate(float v) { return static_cast<int32_t>(std::trunc(v)); }

// The four callbacks a show hands to Java, the fetch one of the show's own kind.
struct ShowProxies {
    // The four share one type, so the compiler cannot notice two of them being swapped.
    Proxy fetch, click, close, reward;
};

template <class FetchProxy>
ShowProxies MakeShowProxies(Ads::FetchCallback fetch, Ads::ClickCallback click, Ads::CloseCallback close,
                            Ads::RewardCallback reward) {
    // The braces fill ShowProxies by position, so this order must follow the order of its fields.
    // A null callback still gets a proxy; Queue then drops its answers.
    return {AsProxy(std::make_shared<FetchProxy>(std::move(fetch))),
            AsProxy(std::make_shared<Ads::OnAdClickCallback>(std::move(click))),
            AsProxy(std::make_shared<Ads::OnAdCloseCallback>(std::move(close))),
            AsProxy(std::make_shared<Ads::OnAdRewardCallback>(std::move(reward)))};
}

}  // namespace

// ---- proxies ----

Ads::OnRewardAdFetchCallback::OnRewardAdFetchCallback(FetchCallback callback)
    : AndroidJavaProxy(kInterface), mCallback(std::move(callback)) {
    // Java's argument is not used; the call itself is the news. The handlers capture a copy of the
    // callback pointer instead of this, so they do not depend on the proxy's members later.
    Bind("onSuccess", [cb = mCallback](eng::JavaValue) {
        LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onSuccess");
        Queue(cb, [](IOnFetchCallback& c) { c.onSuccess(); });
    });
    Bind("onFailed", [cb = mCallback] {
        LogUtil::LogInfo("Ads", "OnRewardAdFetchCallback onFailed");
        Queue(cb, [](IOnFetchCallback& c) { c.onFailed(); });
    });
}

// The Java interface name comes in as an argument, so proxies for different interfaces with the
// same two methods can share these bindings.
Ads::MaterialFetchProxy::MaterialFetchProxy(const char* javaInterface, FetchCallback callback)
    : AndroidJavaProxy(javaInterface), mCallback(std::move(callback)) {
    Bind("onSuccess", [cb = mCallback](eng::JavaValue) { Queue(cb, [](IOnFetchCallback& c) { c.onSuccess(); }); });
    Bind("onFailed", [cb = mCallback] { Queue(cb, [](IOnFetchCallback& c) { c.onFailed(); }); });
}

Ads::LoadMaterialCallBack::LoadMaterialCallBack(FetchCallback callback)
    : AndroidJavaProxy(kInterface), mCallback(std::move(callback)) {
    // Java's onFinished becomes the game's onSuccess, so callers handle a load through this
    // interface just like one through the fetch proxies.
    Bind("onFinished", [cb = mCallback] { Queue(cb, [](IOnFetchCallback& c) { c.onSuccess(); }); });
    Bind("onFailed", [cb = mCallback] { Queue(cb, [](IOnFetchCallback& c) { c.onFailed(); }); });
}

Ads::OnAdClickCallback::OnAdClickCallback(ClickCallback callback)
    : AndroidJavaProxy(kInterface), mCallback(std::move(callback)) {
    Bind("onMaterialClick", [cb = mCallback] { Queue(cb, [](IOnClickCallback& c) { c.onClick(); }); });
}

Ads::OnAdCloseCallback::OnAdCloseCallback(CloseCallback callback)
    : AndroidJavaProxy(kInterface), mCallback(std::move(callback)) {
    Bind("onMaterialClose", [cb = mCallback] { Queue(cb, [](IOnCloseCallback& c) { c.onClose(); }); });
}

Ads::OnAdRewardCallback::OnAdRewardCallback(RewardCallback callback)
    : AndroidJavaProxy(kInterface), mCallback(std::move(callback)) {
    // The amount and currency are captured by value because the queued call can run after the Java
    // call has returned.
    Bind("onRewarded", [cb = mCallback](float amount, std::string currency) {
        Queue(cb, [amount, currency](IOnRewardCallback& c) { c.onReward(amount, currency); });
    });
    // A currency that is not a Java string reaches the game as the empty text.
    Bind("onRewarded", [cb = mCallback](float amount, eng::JavaValue) {
        Queue(cb, [amount](IOnRewardCallback& c) { c.onReward(amount, ""); });
    });
    // A dismissal is accepted but not passed on to the game.
    Bind("onDismissed", [] {});
}

namespace {
// Serves both view listeners, which have the same four callback members. The handlers copy those
// members, so this must run in the constructor body, after they are set. Unlike Queue, the
// handlers call the game in place, on the thread they are invoked on, so a callback given to a
// view listener must be fit to run there.
template <class P>
void BindView(P& proxy, auto bind) {
    bind("onShown", [cb = proxy.mShownCallback] {
        if (cb) cb->onShown();
    });
    bind("onClick", [cb = proxy.mClickCallback] {
        if (cb) cb->onClick();
    });
    bind("onClose", [cb = proxy.mCloseCallback] {
        if (cb) cb->onClose();
    });
    bind("onShowFailed", [cb = proxy.mShowFailedCallback](int32_t code) {
        // The Java error number is turned into the game's own error type before the callback sees
        // it.
        if (cb) cb->onShowFailed(VKAdErrorFromCode(code));
    });
}
}  // namespace

Ads::VKBannerAdListener::VKBannerAdListener(ShownCallback shown, ClickCallback click, CloseCallback close,
                                            ShowFailedCallback failed)
    : AndroidJavaProxy(kInterface),
      mClickCallback(std::move(click)),
      mCloseCallback(std::move(close)),
      mShownCallback(std::move(shown)),
      mShowFailedCallback(std::move(failed)) {
    BindView(*this, [this](std::string name, auto fn) { Bind(std::move(name), std::move(fn)); });
}

Ads::VKNativeAdListener::VKNativeAdListener(ShownCallback shown, ClickCallback click, CloseCallback close,
                                            ShowFailedCallback failed)
    : AndroidJavaProxy(kInterface),
      mClickCallback(std::move(click)),
      mCloseCallback(std::move(close)),
      mShownCallback(std::move(shown)),
      mShowFailedCallback(std::move(failed)) {
    BindView(*this, [this](std::string name, auto fn) { Bind(std::move(name), std::move(fn)); });
}

// ---- the bridge ----

Ads::Ads()
    : mPellum("Ads", "modules().pellum()",
              [] {
                  // Reached in two steps, first the modules object and then its pellum module,
                  // which takes most loads, the reward and interstitial shows and the cache query.
                  auto modules = Dravo::getNativeCore().CallStatic<eng::AndroidJavaObject>("modules");
                  return modules.CallStatic<eng::AndroidJavaObject>("pellum");
              }),
      mPlinthPlayer(eng::java::HostClasses::kPlayer),
      mActivity("Ads", "currentActivity",
                [this] { return mPlinthPlayer.GetStatic<eng::AndroidJavaObject>("currentActivity"); }),
      mPlinthAdHelper("Ads", "new PlinthAdHelper()", [] { return eng::AndroidJavaObject(kPlinthAdHelper); }),
      mExecutorService("Ads", "Executors.newSingleThreadExecutor()", [] {
          // A single-thread executor runs its tasks one at a time, in the order they were queued.
          return eng::AndroidJavaClass("java.util.concurrent.Executors")
              .CallStatic<eng::AndroidJavaObject>("newSingleThreadExecutor");
      }) {}

// Returns without waiting for the action. A call that blocks holds up the loads queued behind it,
// but not the caller.
void Ads::runInWorkThread(std::function<void()> action) {
    mExecutorService->Call("execute", eng::Runnable(std::move(action)));
}

// Android runs the action at once when the caller is already on the UI thread and posts it
// otherwise, so code after this call must not count on either order. The factory behind mActivity
// reads mPlinthPlayer through this, so the Ads object must stay at its address.
void Ads::runInUiThread(std::function<void()> action) {
    mActivity->Call("runOnUiThread", eng::Runnable(std::move(action)));
}

// Missing extra info becomes an empty map, so Java gets a map in both cases. The show methods
// build it before queuing their task, so later changes to the caller's data do not reach the ad.
eng::AndroidJavaObject Ads::ExtMap(const ExtInfo& extInfo) const {
    return Utility::Dictionary2Map(extInfo ? *extInfo : Dictionary());
}

// Numbers outside 1 to 4 get the default layout, so an unknown style still yields a usable name.
std::string Ads::NativeLayoutForStyle(int style) {
    switch (style) {
        case 1: return "full_v2";
        case 2: return "feeds_banner";
        case 3: return "full_v6";
        case 4: return "full_bottom";
        default: return "default";
    }
}

// Width and height are judged separately: a missing or non-positive width is sent as -1, a height
// as -2. A size of 300.7 by 0 therefore gives 300 and -2, and no size at all gives -1 and -2.
std::pair<int32_t, int32_t> Ads::ViewSize(const std::optional<VKSizeModel>& size) {
    if (!size) return {-1, -2};
    return {size->width > 0 ? Truncate(size->width) : -1, size->height > 0 ? Truncate(size->height) : -2};
}

// Loads.

template <class Callback>
void Ads::FetchOnWorker(const char* javaMethod, int tesmarId, FetchCallback onFetchCallback) {
    // The Callback type decides which Java interface the answer arrives on, so it has to suit the
    // Java method named by the caller.
    auto proxy = AsProxy(std::make_shared<Callback>(std::move(onFetchCallback)));
    // javaMethod is captured as a bare pointer and must outlive the task; the callers pass string
    // literals. The module handle is copied here, on the calling thread, and the worker uses that
    // copy.
    runInWorkThread([module = *mPellum, javaMethod, tesmarId, proxy] { module.Call(javaMethod, tesmarId, proxy); });
}

void Ads::Request_With_Callback(int tesmarId, FetchCallback onFetchCallback) {
    FetchOnWorker<LoadMaterialCallBack>("requestMaterialBySourceName", tesmarId, std::move(onFetchCallback));
}

void Ads::requestAdsByNative(int tesmar_id, const std::optional<VKSizeModel>& size, FetchCallback onFetchCallback) {
    const VKSizeModel s = size ? *size : VKSizeModel(960, 0);
    // Set directly on the calling thread before the load is queued, so the worker's request cannot
    // overtake it. Without a size, 960 by 0 is sent.
    mPellum->Call("setTemplateSize", tesmar_id, s.width, s.height);
    Request_With_Callback(tesmar_id, std::move(onFetchCallback));
}

// The size is ignored for banners; this is the same load as Request_With_Callback.
void Ads::requestAdsByBanner(int tesmar_id, const std::optional<VKSizeModel>&, FetchCallback onFetchCallback) {
    Request_With_Callback(tesmar_id, std::move(onFetchCallback));
}

void Ads::Request(int tesmarId) {
    // Uses the Java form without a callback, so the game is not told how the load ends.
    runInWorkThread([module = *mPellum, tesmarId] { module.Call("requestMaterialBySourceName", tesmarId); });
}

void Ads::Request(int tesmarId, int) { Request(tesmarId); }

// This and the next three fetches differ in the Java method and the proxy type, which must be
// changed together.
void Ads::fetchRewardAdByNet(int tesmarId, FetchCallback onFetchCallback) {
    FetchOnWorker<OnRewardAdFetchCallback>("fetchIncentiveMaterialByNet", tesmarId, std::move(onFetchCallback));
}

void Ads::fetchInterstitialAdByNet(int tesmarId, FetchCallback onFetchCallback) {
    LogUtil::LogInfo("AdsLog", "fetchInterstitialAdByNet Begin");
    FetchOnWorker<OnInterstitialAdFetchCallback>("fetchPopupMaterialByNet", tesmarId, std::move(onFetchCallback));
}

void Ads::fetchNativeAdByNet(int tesmarId, FetchCallback onFetchCallback) {
    FetchOnWorker<OnNativeAdFetchCallback>("fetchEmbeddedMaterialByNet", tesmarId, std::move(onFetchCallback));
}

void Ads::fetchBannerAdByNet(int tesmarId, FetchCallback onFetchCallback) {
    FetchOnWorker<OnBannerAdFetchCallback>("fetchStripMaterialByNet", tesmarId, std::move(onFetchCallback));
}

// Icon ads share the native fetch proxy, but their load is a static method of the ad helper and
// not a pellum call, so FetchOnWorker does not fit.
void Ads::fetchIconAdByNet(int tesmar_id, FetchCallback onFetchCallback) {
    auto proxy = AsProxy(std::make_shared<OnNativeAdFetchCallback>(std::move(onFetchCallback)));
    runInWorkThread(
        [helper = *mPlinthAdHelper, tesmar_id, proxy] { helper.CallStatic("fetchIconAdByNet", tesmar_id, proxy); });
}

// The answer comes through LoadMaterialCallBack, so it reaches the game as onSuccess or onFailed
// like the other loads.
void Ads::loadLumaorAd(int adSlot, FetchCallback onFetchCallback) {
    auto proxy = AsProxy(std::make_shared<LoadMaterialCallBack>(std::move(onFetchCallback)));
    runInWorkThread([helper = *mPlinthAdHelper, adSlot, proxy] { helper.CallStatic("loadLumaroAd", adSlot, proxy); });
}

// Shows.

void Ads::showAdByReward(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                         RewardCallback reward, bool record, const ExtInfo& extInfo) {
    auto p = MakeShowProxies<OnRewardAdFetchCallback>(std::move(fetch), std::move(click), std::move(close),
                                                      std::move(reward));
    auto map = ExtMap(extInfo);
    runInUiThread([module = *mPellum, activity = *mActivity, tesmarId, p, record, map] {
        // Java takes the reward proxy first here, then click, close and fetch, whereas
        // showMaterialByPopup wants click, close, fetch and reward. A swapped pair would still
        // compile. The same map fills both map arguments.
        module.Call("showIncentive", activity, tesmarId, p.reward, p.click, p.close, p.fetch, record, map, map);
    });
}

// The short form fixes record to true and passes neither the activity nor any maps.
void Ads::showAdByReward(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                         RewardCallback reward) {
    auto p = MakeShowProxies<OnRewardAdFetchCallback>(std::move(fetch), std::move(click), std::move(close),
                                                      std::move(reward));
    runInUiThread([module = *mPellum, tesmarId, p] {
        module.Call("showIncentive", tesmarId, p.reward, p.click, p.close, p.fetch, true);
    });
}

// Follows the reward show, but with the interstitial fetch proxy and without the activity in the
// Java call.
void Ads::showAdByInterstitial(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                               RewardCallback reward, bool record, const ExtInfo& extInfo) {
    auto p = MakeShowProxies<OnInterstitialAdFetchCallback>(std::move(fetch), std::move(click), std::move(close),
                                                            std::move(reward));
    auto map = ExtMap(extInfo);
    runInUiThread([module = *mPellum, tesmarId, p, record, map] {
        module.Call("showMaterialByPopup", tesmarId, p.click, p.close, p.fetch, p.reward, record, map, map);
    });
}

void Ads::showAdByInterstitial(int tesmarId, FetchCallback fetch, ClickCallback click, CloseCallback close,
                               RewardCallback reward) {
    auto p = MakeShowProxies<OnInterstitialAdFetchCallback>(std::move(fetch), std::move(click), std::move(close),
                                                            std::move(reward));
    runInUiThread([module = *mPellum, tesmarId, p] {
        // The two nulls fill the places where the longer form passes its map twice, so both forms
        // send eight arguments.
        module.Call("showMaterialByPopup", tesmarId, p.click, p.close, p.fetch, p.reward, true, nullptr, nullptr);
    });
}

// The size and extra info are not used. No close callback exists for a banner here: the listener
// gets a null, and the test in BindView turns a Java onClose into nothing.
void Ads::showAdsByBanner(int tesmar_id, int type, const std::optional<VKSizeModel>&, ShownCallback shown,
                          ClickCallback click, const ExtInfo&, ShowFailedCallback failed) {
    auto proxy =
        AsProxy(std::make_shared<VKBannerAdListener>(std::move(shown), std::move(click), nullptr, std::move(failed)));
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, tesmar_id, type, proxy] {
        helper.CallStatic("showBannerAd", tesmar_id, activity, type, 0, proxy);
    });
}

void Ads::removeAdsByBanner() {
    runInUiThread(
        [helper = *mPlinthAdHelper, activity = *mActivity] { helper.CallStatic("removeBannerAd", activity); });
}

void Ads::showAdsByNative(const std::string& uniqueId, int tesmar_id, const std::string& customLayoutName, float left,
                          float top, const std::optional<VKSizeModel>& size, ShownCallback shown, ClickCallback click,
                          CloseCallback close, const ExtInfo& extInfo, ShowFailedCallback failed) {
    auto proxy = AsProxy(
        std::make_shared<VKNativeAdListener>(std::move(shown), std::move(click), std::move(close), std::move(failed)));
    auto map = ExtMap(extInfo);
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, uniqueId, tesmar_id, customLayoutName, left, top,
                   size, proxy, map] {
        // The position is cut to whole numbers but may be negative, unlike the size, where
        // ViewSize replaces values that are not positive.
        auto [width, height] = ViewSize(size);
        helper.CallStatic("showNativeAd", uniqueId, tesmar_id, activity, customLayoutName, Truncate(left),
                          Truncate(top), width, height, proxy, map);
    });
}

void Ads::showAdsByNative(const std::string& uniqueId, int tesmar_id, int style, float left, float top,
                          const std::optional<VKSizeModel>& size, ShownCallback shown, ClickCallback click,
                          CloseCallback close, const std::string& borderBackground, int borderPadding, int borderCorner,
                          const ExtInfo& extInfo, ShowFailedCallback failed) {
    auto proxy = AsProxy(
        std::make_shared<VKNativeAdListener>(std::move(shown), std::move(click), std::move(close), std::move(failed)));
    auto map = ExtMap(extInfo);
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, uniqueId, tesmar_id, style, left, top, size, proxy,
                   borderBackground, borderPadding, borderCorner, map] {
        auto [width, height] = ViewSize(size);
        // Here the layout name follows the size, while the overload above sends it before the
        // position. Both call the same Java method name, so the argument order is what keeps the
        // two forms apart.
        helper.CallStatic("showNativeAd", uniqueId, tesmar_id, activity, Truncate(left), Truncate(top), width, height,
                          NativeLayoutForStyle(style), proxy, borderBackground, borderPadding, borderCorner, map);
    });
}

// Takes no id, position or size, so a popup cannot be addressed later through onNativeAdViewShown
// or onNativeAdViewHidden.
void Ads::showAdsByNativeAsPopup(int tesmar_id, const std::string& customLayoutName, ShownCallback shown,
                                 ClickCallback click, CloseCallback close, const ExtInfo& extInfo,
                                 ShowFailedCallback failed) {
    auto proxy = AsProxy(
        std::make_shared<VKNativeAdListener>(std::move(shown), std::move(click), std::move(close), std::move(failed)));
    auto map = ExtMap(extInfo);
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, tesmar_id, customLayoutName, proxy, map] {
        helper.CallStatic("showNativeAdByPopup", tesmar_id, activity, customLayoutName, proxy, map);
    });
}

void Ads::removeAdsByNative() {
    runInUiThread(
        [helper = *mPlinthAdHelper, activity = *mActivity] { helper.CallStatic("removeNativeAd", activity); });
}

void Ads::onNativeAdViewShown(const std::string& uniqueId) {
    runInUiThread([helper = *mPlinthAdHelper, uniqueId] { helper.CallStatic("onNativeAdViewShown", uniqueId); });
}

void Ads::onNativeAdViewHidden(const std::string& uniqueId) {
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, uniqueId] {
        // Hiding needs the activity after the id, while onNativeAdViewShown sends the id alone.
        helper.CallStatic("onNativeAdViewHidden", uniqueId, activity);
    });
}

void Ads::clickOnCurrentIconAd(int tesmar_id) {
    runInUiThread([helper = *mPlinthAdHelper, activity = *mActivity, tesmar_id] {
        helper.CallStatic("clickOnCurrentIconAd", tesmar_id, activity);
    });
}

// Direct queries.

bool Ads::HasCache(int tesmarId) { return mPellum->Call<bool>("hasCache", tesmarId); }

// Like the other queries here, this runs on the caller's thread and does not wait for the worker,
// so a load still queued is not yet reflected. A null list gives 0 without calling Java; an empty
// list is still passed on.
int Ads::getHighestEcpmMaterialSpace(const std::vector<int>* candidateTu) {
    if (!candidateTu) return 0;
    return mPellum->Call<int>("getHighestEcpmMaterialSpace", Utility::ToJavaAnyList(*candidateTu));
}

bool Ads::allowRequestMaterial(int tesmarId) { return mPellum->Call<bool>("allowRequestMaterial", tesmarId); }

double Ads::getEcpmWithTu(int tesmarId) {
    // This price comes from the mediation manager, read from a static Java field on each call, and
    // not from the pellum module its neighbours use.
    auto manager = eng::AndroidJavaClass(kMediationHolder).GetStatic<eng::AndroidJavaObject>("mediationManager");
    return manager.Call<double>("peekMaterialEcpm", tesmarId);
}

// The icon and Lumaro calls from here on run on the calling thread; nothing moves them to the UI
// thread as the shows and removals above are.
void Ads::destroyIconAd(int tesmar_id) { mPlinthAdHelper->CallStatic("destroyIconAd", tesmar_id); }
std::string Ads::getCurrentIconAdImageUrl(int tesmar_id) {
    return mPlinthAdHelper->CallStatic<std::string>("getCurrentIconAdImageUrl", tesmar_id);
}
// The type in angle brackets has to match the Java method's return type, because JNI looks a
// method up by its full signature: bool here, int for getLumaroSSPId, double for getLumaroEcpm.
bool Ads::hasLumaroCache(int adSlot) { return mPlinthAdHelper->CallStatic<bool>("hasLumaroCache", adSlot); }
void Ads::destroyLumaroCache(int adSlot) { mPlinthAdHelper->CallStatic("destroyLumaroCache", adSlot); }
void Ads::recordLumaroAdImpression(int adSlot) { mPlinthAdHelper->CallStatic("recordLumaroAdImpression", adSlot); }
std::string Ads::getLumaroIconUrl(int adSlot) {
    return mPlinthAdHelper->CallStatic<std::string>("getLumaroIconUrl", adSlot);
}
std::string Ads::getLumaroAppName(int adSlot) {
    return mPlinthAdHelper->CallStatic<std::string>("getLumaroAppName", adSlot);
}
std::string Ads::getLumaroPkgName(int adSlot) {
    return mPlinthAdHelper->CallStatic<std::string>("getLumaroPkgName", adSlot);
}
void Ads::clickLumaroAd(int adSlot) { mPlinthAdHelper->CallStatic("clickLumaroAd", adSlot); }
int Ads::getLumaroSSPId(int adSlot) { return mPlinthAdHelper->CallStatic<int>("getLumaroSSPId", adSlot); }
int Ads::getLumaroMediaType(int adSlot) { return mPlinthAdHelper->CallStatic<int>("getLumaroMediaType", adSlot); }
double Ads::getLumaroEcpm(int adSlot) { return mPlinthAdHelper->CallStatic<double>("getLumaroEcpm", adSlot); }
std::string Ads::getLumaroPID(int adSlot) { return mPlinthAdHelper->CallStatic<std::string>("getLumaroPID", adSlot); }

}  // namespace RKGame
