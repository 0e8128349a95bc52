// The reward popup, the loading form and the no-network form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "DialogFixture.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/ConfigComponent.h"
#include "shell/Constant.h"
#include "ui/CheckNetwalkDialog.h"
#include "ui/GeneralRewardDialog.h"
#include "ui/LoadingUI.h"

using namespace RKGame;

namespace {

constexpr int kReward = 10103;
constexpr int kLoading = 10014;
constexpr int kNoNetwork = 10200;
constexpr int kBlocker = 10001;  ///< another mutex form

// The popup and the blocker are both mutex forms, so while one is shown the other has to wait. The
// queue tests are built on that.
class DialogRewardTest : public test::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        AddPackagedForm(kReward, "GeneralRewardDialog", test::FormRow{.mutex = true});
        AddPackagedForm(kLoading, "LoadingUI", test::FormRow{.group = "Loading"});
        AddPackagedForm(kNoNetwork, "CheckNetwalkDialog", test::FormRow{.multiInstance = true});
        AddForm(kBlocker, "Blocker", test::FormRow{.mutex = true});
        CommitContent();
        // Makes the proxies afresh for each test, so the coins start at 0 and the totals below can
        // be exact numbers.
        InitRecords();
    }
    GeneralRewardDialog* Reward() const { return Form<GeneralRewardDialog>(UIFormType::GeneralReward); }
    static eng::GameObject* Child(UGuiForm* f, const char* path) { return f->transform()->Find(path)->gameObject(); }
    /// The spinner's turn about z in degrees, 0 to 360.
    static float SpinAngle(LoadingUI* f) {
        // fmod keeps the sign of its first argument, so a clockwise turn can come out negative:
        // -450 gives -90, and adding 360 makes it 270.
        float z = std::fmod(f->Spinner()->transform()->localEulerAngles().z, 360.0f);
        return z < 0 ? z + 360.0f : z;
    }
};

TEST_F(DialogRewardTest, TheRewardGoesInOnCloseBetweenTheClickAndTheCloseAction) {
    std::vector<std::string> order;
    // Shares the list with the two callbacks below, so the events land between their entries. It
    // is declared after the list and so is destroyed before it.
    test::BusRecorder bus({Constant::Event::CurrencyChange, Constant::Event::GamePropChange}, &order);
    // The third argument decides whether the reward is put in, the last one whether the mask
    // darkens. Each callback notes the coin balance at the moment it runs.
    MessageManager::Instance().GeneralRewardDialog(
        1, 250, true, [&] { order.push_back(std::string("click ").append(std::to_string(Coins()))); },
        [&] { order.push_back(std::string("close ").append(std::to_string(Coins()))); }, true);
    RunFrames(1, kFrame);
    GeneralRewardDialog* popup = Reward();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Child(popup, "Container/Count")->GetComponent<eng::Text>()->text(), "+250");

    Child(popup, "Container/GetButton")->GetComponent<eng::Button>()->Press();
    RunFrames(1, kFrame);
    EXPECT_FALSE(IsOpen(kReward));
    EXPECT_EQ(Coins(), 250);
    // The click callback still sees 0 coins and the close callback sees 250, so the reward goes in
    // between them, and its two events are posted before the close action runs.
    EXPECT_EQ(order, (std::vector<std::string>{"click 0", "event 203", "event 207", "close 250"}));
    EXPECT_EQ(gf::ReferencePool::UsingCount<GeneralRewardData>(), 0u);
}

TEST_F(DialogRewardTest, TheMaskDarkensOnlyWhenAskedAndTheBodyScalesInForThreeTenths) {
    for (bool showMask : {false, true}) {
        SCOPED_TRACE(showMask);
        // With false as the third argument the popup just shows the item. Item 2 therefore stays
        // at 0 in both rounds, which the last check reads.
        MessageManager::Instance().GeneralRewardDialog(2, 3, false, nullptr, nullptr, showMask);
        RunFrames(1, kFrame);
        GeneralRewardDialog* popup = Reward();
        ASSERT_NE(popup, nullptr);
        eng::Transform* body = Child(popup, "Container")->transform();
        EXPECT_LT(body->localScale().x, 0.5f);
        // Together with the frame above this makes 22 frames, about 0.37 s, enough for the 0.3 s
        // scaling to end exactly at 1.
        Advance(0.35f);
        EXPECT_FLOAT_EQ(body->localScale().x, 1.0f);
        // The mask object is there in both cases; what changes is the alpha of its colour, 0.9
        // when asked for and 0 otherwise.
        EXPECT_NEAR(Child(popup, "Mask")->GetComponent<eng::Image>()->color().a, showMask ? 0.9f : 0.0f, 1e-4f);
        // Closed by id, not by its button: the close action still runs, nothing is put in.
        UIComponentExtend::CloseUIForm(ui(), kReward);
        RunFrames(1, kFrame);
        EXPECT_EQ(ProxyManager::ItemProxy()->ItemCount(2), 0);
    }
}

