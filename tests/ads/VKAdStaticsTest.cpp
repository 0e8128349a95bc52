// The SDK ad statics: the checks before a show, the listener bases and loads without a listener.
#include "SdkAdsSupport.h"

#include "ads/VKAdManager.h"

using namespace RKGame;

namespace {

// Notes the reports of one show in a single list, so a test can compare their whole order and not
// just their number. Errors are noted by name.
class RewardProbe : public VKRewardedVideoAdListener {
public:
    void onShowFailed(VKAdError error) override {
        heard.push_back("showFailed:" + VKAdErrorName(error));
        // Copied inside the callback to show that the listener already knows its slot when a
        // refusal reaches it.
        slotWhenFailed = adSlot;
    }
    void onSuccess() override { heard.push_back("shown"); }
    void onReward(float, const std::string&) override { heard.push_back("reward"); }
    void onClose() override { heard.push_back("close"); }
    std::vector<std::string> heard;
    int slotWhenFailed = 0;
};

/// Overrides only the close: every other report reaches the base, which logs.
class CloseOnly : public VKRewardedVideoAdListener {
public:
    void onClose() override { ++closes; }
    int closes = 0;
};

using VKAdStatics = test::SdkAdsTest;

// Four combinations of cache and network. With neither available the answer is NO_CACHE, which
// shows that the cache is tested first.
TEST_F(VKAdStatics, MaterialIsTestedBeforeTheNetwork) {
    struct Case {
        bool cached, online;
        std::vector<std::string> atOnce, afterShow;
    };
    const Case cases[] = {
        {false, true, {"showFailed:VKAD_ERROR_NO_CACHE"}, {}},
        {true, false, {"showFailed:VKAD_ERROR_NO_NETWORK"}, {}},
        {false, false, {"showFailed:VKAD_ERROR_NO_CACHE"}, {}},
        {true, true, {}, {"shown", "reward", "close"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "cached " << c.cached << ", online " << c.online);
        // The SDK is started anew for each case, with unit 884001 either cached or absent, so no
        // material carries over from the case before.
        StartSdk("{}", c.cached ? R"({"units": {"884001": {"cached": true, "showSeconds": 1}}})" : "{}");
        SetOnline(c.online);
        auto probe = std::make_shared<RewardProbe>();
        VKAdManager::Instance().showRewardedVideoAd(884001, probe, std::nullopt);
        EXPECT_EQ(probe->heard, c.atOnce);  // refusals are told before the call returns
        if (!c.atOnce.empty()) {
            EXPECT_EQ(probe->slotWhenFailed, 884001);
        }
        // Lets everything finish and compares the full list again. A refused show must add nothing
        // later, while an accepted one reports shown, reward and close in that order.
        Settle();
        std::vector<std::string> all = c.atOnce;
        all.insert(all.end(), c.afterShow.begin(), c.afterShow.end());
        EXPECT_EQ(probe->heard, all);
        // The show call reaches the Java module only when both checks pass.
        EXPECT_EQ(Noted("showIncentive").size(), c.afterShow.empty() ? 0u : 1u);
        SetOnline(true);
    }
}

TEST_F(VKAdStatics, MissingListenersAreReplacedByLoggingBases) {
    // A success rate of 0 makes loads of 884009 fail, so the log shows both outcomes of a native
    // load.
    StartSdk("{}", R"({"units": {"884009": {"successRate": 0}}})");
    VKAdManager::Instance().showInterstitialAd(884010, nullptr, std::nullopt);
    EXPECT_TRUE(logs->Contains("884010 onShowFailedVKAD_ERROR_NO_CACHE"));

    VKAdManager::Instance().loadRewardedVideoAd(884001, nullptr);
    VKAdManager::Instance().loadNativeAd(884008, std::nullopt, nullptr);
    VKAdManager::Instance().loadNativeAd(884009, VKSizeModel(300, 200), nullptr);
    Settle();
    EXPECT_EQ(SdkRequests(884001), 1);
    // The base logs lines as the slot number followed by the handler's name, so this prefix would
    // match any report for the slot.
    EXPECT_FALSE(logs->Contains("884001 on"));  // a rewarded load without a listener reaches nobody
    EXPECT_TRUE(logs->Contains("884008 onSuccess(Fetch)"));
    EXPECT_TRUE(logs->Contains("884009 onFailed"));
}

// One load with a size and one without send equally many arguments and set no template size, so
// the size never reaches the module.
TEST_F(VKAdStatics, BannerLoadsIgnoreTheirSize) {
    VKAdManager::Instance().loadBannerAd(7, VKSizeModel(320, 50), nullptr);
    VKAdManager::Instance().loadBannerAd(8, std::nullopt, nullptr);
    Settle();
    auto calls = Noted("requestMaterialBySourceName");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args.size(), calls[1].args.size());
    EXPECT_TRUE(Noted("setTemplateSize").empty());
}

// Overriding one handler must not silence the others: the close is counted here, while reward and
// success still show up in the base's log.
TEST_F(VKAdStatics, AnOverrideHearsItsReportAndTheBaseLogsTheRest) {
    StartSdk("{}", R"({"units": {"884001": {"cached": true, "showSeconds": 1}}})");
    auto listener = std::make_shared<CloseOnly>();
    VKAdManager::Instance().showRewardedVideoAd(884001, listener);
    Settle();
    EXPECT_EQ(listener->closes, 1);
    EXPECT_TRUE(logs->Contains("884001 onRewarded: 1, reward"));
    EXPECT_TRUE(logs->Contains("884001 onSuccess"));
}

// A null list gives 0 without a call to the Java side.
TEST_F(VKAdStatics, HighestEcpmWithoutAListAsksNothing) {
    EXPECT_EQ(VKAdManager::Instance().getHighestEcpmMaterialSpace(nullptr), 0);
    EXPECT_TRUE(Noted("getHighestEcpmMaterialSpace").empty());
}

}  // namespace
