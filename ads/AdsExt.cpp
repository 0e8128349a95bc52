/*
 * Turns ad requests into calls on Java objects and brings the splash ad's reports back as posted
 * actions. Source creation, the cache list and the eCPM peek go through the mediation manager and
 * catch exceptions, so a failure there ends in the log. The privacy and splash calls have no such
 * guard, and an exception from them reaches the caller. Splash ads use two routes: loading goes
 * through Dravo's ads bridge, showing through the host activity.
 */
#include "ads/AdsExt.h"

#include <string>

#include "ads/AdManager.h"
#include "ads/VKAdListener.h"
#include "android/HostActivity.h"
#include "android/Kelbo.h"
#include "framework/Procedure.h"
#include "services/Dravo.h"
#include "services/Utility.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/ProcedureBase.h"

namespace RKGame {
namespace {

using K = eng::java::KelboClasses;

}  // namespace

AdsExt::CacheTuRequestStrategy::CacheTuRequestStrategy(int maxPid) : AndroidJavaProxy(kInterface), mMaxPid(maxPid) {
    // The names given to Bind must match the Java interface's methods exactly. The answer is
    // returned as int32_t to match a Java int, and maxPid is captured by value so the callback
    // does not depend on this object.
    Bind("applyStrategy", [] { return true; });
    Bind("getMaxPidRequests", [maxPid] { return int32_t(maxPid); });
}

AdsExt::SplashAdListener::SplashAdListener(Action onShown, Action onShowFailed, Action onClose)
    : AndroidJavaProxy(kInterface),
      mOnShown(std::move(onShown)),
      mOnShowFailed(std::move(onShowFailed)),
      mOnClose(std::move(onClose)) {
    // The lambdas copy the members, not the constructor's parameters, because those have been
    // moved from by now. Posting means the action runs from the ads manager's queue rather than
    // inside the Java callback.
    Bind("onShowSuccess", [a = mOnShown] { AdManager::PostAction(a); });
    Bind("onShowFail", [a = mOnShowFailed] { AdManager::PostAction(a); });
    Bind("onClose", [a = mOnClose] { AdManager::PostAction(a); });
}

AdsExt::AdsExt()
    : mNativeAds("AdsExt", "modules().pellum()",
                 [] {
                     return Dravo::getNativeCore()
                         .CallStatic<eng::AndroidJavaObject>("modules")
                         .CallStatic<eng::AndroidJavaObject>("pellum");
                 }),
      mActivity("AdsExt", "currentActivity", [] {
          return eng::AndroidJavaClass(eng::java::HostClasses::kPlayer)
              .GetStatic<eng::AndroidJavaObject>("currentActivity");
      }) {}

void AdsExt::SetPrivacyPolicyState(bool hasAccepted) {
    eng::AndroidJavaClass(K::kKelbo).CallStatic("setPrivacyPolicyState", hasAccepted);
    eng::AndroidJavaClass(K::kKelboExt).CallStatic("initAfterPrivacyPolicyAccepted");
    GameLog().Info("SetPrivacyPolicyState called {0}", hasAccepted ? "True" : "False");
}

// Asked for on each call rather than kept; only the handle it is called on is held between calls.
eng::AndroidJavaObject AdsExt::MediationManager() const {
    return mNativeAds->Call<eng::AndroidJavaObject>("getMediationManager");
}

// Shared body of the five Create methods. The try block surrounds the whole loop: for units 11, 12
// and 13 with a failure at 12, 11 stays registered and 13 is not attempted. A failure to get the
// manager is caught as well, and then no unit is registered.
void AdsExt::CreateSources(const char* operation, const char* javaMethod, const char* errorPrefix,
                           const std::vector<int>& tuArray, bool embedded) {
    GameLog().Info("{0} called", operation);
    try {
        auto manager = MediationManager();
        for (int tu : tuArray) {
            // The embedded method takes a second argument. The Java signature follows from the
            // arguments passed, so the two forms need separate calls.
            if (embedded)
                manager.Call(javaMethod, tu, 1);
            else
                manager.Call(javaMethod, tu);
        }
    } catch (const std::exception& e) {
        GameLog().Error("{0}{1}", errorPrefix, e.what());
    }
}

void AdsExt::CreateIncentiveSource(const std::vector<int>& tuArray) {
    CreateSources("CreateIncentiveSource", "createIncentiveSource", "CreateIncentiveSource error", tuArray, false);
}
void AdsExt::CreatePopupSource(const std::vector<int>& tuArray) {
    CreateSources("CreatePopupSource", "createPopupSource", "CreatePopupSource error", tuArray, false);
}
void AdsExt::CreateSplashSource(const std::vector<int>& tuArray) {
    CreateSources("CreateSplashSource", "createSplashSource", "", tuArray, false);
}
void AdsExt::CreateStripSource(const std::vector<int>& tuArray) {
    CreateSources("CreateStripSource", "createStripSource", "CreateStripSource error ", tuArray, false);
}
void AdsExt::CreateEmbeddedSource(const std::vector<int>& tuArray) {
    CreateSources("CreateEmbeddedSource", "createEmbeddedSource", "CreateEmbeddedSource error", tuArray, true);
}

void AdsExt::SetCacheTuList(const std::vector<int>& tuList) {
    GameLog().Info("SetCacheTuList called");
    try {
        // Typed as a pointer to the base proxy, the same form ShowSplashAd uses to hand over its
        // listener. The 120 is what getMaxPidRequests will report.
        auto strategy = std::shared_ptr<eng::AndroidJavaProxy>(std::make_shared<CacheTuRequestStrategy>(120));
        MediationManager().Call("setCacheTuList", Utility::ToJavaAnyList(tuList), strategy);
    } catch (const std::exception& e) {
        GameLog().Error("SetCacheTuList error{0}", e.what());
    }
}

double AdsExt::PeekMaterialEcpm(int tu) {
    try {
        return MediationManager().Call<double>("peekMaterialEcpm", tu);
    } catch (const std::exception& e) {
        GameLog().Error("PeekMaterialEcpm error{0}", e.what());
        // Being negative, this ranks below any positive eCPM in a plain comparison, but code that
        // sums or averages values must filter it out.
        return -2;
    }
}

void AdsExt::LoadSplashAd(int tu, std::shared_ptr<VKAdLoadListener> listener) {
    GameLog().Info("LoadSplashAd called {0}", tu);
    Dravo::Instance().ads.Request_With_Callback(tu, std::move(listener));
}

// The last parameter is unnamed and has no effect. The host method takes the unit as text, so 1234
// is passed as the string 1234.
void AdsExt::ShowSplashAd(int tu, Action onShown, Action onShowFail, Action onClose, const std::optional<Dictionary>&) {
    GameLog().Info("AdsExt ShowSplashAd called {0}", tu);
    auto listener = std::shared_ptr<eng::AndroidJavaProxy>(
        std::make_shared<SplashAdListener>(std::move(onShown), std::move(onShowFail), std::move(onClose)));
    mActivity->Call("showCutScreenAd", std::to_string(tu), listener);
}

bool AdsExt::IsTimeToShowSwitchAd() {
    gf::ProcedureComponent* procedures = GameEntry::Procedure();
    // Only a current procedure known to be preload blocks the ad. No procedure component, no
    // current procedure, or one that is not a ProcedureBase all give true.
    if (!procedures) return true;
    auto* current = dynamic_cast<ProcedureBase*>(procedures->CurrentProcedure());
    if (current && current->IsPreload()) {
        GameLog().Warning("DravoTuCache current ProcedurePreload so don't show switch ad");
        return false;
    }
    return true;
}

}  // namespace RKGame