// A reward must not be lost when its popup cannot be shown. If the popup is refused, the item is
// put in and the close action run within the call itself; if it is queued, both wait until the
// popup has been shown and closed.
TEST_F(DialogRewardTest, ARewardWhosePopupCannotOpenIsStillPutIn) {
    // The blocker is shown: the first popup waits in the queue, a second one cannot queue as well.
    UIComponentExtend::OpenUIForm(ui(), kBlocker);
    RunFrames(1, kFrame);
    std::vector<std::string> closed;
    MessageManager::Instance().GeneralRewardDialog(
        1, 10, true, nullptr, [&] { closed.push_back("first"); }, false);
    MessageManager::Instance().GeneralRewardDialog(
        1, 20, true, nullptr, [&] { closed.push_back("second"); }, false);
    // No frame has run since the two calls. The 20 coins are the second reward, settled on the
    // spot, while the first one's 10 are still waiting in the queue.
    EXPECT_EQ(Coins(), 20);
    EXPECT_EQ(closed, std::vector<std::string>{"second"});

    // Closing the blocker lets the queued popup open, and it must still carry its own record, with
    // the count of 10.
    UIComponentExtend::CloseUIForm(ui(), kBlocker);
    RunFrames(1, kFrame);
    ASSERT_NE(Reward(), nullptr);
    EXPECT_EQ(Reward()->Data()->Count, 10);
    Reward()->OnClickGet();
    RunFrames(1, kFrame);
    // 20 from the refused popup plus 10 from the queued one. The close actions ran in that order
    // too, not in the order of the requests.
    EXPECT_EQ(Coins(), 30);
    EXPECT_EQ(closed, (std::vector<std::string>{"second", "first"}));

    // Without a form row nothing can open at all.
    Get<gf::DataTableComponent>()->DestroyDataTable<DRUIForm>();
    int runs = 0;
    MessageManager::Instance().GeneralRewardDialog(
        1, 5, true, nullptr, [&] { ++runs; }, false);
    // 30 + 5, again without a frame being run. The close action ran exactly once, and the record
    // went back to the pool although no popup ever held it.
    EXPECT_EQ(Coins(), 35);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gf::ReferencePool::UsingCount<GeneralRewardData>(), 0u);
}

// Here the failure comes late: the request was accepted and queued, and the popup fails to open
// when its turn comes. The caller has long returned by then, so the release itself has to settle
// the reward.
TEST_F(DialogRewardTest, AQueuedRewardWhosePopupCannotOpenOnReleaseIsSettled) {
    UIComponentExtend::OpenUIForm(ui(), kBlocker);
    RunFrames(1, kFrame);
    // Fetched while the form table still exists. The blocker is closed through this pointer
    // further down, so the close does not have to look its id up in a table that is gone.
    UGuiForm* blocker = UIComponentExtend::GetUIForm(ui(), kBlocker);
    ASSERT_NE(blocker, nullptr);
    int runs = 0;
    MessageManager::Instance().GeneralRewardDialog(
        1, 15, true, nullptr, [&] { ++runs; }, false);
    EXPECT_EQ(Coins(), 0);  // waiting behind the blocker

    // By the time the blocker goes, the popup has no row to open with.
    Get<gf::DataTableComponent>()->DestroyDataTable<DRUIForm>();
    UIComponentExtend::CloseUIForm(ui(), blocker);
    RunFrames(2, kFrame);
    EXPECT_EQ(Reward(), nullptr);
    EXPECT_EQ(Coins(), 15);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gf::ReferencePool::UsingCount<GeneralRewardData>(), 0u);
    // The failed entry must leave the queue as well, or it would be left waiting after its reward
    // has been settled.
    EXPECT_TRUE(ui()->CacheUIInfo().empty());
}

