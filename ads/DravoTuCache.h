#pragma once
// The ad-unit cache: keeps the SDK's ad units of every kind loaded ahead of need. It requests them
// one by one shortly after start, re-requests a unit when its last request is 1500 s old, refills a
// kind after one of its ads was shown or failed, and picks, for a show, the loaded unit of the
// wanted kinds with the highest eCPM. The unit lists and the first pass come from built-in
// defaults or the A/B parameter "cache_tu_configure". The SDK holds the ads; the cache only decides
// when to ask and which unit to use. Its routines run on the host component given to Init.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "shell/Singleton.h"

namespace eng {
class Component;
}

namespace RKGame {

class AdsExt;

class DravoTuCache : public Singleton<DravoTuCache> {
public:
    enum class CacheTuType : int {
        reward = 0,
        fullscreen = 1,
        interstitial = 2,
        native_short = 3,
        native_popup = 4,
        banner = 5,
        splash = 6
    };

    static constexpr const char* TAG = "DravoTuCache";
    static constexpr int64_t VideoAdRefreshLimit = 1500;  ///< seconds
    static constexpr int64_t NativeRefreshTime = 1500;    ///< seconds

    /// A unit of no set (FindTuType).
    class TuTypeError : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };

    DravoTuCache();

    /// Starts the cache with `runner` as the host of its timed routines; once per process.
    void Init(eng::Component* runner);
    bool IsInitiated() const { return m_Initiated; }
    /// The host given to Init; null before, or once it is gone.
    eng::Component* Runner() const { return mMono.get(); }

    /// The unit to show for a request made with `tu`: the loaded unit of `kinds` (with `tu`) that
    /// the SDK ranks highest, or `tu` itself.
    int FindHighestEcpmTu(int tu, const std::vector<CacheTuType>& kinds);
    /// The kind whose set holds `tu`; throws TuTypeError for a unit of no set.
    CacheTuType FindTuType(int tu) const;
    /// Requests `tu` again and refills its kind (the caller's kind for a unit of no set).
    void TryCacheTu(int tu, CacheTuType tryType);
    bool HasCacheTu(int tu);
    double PeekEcpmTu(int tu);
    void Dump();

    /// The kind's name ("reward", "native_popup").
    static std::string TypeName(CacheTuType type);
    /// A Unix time as local "yyyy-MM-dd HH:mm:ss".
    static std::string ReadTimestampS(int64_t seconds);

    // Read by tests and the debug console.
    const std::set<int>& LoadingTu() const { return mLoadingTu; }
    const std::vector<std::vector<int>>& CacheQueue() const { return mCacheQueue; }
    /// The set of a kind (native_popup gives the short native set); std::out_of_range past splash.
    const std::set<int>& GetCachedTuList(CacheTuType type) const;
    /// The kind's last request times.
    const std::map<int, int64_t>& TuTimes(CacheTuType type) const;

private:
    void InitData();
    void LoadCacheTuConfigFromFd();
    void CacheTu(int tu, CacheTuType type);
    void OnCacheTuEnd(int tu, CacheTuType type, bool success);
    std::vector<CacheTuType> MapCacheTuTypes(CacheTuType type) const { return {type}; }
    /// The set walked by refills and refreshes (native_popup walks the tall set).
    const std::set<int>& RefreshTuList(CacheTuType type) const;
    std::map<int, int64_t>& TimesOf(CacheTuType type);
    void StartRoutine(eng::Routine routine);

    eng::Routine CoCacheAllTu();
    eng::Routine StartListener();
    eng::Routine CheckFillCacheGap(CacheTuType type);

    std::set<int> mLoadingTu;
    std::set<int> mRewardTuSet{884002, 884003};
    std::set<int> mFullTuSet{884006, 884007};
    std::set<int> mInterstitialTuSet{884004, 884005};
    std::set<int> mNativeTuTallSet;
    std::set<int> mNativeTuShortSet{884008, 884009};
    std::set<int> mBannerTuSet;
    std::set<int> mSplashTuSet{884015};
    std::map<int, int64_t> mRewardTuTimes, mFullScreenTuTimes, mInterstitialTuTimes, mBannerTuTimes, mNativeTuTallTimes,
        mNativeTuShortTimes, mSplashTuTimes;
    std::vector<std::vector<int>> mCacheQueue;
    eng::Ref<eng::Component> mMono;
    AdsExt* mAdsExt = nullptr;
    bool m_Initiated = false;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);  ///< routines and load results end with the cache
};

}  // namespace RKGame
