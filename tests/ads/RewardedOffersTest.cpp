// The rewarded-ad buttons and offers: the diamond button's 8-hour lock, the double-revenue cycle,
// the endless-stack offer, the generic ad button and the ad dialog.
#include "AdsFixture.h"

#include "ads/AdDialogUI.h"
#include "ads/ButtonAd.h"
#include "ads/IAPDiamondAdButton.h"
#include "ads/UIInfiniteStack.h"
#include "data/GameText.h"
#include "data/GameUtil.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "shell/Constant.h"
#include "screens/DoubleRevenueButton.h"
#include "world/RewardedPropsManager.h"

using namespace RKGame;

namespace {

constexpr int64_t kT = 1767355200;  // Unix seconds of the paid ad

// Fixture for the offers below. It adds the endless-stack and ad-dialog forms to the test content
// and gathers toasts in a vector, so a test can compare their exact texts and order.
class RewardedOffers : public test::AdsTest {
protected:
    void SetUp() override {
        eng::RegisterType<DoubleRevenueButton>();
        AdsTest::SetUp();
        AddForm(10010, "UIInfiniteStack", test::FormRow{}, FormPrefab("UIInfiniteStack", "UIInfiniteStack"));
        AddForm(10018, "UIAdDialog", test::FormRow{}, FormPrefab("UIAdDialog", "AdDialogUI"));
        CommitContent();
        GameUtil::SetToastOpener([this](const std::string& t) { toasts.push_back(t); });
        ZNAdManager::Instance();
        RunFrames(1);
    }
    void TearDown() override {
        // The opener set in SetUp captures this fixture. It is cleared before the fixture goes
        // away, or a later toast would push into a destroyed vector.
        GameUtil::SetToastOpener(nullptr);
        AdsTest::TearDown();
    }
    eng::Text* AddText(eng::GameObject* parent, const char* name) {
        auto* go = eng::GameObject::Create(name, parent->transform(), *eng::TypeOf<eng::RectTransform>());
        return go->AddComponent<eng::Text>();
    }
    // The engine clock takes milliseconds while the tests think in seconds, so eight hours is
    // 28800 here.
    void ClockAt(int64_t unixSeconds) { eng::WallClock::SetFixed(unixSeconds * 1000); }
    // Returns the stamp as stored text rather than a number, which lets a test see a malformed
    // value being replaced.
    std::string Stamp() {
        return Get<gf::SettingComponent>()->GetString(Constant::Setting::IAPDiamondAdButtonTimeStamp);
    }
    int Diamonds() { return ProxyManager::UserProxy()->Diamond(); }

    /// A diamond button paying 5, enabled after the stored stamp is set.
    IAPDiamondAdButton* DiamondButton(const std::string& stamp) {
        Get<gf::SettingComponent>()->SetString(Constant::Setting::IAPDiamondAdButtonTimeStamp, stamp);
        auto* go = eng::GameObject::Create("DiamondAd", nullptr, *eng::TypeOf<eng::RectTransform>());
        // The object stays inactive while its components and fields are filled in. The button's
        // enable code therefore first runs at SetActive(true), with the count, the texts and the
        // stored stamp in place.
        go->SetActive(false);
        // This Button is not handed to the ad button, yet the tests read it as button->btn, so the
        // component has to find it on its own object.
        go->AddComponent<eng::Button>();
        auto* b = go->AddComponent<IAPDiamondAdButton>();
        b->diamondCount = 5;
        b->timeText = AddText(go, "Time");
        b->adText = AddText(go, "Ad");
        b->diamondText = AddText(go, "Diamonds");
        go->SetActive(true);
        RunFrames(1);
        return b;
    }