TEST_F(DialogRewardTest, ARewardWhosePopupFailsToLoadIsStillPutIn) {
    // Removed after SetUp has committed the content, so the form still has its row and the opening
    // starts, but its file cannot be loaded. The load failure is a third way of ending up without
    // a popup, after a refusal and a failed release.
    std::filesystem::remove(resources.path() / "Prefabs/UI/GeneralRewardDialog#10103.prefab");
    int runs = 0;
    MessageManager::Instance().GeneralRewardDialog(
        1, 40, true, nullptr, [&] { ++runs; }, false);
    // The outcome of the load is not expected within the call, so a few frames run before the
    // reward is checked.
    RunFrames(3, kFrame);
    EXPECT_EQ(Reward(), nullptr);
    EXPECT_EQ(Coins(), 40);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(gf::ReferencePool::UsingCount<GeneralRewardData>(), 0u);
}

TEST_F(DialogRewardTest, APopupOpenedWithoutARewardIsLoggedAndCloses) {
    // A text is given instead of a reward record, so there is nothing to put in and no close
    // action to run.
    UIComponentExtend::OpenUIForm(ui(), kReward, std::string("coins"));
    RunFrames(2, kFrame);
    EXPECT_FALSE(IsOpen(kReward));
    EXPECT_TRUE(logs->Contains("GeneralRewardDialog: opened without a reward"));
    // The mutex record went with it: the next popup opens at once.
    MessageManager::Instance().GeneralRewardDialog(1, 1, true, nullptr, nullptr, false);
    RunFrames(1, kFrame);
    // If the failed popup still counted as the shown mutex form, this one would be queued and the
    // lookup would give null.
    EXPECT_NE(Reward(), nullptr);
}

