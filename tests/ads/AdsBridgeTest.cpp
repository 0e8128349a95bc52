// The ad bridge: which thread each Java call takes, how its arguments reach Java, and how the
// callback proxies hand reports back.
#include "SdkAdsSupport.h"

#include <thread>

#include "services/Ads.h"
#include "ads/VKAdListener.h"
#include "android/JavaCollections.h"
#include "services/Dravo.h"

using namespace RKGame;

namespace {

// Looks the bridge up through the singleton on each use, so no test holds a reference of its own.
Ads& Bridge() { return Dravo::Instance().ads; }

/// Writes down every report, with whether it came on the main (test) thread.
class Listener : public VKRewardedVideoAdListener, public Ads::IOnShownCallback, public Ads::IOnShowFailedCallback {
public:
    void onReward(float amount, const std::string& currency) override {
        // The expected texts show the format: 2.0f is noted as "2" and 0.5f as "0.5". The quotes
        // keep an empty currency visible as ''.
        Note("reward " + ShortestDecimal(amount) + " '" + currency + "'");
    }
    void onClose() override { Note("close"); }
    void onClick() override { Note("click"); }
    void onShown() override { Note("shown"); }
    void onShowFailed(VKAdError error) override { Note("failed " + VKAdErrorName(error)); }
    void onSuccess() override { Note("success"); }
    void onFailed() override { Note("fetch failed"); }

    // Returns a copy made under the lock, so the caller can compare it while another thread is
    // still reporting.
    std::vector<std::string> Heard() {
        std::lock_guard lock(mutex);
        return heard;
    }
    // Written under the mutex but read without it, so read it only after the reporting thread has
    // been joined, or when the reports ran on the reading thread itself.
    std::thread::id lastThread;

private:
    // Text and thread id change under one lock, so lastThread belongs to the newest entry of
    // heard.
    void Note(std::string what) {
        std::lock_guard lock(mutex);
        heard.push_back(std::move(what));
        lastThread = std::this_thread::get_id();
    }
    std::mutex mutex;
    std::vector<std::string> heard;
};

/// Runs a proxy report on a thread of its own, as the Java side would.
void FromJava(eng::AndroidJavaProxy& proxy, std::string method, std::vector<eng::JavaValue> args = {}) {
    // The join comes before the return. It keeps the references captured by the lambda valid and
    // makes consecutive calls reach the proxy in the order they are written.
    std::thread([&] { proxy.Invoke(method, args); }).join();
}

using AdsBridge = test::SdkAdsTest;

TEST_F(AdsBridge, ShowsGetOneExtraMapTwiceOnTheUiThread) {
    struct Case {
        Ads::ExtInfo extra;
        size_t entries;
    };
    const Case cases[] = {{std::nullopt, 0}, {Dictionary{{"position", "get_reward"}}, 1}};
    for (const auto& c : cases) {
        // Restarting for each case gives it a fresh call record; otherwise the second case would
        // find two shows where exactly one is demanded.
        StartSdk("{}", R"({"units": {"884001": {"cached": true}}})");
        Bridge().showAdByReward(884001, nullptr, nullptr, nullptr, nullptr, true, c.extra);
        // The show is recorded on another thread, so the record is read only once the SDK has gone
        // idle.
        eng::java::KelboAds::WaitIdle();
        auto shows = Noted("showIncentive");
        ASSERT_EQ(shows.size(), 1u);
        EXPECT_EQ(shows[0].thread, "main-ui");
        ASSERT_EQ(shows[0].args.size(), 9u);
        EXPECT_EQ(shows[0].args[1], eng::JavaValue(884001));
        EXPECT_TRUE(shows[0].args[0].object());         // the host activity
        EXPECT_EQ(shows[0].args[7], shows[0].args[8]);  // the same map object
        // The cast gives null for any other Java class, and the ASSERT below then stops the test
        // before map is dereferenced.
        auto map = std::dynamic_pointer_cast<eng::java::JHashMap>(*shows[0].args[7].object());
        ASSERT_TRUE(map);
        // An absent extra still arrives as a map with no entries, not as null.
        EXPECT_EQ(map->Size(), c.entries);
        if (c.entries) {
            EXPECT_EQ(*map->Find("position"), eng::JavaValue("get_reward"));
        }
    }
}

TEST_F(AdsBridge, LoadsRunOnTheWorkerInCallOrderAndNativeSizesComeFirst) {
    Bridge().requestAdsByNative(884008, std::nullopt, nullptr);
    auto sizes = eng::java::KelboAds::Snapshot().templateSizes;  // set before the request is posted
    ASSERT_TRUE(sizes.count(884008));
    // With std::nullopt as the size, the unit is registered as 960 wide and 0 high.
    EXPECT_EQ(sizes[884008], (std::pair<float, float>{960, 0}));
    Bridge().Request(884001, 3);
    Bridge().Request(884001);
    Bridge().Request_With_Callback(5, nullptr);
    eng::java::KelboAds::WaitIdle();

    auto calls = eng::java::KelboAds::Snapshot().calls;
    // Four requests plus the one setTemplateSize call that the native request makes first.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].method, "setTemplateSize");
    EXPECT_EQ(calls[0].thread, "caller");
    std::vector<int> units;
    // Starts at 1 because entry 0 is the size call, which ran on the caller's thread and not on
    // the worker.
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].method, "requestMaterialBySourceName");
        EXPECT_EQ(calls[i].thread, "kelbo-worker");
        units.push_back(calls[i].args[0].As<int32_t>());
    }
    // 884001 stands here twice: the bridge posts each request as it comes and does not merge two
    // for the same unit.
    EXPECT_EQ(units, (std::vector<int>{884008, 884001, 884001, 5}));
    EXPECT_EQ(calls[2].args.size(), 1u);  // the type is not passed on
    EXPECT_EQ(calls[3].args.size(), 1u);
}