    std::vector<std::string> toasts;
};

TEST_F(RewardedOffers, DiamondButtonLocksForEightHours) {
    // The clock is pinned, not running, so the stamp written after the ad is exactly kT however
    // many frames the ad takes.
    ClockAt(kT);
    IAPDiamondAdButton* button = DiamondButton("0");
    EXPECT_TRUE(button->IsInAdState());
    EXPECT_EQ(button->diamondText->text(), "5");
    button->OnClick();
    button->OnClick();  // pending: ignored
    RunUntilIdle();
    // Two clicks pay once: 5 diamonds and one SDK request, because the second click came while the
    // first ad was pending.
    EXPECT_EQ(Diamonds(), 5);
    EXPECT_EQ(Stamp(), std::to_string(kT));
    EXPECT_EQ(SdkRequests(884001), 1);

    // One moment after the claim. A null label means that the text is not checked, since the open
    // button hides its time text.
    struct Step {
        int64_t now;
        const char* label;
        bool locked;
    };
    // Time left is stamp + 28800 - now. One second after the claim that is 28799 s, or 07:59:59.
    // At exactly 0 the running lock still holds and reads 00:00:00; one second later it opens.
    for (const Step& s :
         {Step{kT + 1, "07:59:59", true}, Step{kT + 28800, "00:00:00", true}, Step{kT + 28801, nullptr, false}}) {
        ClockAt(s.now);
        RunFrames(1);
        if (s.label) {
            EXPECT_EQ(button->timeText->text(), s.label) << s.now;
        }
        EXPECT_EQ(!button->IsInAdState(), s.locked) << s.now;
        EXPECT_EQ(button->btn->interactable(), !s.locked) << s.now;
        EXPECT_EQ(button->timeText->gameObject()->activeSelf(), s.locked) << s.now;
    }
    // The reopened button pays again, so the total goes from 5 to 10.
    button->OnClick();
    RunUntilIdle();
    EXPECT_EQ(Diamonds(), 10);
}

TEST_F(RewardedOffers, DiamondButtonReadsItsStoredStamp) {
    // What a freshly enabled button makes of a stamp already in the settings.
    struct Case {
        std::string stamp;
        bool locked;
        std::string stored;  ///< the setting afterwards
        const char* label;
    };
    ClockAt(kT);
    // With now = kT, a stamp 100 s old leaves 28700 s, or 07:58:20. A stamp 10 s ahead leaves
    // 28810 s, or 08:00:10, and is kept. A stamp exactly 28800 s old starts open although its
    // label reads 00:00:00, unlike a button that was already locked and reaches 0. Text that is no
    // number, and both extreme values, open the button and are stored back as "0".
    for (const Case& c : {Case{std::to_string(kT - 100), true, std::to_string(kT - 100), "07:58:20"},
                          Case{std::to_string(kT - 28800), false, std::to_string(kT - 28800), "00:00:00"},
                          Case{std::to_string(kT + 10), true, std::to_string(kT + 10), "08:00:10"},  // clock set back
                          Case{"soon", false, "0", nullptr},
                          Case{"9223372036854775807", false, "0", nullptr},  // overflowed adding the eight hours
                          Case{"-9223372036854775807", false, "0", nullptr}}) {
        // The stamp is taken up when the button is enabled, so each case builds a new button
        // instead of changing the setting under an old one.
        IAPDiamondAdButton* button = DiamondButton(c.stamp);
        EXPECT_EQ(!button->IsInAdState(), c.locked) << c.stamp;
        EXPECT_EQ(Stamp(), c.stored) << c.stamp;
        if (c.label) {
            EXPECT_EQ(button->timeText->text(), c.label) << c.stamp;
        }
        // All these buttons share one setting, so the old one goes before the next case writes its
        // stamp.
        eng::Destroy(button->gameObject());
    }
}

// A failed ad must pay nothing, start no lock and clear the pending flag, so that the player can
// try again at once.
TEST_F(RewardedOffers, DiamondButtonStaysOpenWhenTheAdFails) {
    SetOnline(false);
    IAPDiamondAdButton* button = DiamondButton("0");
    button->OnClick();
    RunUntilIdle();
    EXPECT_EQ(Diamonds(), 0);
    EXPECT_TRUE(button->IsInAdState());
    EXPECT_FALSE(button->IsRequesting());
}

class DoubleRevenue : public RewardedOffers {
protected:
    // Unlike the diamond button, this object is active from the start. Its label and mask are
    // therefore assigned after AddComponent but before the first frame runs.
    DoubleRevenueButton* MakeButton() {
        auto* go = eng::GameObject::Create("DoubleRevenue", nullptr, *eng::TypeOf<eng::RectTransform>());
        auto* b = go->AddComponent<DoubleRevenueButton>();
        b->countText = AddText(go, "Count");
        auto* mask = eng::GameObject::Create("Mask", go->transform(), *eng::TypeOf<eng::RectTransform>());
        b->maskImage = mask->AddComponent<eng::Image>();
        RunFrames(1);
        return b;
    }
    static bool Running(RewardedPropsEventType t) { return RewardedPropsManager::IsActive(t); }
    // Counts the tracked click events, which shows whether a press was accepted or ignored in the
    // current state.
    int Clicks() { return static_cast<int>(Tracked("main_multiplicity_earning_click").size()); }
};

// Walks one whole cycle: Start, Using for 180 s, End while the rest interval runs, then Start
// again. Clicks count only in Start, and each return to Start reports the offer as shown once
// more.
TEST_F(DoubleRevenue, OfferDoublingRestAndOfferAgain) {
    DoubleRevenueButton* button = MakeButton();
    EXPECT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::Start);
    EXPECT_EQ(Tracked("multiplicity_earning_show").size(), 1u);