TEST_F(DialogRewardTest, TheLoadingFormClosesOnItsTimeOutOrADelayedClose) {
    struct Case {
        const char* name;
        // The time-out in seconds, as a float; an empty value means the form has none.
        std::any userData;
        float delayCloseAt;  ///< < 0: none
        float openUntil;     ///< still open just before
        // Below 0 the form is not expected to close by itself, and the loop closes it.
        float closedBy;
    };
    // In the last case DelayClose(2) is called at 1 s, so the form goes at 3 s, long before its
    // time-out of 15 s. Had the second call with 0.1 s counted, it would have closed at 1.1 s and
    // failed the check at 2.9 s.
    const Case cases[] = {
        {"time-out", 15.0f, -1, 14.9f, 15.1f},
        {"no time-out", std::any{}, -1, 60.0f, -1},
        {"delayed close of 2 s at 1 s", 15.0f, 1.0f, 2.9f, 3.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIComponentExtend::OpenUIForm(ui(), kLoading, c.userData);
        float t = 0;
        // Runs whole frames as long as the next one still ends by the given time. t is kept
        // between calls, so the second call goes on from where the first stopped.
        auto until = [&](float end) {
            while (t + kFrame <= end) {
                RunFrames(1, kFrame);
                t += kFrame;
                // Summed frame times do not hit 1.0 exactly, so the nearest frame is taken. Frames
                // lie a whole kFrame apart and the window reaches less than half of one to either
                // side, so at most one frame matches.
                if (c.delayCloseAt >= 0 && std::fabs(t - c.delayCloseAt) < kFrame / 2) {
                    LoadingUI::DelayClose(2.0f);
                    LoadingUI::DelayClose(0.1f);  // ignored while the first runs
                }
            }
        };
        until(c.openUntil);
        EXPECT_TRUE(IsOpen(kLoading));
        if (c.closedBy > 0) {
            until(c.closedBy);
            EXPECT_FALSE(IsOpen(kLoading));
        } else {
            UIComponentExtend::CloseUIForm(ui(), kLoading);
        }
        RunFrames(1, kFrame);
    }
}

TEST_F(DialogRewardTest, TheSpinnerTurnsClockwiseOnceInFiveSecondsAndStopsWithTheForm) {
    // Compared with the count before the form opened, not with 0, as other tweens may be running.
    // Three rounds would show a spinner tween left over from an earlier opening.
    const int before = tween::ActiveCount();
    for (int round = 0; round < 3; ++round) {
        UIComponentExtend::OpenUIForm(ui(), kLoading, 15.0f);
        RunFrames(1, kFrame);
        auto* form = Form<LoadingUI>(UIFormType::LoadingUI);
        ASSERT_NE(form, nullptr);
        EXPECT_FLOAT_EQ(form->During(), 15.0f);
        Advance(1.25f);
        // 76 frames at 72 degrees a second make about 91 degrees, which reads as roughly 269 when
        // turning clockwise. The tolerance of 3 degrees covers about two and a half frames.
        EXPECT_NEAR(SpinAngle(form), 270.0f, 3.0f);  // a quarter turn clockwise
        UIComponentExtend::CloseUIForm(ui(), kLoading);
        RunFrames(1, kFrame);
        EXPECT_EQ(tween::ActiveCount(), before);
    }
    LoadingUI::DelayClose(1.0f);  // nothing open: nothing happens
    RunFrames(1, kFrame);
}

TEST_F(DialogRewardTest, TheNoNetworkFormOpensOnlyFromTheConfiguredLevelWhileOffline) {
    struct Case {
        const char* config;  ///< "Default.NetworkCheckLevel"; null: absent (2)
        int level;
        bool online;
        bool opens;
    };
    // The level limit is inclusive: by default 1 is too low and 2 opens, with "4" configured 3 is
    // too low and 4 opens. A configured "0" turns the check off even at level 5, and while online
    // the form stays away whatever the level.
    const Case cases[] = {
        {"0", 5, false, false}, {nullptr, 1, false, false}, {nullptr, 2, false, true},
        {"4", 4, false, true},  {"4", 3, false, false},     {nullptr, 5, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.config ? c.config : "default") << " level " << c.level);
        auto* config = Get<gf::ConfigComponent>();
        // The value of the round before has to go first, so that the null cases really find no
        // setting.
        config->RemoveConfig(Constant::Config::Default_NetworkCheckLevel);
        if (c.config) config->AddConfig(Constant::Config::Default_NetworkCheckLevel, c.config);
        ProxyManager::UserProxy()->SetLevel(c.level);
        eng::Network::SetReachability(c.online ? eng::NetworkReachability::ReachableViaCarrierDataNetwork
                                               : eng::NetworkReachability::NotReachable);
        CheckNetwalkDialog::CheckNetwork();
        CheckNetwalkDialog::CheckNetwork();  // one form, however often it is asked
        RunFrames(1, kFrame);
        EXPECT_EQ(IsOpen(kNoNetwork), c.opens);
        // Counts the open instances: two requests in a row give one form, although its row is
        // marked multiInstance.
        EXPECT_EQ(ui()->GetUIForms(UIComponentExtend::GetFormAssetPath(kNoNetwork)).size(), c.opens ? 1u : 0u);
        if (c.opens) {
            // The network is back before the form closes, and the wait of 0.3 s is longer than the
            // tenth of a second after which the form can return, so nothing reaches into the next
            // case.
            eng::Network::SetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
            UIComponentExtend::CloseUIForm(ui(), kNoNetwork);
            Advance(0.3f);
        }
    }
}

TEST_F(DialogRewardTest, RetryingWhileOfflineBringsTheFormBackAfterATenthOfASecond) {
    // Level 3 is above the default limit of 2, which holds here because no setting is added.
    ProxyManager::UserProxy()->SetLevel(3);
    eng::Network::SetReachability(eng::NetworkReachability::NotReachable);
    CheckNetwalkDialog::CheckNetwork();
    RunFrames(1, kFrame);
    auto* form = Form<CheckNetwalkDialog>(UIFormType::CheckNetwork);
    ASSERT_NE(form, nullptr);
    eng::Button* retry = Child(form, "Panel/TryButton")->GetComponent<eng::Button>();

    retry->Press();
    RunFrames(1, kFrame);
    EXPECT_FALSE(IsOpen(kNoNetwork));
    // The form is gone right after the press and back by frame 10, about 0.17 s later, so the
    // network is checked again after a short gap and not during the close.
    Advance(0.15f);
    ASSERT_TRUE(IsOpen(kNoNetwork));

    eng::Network::SetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    // The form is looked up again, because the one that came back need not be the object fetched
    // at the start. This time the device is online and the form stays closed.
    Child(Form<CheckNetwalkDialog>(UIFormType::CheckNetwork), "Panel/TryButton")->GetComponent<eng::Button>()->Press();
    Advance(0.5f);
    EXPECT_FALSE(IsOpen(kNoNetwork));
}

}  // namespace