TEST_F(AdsBridge, NativeViewGeometryAndLayouts) {
    struct Case {
        std::optional<VKSizeModel> size;
        float left, top;
        int style;
        int32_t width, height, leftPx, topPx;
        const char* layout;
    };
    // Fractions are cut towards zero: 320.7 gives 320, -0.5 gives 0 and -7.8 gives -7, where
    // rounding down would give -8. A width of -4 or a missing size becomes -1, and a height of 0
    // or a missing size becomes -2, while 50.9 stays usable as 50. Style 2 picks "feeds_banner"
    // and 1 picks "full_v2"; both 0 and the unlisted 5 fall back to "default".
    const Case cases[] = {
        {VKSizeModel(320.7f, 0), 12.9f, 3.2f, 2, 320, -2, 12, 3, "feeds_banner"},
        {std::nullopt, -0.5f, 0, 0, -1, -2, 0, 0, "default"},
        {VKSizeModel(-4, 50.9f), 0, -7.8f, 5, -1, 50, 0, -7, "default"},
        {VKSizeModel(100, 100), 1, 1, 1, 100, 100, 1, 1, "full_v2"},
    };
    for (const auto& c : cases) {
        StartSdk();
        Bridge().showAdsByNative("id", 3, c.style, c.left, c.top, c.size, nullptr, nullptr, nullptr, "bg", 2, 4,
                                 std::nullopt);
        // The same geometry goes through the overload that takes a layout name, which must reach
        // Java unchanged instead of being chosen from a style.
        Bridge().showAdsByNative("id", 3, "my_layout", c.left, c.top, c.size, nullptr, nullptr, nullptr, std::nullopt);
        eng::java::KelboAds::WaitIdle();
        auto views = Noted("showNativeAd");
        ASSERT_EQ(views.size(), 2u);
        // style overload: (id, unit, activity, left, top, width, height, layout, listener, border, padding, corner, map)
        const auto& a = views[0].args;
        EXPECT_EQ(a[3], eng::JavaValue(c.leftPx));
        EXPECT_EQ(a[4], eng::JavaValue(c.topPx));
        EXPECT_EQ(a[5], eng::JavaValue(c.width));
        EXPECT_EQ(a[6], eng::JavaValue(c.height));
        EXPECT_EQ(a[7], eng::JavaValue(c.layout));
        // layout overload: (id, unit, activity, layout, left, top, width, height, listener, map)
        const auto& b = views[1].args;
        // The layout precedes the position in this overload, so left moves from index 3 to 4 and
        // height from 6 to 7.
        EXPECT_EQ(b[3], eng::JavaValue("my_layout"));
        EXPECT_EQ(b[4], eng::JavaValue(c.leftPx));
        EXPECT_EQ(b[7], eng::JavaValue(c.height));
    }
}