    button->OnClick();
    EXPECT_EQ(Clicks(), 1);  // recorded at once, before the ad plays
    RunUntilIdle();
    EXPECT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::Using);
    EXPECT_TRUE(Running(RewardedPropsEventType::DoubleRevenue));
    EXPECT_EQ(toasts, (std::vector<std::string>{GameText::Get(DoubleRevenueButton::kRewardToast)}));
    EXPECT_TRUE(button->countText->gameObject()->activeSelf());
    EXPECT_TRUE(button->maskImage->gameObject()->activeSelf());

    // Taken as a baseline, so the check below sees only requests caused by the second click and
    // not those of the first ad.
    const int requests = SdkRequests(884001);
    button->OnClick();  // while doubling: nothing
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(SdkRequests(884001), requests);

    // The label changes on ticks, which come every TickEveryFrames frames. The loop below stops on
    // such a frame so that label and remaining time are compared at the same point.
    RunSeconds(60);
    while (eng::Time::frameCount() % RewardedPropsManager::TickEveryFrames != 0) RunFrames(1, kDt);  // just ticked
    const float left = RewardedPropsManager::Instance()->Remaining(RewardedPropsEventType::DoubleRevenue);
    // The label drops the fraction and the mask fills with the time used. With 119.6 s left the
    // text is "119s" and the fill is 60.4 / 180, about 0.34. The tolerance of 0.02 allows about
    // 3.6 s.
    EXPECT_EQ(button->countText->text(), std::to_string(static_cast<int>(left)) + "s");
    EXPECT_NEAR(button->maskImage->fillAmount(), (180 - left) / 180, 0.02f);

    // At least 60 + 125 = 185 s have now passed, which is beyond the 180 s of doubling but still
    // inside the rest interval.
    RunSeconds(125);
    EXPECT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::End);
    EXPECT_FALSE(Running(RewardedPropsEventType::DoubleRevenue));
    EXPECT_TRUE(Running(RewardedPropsEventType::DoubleRevenueInterval));
    button->OnClick();  // resting: nothing
    EXPECT_EQ(Clicks(), 1);

    RunSeconds(121);
    EXPECT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::Start);
    EXPECT_EQ(Tracked("multiplicity_earning_show").size(), 2u);
}

// Feeds ticks straight into the button, without an ad or the props manager, to pin the rounding.
// 179.6 shows "179s", and 0.9 already shows "0s" although the doubling is not over; the fill keeps
// the fraction in both cases.
TEST_F(DoubleRevenue, CountdownLabelAndFill) {
    DoubleRevenueButton* button = MakeButton();
    for (auto [remaining, label, fill] :
         {std::tuple{179.6f, "179s", 0.4f / 180}, {0.9f, "0s", 179.1f / 180}, {180.0f, "180s", 0.0f}}) {
        button->OnDoubleRevenueTick(remaining, 180);
        EXPECT_EQ(button->countText->text(), label);
        EXPECT_NEAR(button->maskImage->fillAmount(), fill, 1e-6f);
    }
}

// Offline, the button stays in Start and is no longer requesting, so the same offer can be clicked
// again; the player gets the network toast.
TEST_F(DoubleRevenue, FailedAdKeepsTheOffer) {
    SetOnline(false);
    DoubleRevenueButton* button = MakeButton();
    button->OnClick();
    RunUntilIdle();
    EXPECT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::Start);
    EXPECT_EQ(Clicks(), 1);  // the click is recorded also when the ad fails
    EXPECT_FALSE(button->IsRequesting());
    EXPECT_EQ(Toast(), GameText::Get(ZNAdManager::kNetworkInvalidToast));
}

class EndlessStack : public RewardedOffers {
protected:
    // Hands the action to the form as its opening data, then gives it three frames to appear
    // before looking it up.
    UIInfiniteStack* Open(std::function<void()> block) {
        UIComponentExtend::OpenUIForm(ui(), UIFormType::InfiniteStackUI, std::move(block), true);
        RunFrames(3);
        return Dialog();
    }
    // Returns null when the form is not open, which the tests use as their sign that it has
    // closed.
    UIInfiniteStack* Dialog() const {
        return UIComponentExtend::GetUIForm<UIInfiniteStack>(ui(), UIFormType::InfiniteStackUI);
    }
};

