#pragma once
// At most one SDK load per ad unit: the first request for a unit starts the load, later ones join
// its waiting list, and the result is told to every waiting listener in the order they joined.
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ads/VKAdManager.h"
#include "shell/Singleton.h"

namespace RKGame {

class DravoAdLoader : public Singleton<DravoAdLoader> {
public:
    using ListenerPtr = std::shared_ptr<VKAdLoadListener>;

    /// The loader's own listener for one SDK load.
    class AdLoadListener : public VKAdLoadListener {
    public:
        explicit AdLoadListener(int tu) : mTu(tu) {}
        void onSuccess() override;
        void onFailed() override;
        int mTu = 0;
    };

    /// The unit has listeners waiting for a load under way.
    bool IsLoading(int tu) const;
    void AppendToListenerList(int tu, ListenerPtr listener);

    void LoadRewardedVideoAd(int tu, ListenerPtr listener);
    void LoadInterstitialAd(int tu, ListenerPtr listener);
    void LoadSplashAd(int tu, ListenerPtr listener);
    void LoadNativeAd(int tu, VKSizeModel sizeModel, ListenerPtr listener);
    void LoadBannerAd(int tu, VKSizeModel sizeModel, ListenerPtr listener);

    /// Tells the unit's waiting listeners and empties the list. A listener that throws is reported
    /// and the others are still told.
    static void NotifyAdLoadListener(int tu, bool isSuccess);
    void Dump() const;
    /// Number of listeners waiting on the unit.
    static size_t WaitingCount(int tu);
    /// Forgets every list (a new process).
    static void Reset();

private:
    /// Appends the listener; true when the caller must start the SDK load.
    bool Join(int tu, ListenerPtr listener, const char* kindName);

    static inline std::mutex s_Mutex;
    static inline std::unordered_map<int, std::vector<ListenerPtr>> DicAdLoadListener;
};

}  // namespace RKGame