TEST_F(AdsBridge, QueuedProxiesPostToTheMainThreadInOrder) {
    auto listener = std::make_shared<Listener>();
    Ads::OnAdRewardCallback reward(listener);
    Ads::OnAdCloseCallback close(listener);
    // The currency argument is a plain object and not a string; it is reported as an empty
    // currency, and the reward itself still counts.
    FromJava(reward, "onRewarded", {2.0f, eng::JavaValue(std::make_shared<eng::java::JObject>("java.lang.Object"))});
    FromJava(reward, "onRewarded", {0.5f, "gold"});
    FromJava(close, "onMaterialClose");
    FromJava(reward, "onDismissed");
    EXPECT_TRUE(listener->Heard().empty());
    // Four calls leave three posts, because onDismissed on the reward proxy queues nothing.
    EXPECT_EQ(eng::MainThreadQueue::Pending(), 3u);
    // The drain runs the posts on the test thread. That is why lastThread names this thread
    // although each report came in on another one.
    eng::MainThreadQueue::Drain();
    EXPECT_EQ(listener->Heard(), (std::vector<std::string>{"reward 2 ''", "reward 0.5 'gold'", "close"}));
    EXPECT_EQ(listener->lastThread, std::this_thread::get_id());
}

TEST_F(AdsBridge, ProxiesWithoutACallbackPostNothing) {
    Ads::LoadMaterialCallBack load(nullptr);
    Ads::OnRewardAdFetchCallback fetch(nullptr);
    Ads::OnAdClickCallback click(nullptr);
    FromJava(load, "onFinished");
    FromJava(load, "onFailed");
    FromJava(fetch, "onSuccess", {eng::JavaValue(std::make_shared<eng::java::JObject>("x.Material"))});
    FromJava(click, "onMaterialClick");
    EXPECT_EQ(eng::MainThreadQueue::Pending(), 0u);
    // The success is logged even though there is no callback to receive it.
    EXPECT_TRUE(logs->Contains("I/Ads: OnRewardAdFetchCallback onSuccess"));
}

TEST_F(AdsBridge, ViewProxiesAnswerOnTheJavaThread) {
    auto listener = std::make_shared<Listener>();
    Ads::VKNativeAdListener native(listener, listener, listener, listener);
    // Only the second slot is filled, and it hears the click. The banner's shown and failed
    // reports meet null slots and leave no entry.
    Ads::VKBannerAdListener banner(nullptr, listener, nullptr, nullptr);
    std::thread::id java;
    std::thread([&] {
        java = std::this_thread::get_id();
        native.Invoke("onShown", {});
        // The Java code -1 is heard as VKAD_ERROR_NO_CACHE.
        native.Invoke("onShowFailed", std::vector<eng::JavaValue>{eng::JavaValue(-1)});
        banner.Invoke("onShown", {});
        banner.Invoke("onShowFailed", std::vector<eng::JavaValue>{eng::JavaValue(-3)});
        banner.Invoke("onClick", {});
    }).join();
    // A native view that Java could not show is told so, so its request still ends.
    EXPECT_EQ(listener->Heard(), (std::vector<std::string>{"shown", "failed VKAD_ERROR_NO_CACHE", "click"}));
    // java is set inside the other thread, and the join above makes it readable here. Equality
    // means the listener was called directly and not through the queue.
    EXPECT_EQ(listener->lastThread, java);
    EXPECT_EQ(eng::MainThreadQueue::Pending(), 0u);
}

}  // namespace