TEST_F(EndlessStack, RewardRunsOnceBeforeTheDialogCloses) {
    std::vector<std::string> order;
    // The action looks the dialog up at the moment it runs, so the recorded text tells whether
    // payment came before or after closing.
    UIInfiniteStack* dialog = Open([&] { order.push_back(Dialog() ? "reward while open" : "reward after close"); });
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Tracked("unlimited_capacity_pnl_show").size(), 1u);
    dialog->OnClickAds();
    dialog->OnClickAds();  // pending: ignored
    RunUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"reward while open"}));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Tracked("unlimited_capacity_click").size(), 1u);
    EXPECT_EQ(SdkRequests(884001), 1);
    // The closed form is still read through the old pointer, so closing must keep the object
    // alive. The action has to be gone by then, or a reused form could pay it twice.
    EXPECT_FALSE(dialog->HasRewardBlock());  // used up
}

TEST_F(EndlessStack, FailedAdLeavesTheOfferOpenAndClosingDropsIt) {
    SetOnline(false);
    int paid = 0;
    UIInfiniteStack* dialog = Open([&] { ++paid; });
    dialog->OnClickAds();
    RunUntilIdle();
    EXPECT_EQ(paid, 0);
    EXPECT_EQ(Dialog(), dialog);
    // The action survives a failed ad, because the dialog stays open and a second try must still
    // be able to pay.
    EXPECT_TRUE(dialog->HasRewardBlock());
    EXPECT_FALSE(dialog->IsRequesting());

    dialog->OnClickClose();
    RunSeconds(1);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_FALSE(dialog->HasRewardBlock());
    // Opens the next offer with data of the wrong type. The form must still open, but with no
    // action of its own, so anything paid could only come from the earlier offer.
    UIComponentExtend::OpenUIForm(ui(), UIFormType::InfiniteStackUI, std::string("not an action"), true);
    RunFrames(3);
    // Back online before the click, so that the ad can succeed; otherwise the zero below would
    // prove nothing about the old action.
    SetOnline(true);
    ASSERT_NE(Dialog(), nullptr);
    Dialog()->OnClickAds();
    RunUntilIdle();
    EXPECT_EQ(paid, 0);  // an earlier offer's action never pays a later one
}

TEST_F(RewardedOffers, AdButtonRaisesRewardedThenClosedOnce) {
    auto* go = eng::GameObject::Create("AdButton", nullptr, *eng::TypeOf<eng::RectTransform>());
    // Inactive until the placement and the text are set, for the same reason as in DiamondButton.
    go->SetActive(false);
    go->AddComponent<eng::Button>();
    auto* ad = go->AddComponent<ButtonAd>();
    ad->placement = "lucky_spin_R";
    ad->freeText = AddText(go, "Free");
    go->SetActive(true);
    std::vector<std::string> heard;
    ad->OnAdRewarded.AddListener([&] { heard.push_back("rewarded"); });
    ad->OnAdClosed.AddListener([&] { heard.push_back("closed"); });
    EXPECT_TRUE(ad->button->interactable());
    EXPECT_TRUE(ad->freeText->gameObject()->activeSelf());
    // Presses the UI button instead of calling the component, so the test also covers the link
    // between the two.
    ad->button->Press();
    ad->button->Press();  // pending: ignored
    RunUntilIdle();
    // The order matters to listeners: the reward is raised first and the close after it, each once
    // despite two presses.
    EXPECT_EQ(heard, (std::vector<std::string>{"rewarded", "closed"}));
    EXPECT_EQ(Tracked("lucky_spin_R").size(), 2u);  // requested, shown: one ad
}

TEST_F(RewardedOffers, AdDialogRunsTheOpenersActionAndCloses) {
    int ads = 0, closes = 0;
    // The dialog gets its description, its button label and the action for a click; the close
    // action is null, which it has to accept.
    UIComponentExtend::OpenUIForm(ui(), UIFormType::AdDialog,
                                  AdDialogData::Create(
                                      "立即获得5个宝石!", "免费", [&] { ++ads; }, nullptr),
                                  true);
    RunFrames(3);
    auto* dialog = UIComponentExtend::GetUIForm<AdDialogUI>(ui(), UIFormType::AdDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Data()->description, "立即获得5个宝石!");
    // One click runs the opener's action, reports the click and closes the dialog within the
    // second that follows.
    dialog->OnClickAd();
    RunSeconds(1);
    EXPECT_EQ(ads, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(UIComponentExtend::GetUIForm(ui(), UIFormType::AdDialog), nullptr);
    EXPECT_EQ(Tracked("pnl_ad_diamond_show").size(), 1u);
    EXPECT_EQ(Tracked("pnl_ad_diamond_click").size(), 1u);
}

}  // namespace
