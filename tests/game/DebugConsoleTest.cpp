// The debug console and the back door on the packaged game: the commands, the console's field,
// toggles and readout, and the tap series that opens the back-door form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameBoot.h"
#include "android/HostActivity.h"
#include "data/MathTool.h"
#include "data/records/BuildingProxy.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "screens/DebugDialog.h"
#include "screens/DebugHandler.h"
#include "screens/PomtrixBackDoorUI.h"
#include "screens/UIMainForm.h"
#include "shell/GameEntry.h"
#include "ui/UIComponentExtend.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

// Each test boots to the playing floor, then runs debug commands through DebugHandler or through
// the open console's buttons, and reads the outcome from the proxies, the HUD, the log or the
// player. Commands change the proxies at once, while forms and HUD texts need frames to catch up,
// so Advance or RunFrames stands between an action and a check of the screen. Frame time and the
// wall clock are separate: timed closing and quitting follow the frames, and the tap series
// follows the wall clock, which its test pins by hand.
constexpr float kDt = 1.0f / 45.0f;

class DebugConsoleTest : public test::GameBoot {
protected:
    // The wall clock is shared by the whole process, so a time pinned by one test would leak into
    // the next. The system clock returns here even when an ASSERT ended the test early.
    void TearDown() override {
        eng::WallClock::UseSystem();
        GameBoot::TearDown();
    }
    void Play() { BootToFloor(kDt); }
    // Adding a half rounds to the nearest frame: 0.2 s is 9 frames, even if the float division
    // comes out a little below 9.
    void Advance(float seconds) { RunFrames(int(seconds / kDt + 0.5f), kDt); }
    static bool IsOpen(UIFormType id) { return UIComponentExtend::HasUIForm(GameEntry::UI(), id); }
    // The form is looked up only after nine frames, which give the opening time to finish. Fetch
    // the pointer again after a Close instead of keeping the old one.
    DebugDialog* OpenConsole() {
        UIComponentExtend::OpenUIForm(GameEntry::UI(), UIFormType::Debug, {}, true);
        Advance(0.2f);
        return UIComponentExtend::GetUIForm<DebugDialog>(GameEntry::UI(), UIFormType::Debug);
    }
    // The labels come in child order, so the list can be compared directly with CMDS. A null root
    // gives an empty list; otherwise each child needs a "Text" child that carries the label.
    static std::vector<std::string> Labels(eng::Transform* root) {
        std::vector<std::string> out;
        for (int i = 0; root && i < root->childCount(); ++i)
            out.push_back(root->GetChild(i)->Find("Text")->GetComponent<eng::Text>()->text());
        return out;
    }
    // Finds the first exact match, or null when the root is null or no label fits. The tests press
    // the result unchecked, so the label must be one the console shows.
    static eng::Button* ButtonOf(eng::Transform* root, const std::string& label) {
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->GetChild(i)->Find("Text")->GetComponent<eng::Text>()->text() == label)
                return root->GetChild(i)->GetComponent<eng::Button>();
        return nullptr;
    }
    // Reads the HUD's text instead of the item count, to prove that the display follows the data.
    // The main form must exist, which BootToFloor waits for.
    static std::string CoinCounter() {
        auto* hud = dynamic_cast<UIMainForm*>(GameManager::Instance()->mainform.get());
        return hud->transform()->Find("CurrencyGroup/CoinCell/Count")->GetComponent<eng::Text>()->text();
    }
};

TEST_F(DebugConsoleTest, TheSwitchIsOffSoTheHudHidesItsDebugButton) {
    Play();
    EXPECT_FALSE(DebugHandler::Instance().EnableDebug());
    EXPECT_FALSE(IsOpen(UIFormType::Debug));
    EXPECT_EQ(DebugHandler::Instance().CMDS,
              (std::vector<std::string>{"SetLevel", "AddCoin", "AddDiamond", "ShowUI", "一键解锁", "复制Token信息"}));
}

TEST_F(DebugConsoleTest, SetLevelBuildsTheFloorAfterItOrTheLastOne) {
    Play();
    struct Case {
        int param;
        int playedLevel;
    };
    // The parameter is the level already finished: 3 leads to level 4, 10 stays on the last level,
    // 10, and 0 starts level 1. The case 0 comes last because the refused parameters below are
    // checked against level 1.
    for (const Case& c : {Case{3, 4}, Case{10, 10}, Case{0, 1}}) {
        SCOPED_TRACE(c.param);
        DebugHandler::Instance().DoIntDebug("SetLevel", c.param);
        Advance(0.5f);
        EXPECT_EQ(ProxyManager::UserProxy()->Level(), c.playedLevel);
        EXPECT_EQ(GameManager::Instance()->currentLevelNumber(), c.playedLevel);
    }
    // Levels with no floor after them are refused and change nothing.
    for (int param : {11, -1}) {
        // Both values fall outside the accepted 0 to 10, so the level stays at 1, where the case 0
        // left it.
        DebugHandler::Instance().DoIntDebug("SetLevel", param);
        Advance(0.2f);
        EXPECT_EQ(ProxyManager::UserProxy()->Level(), 1) << param;
    }
    EXPECT_TRUE(logs->Contains("SetLevel 11: the \"Level\" table has the levels 1 to 10"));
}

TEST_F(DebugConsoleTest, TheConsoleRunsItsButtonsWithTheFieldAndTheHudFollows) {
    Play();
    ItemProxy* items = ProxyManager::ItemProxy();
    // Brings the coins to exactly 1000 whatever the floor started with; the added amount may be
    // negative.
    items->AddItem(ItemProxy::kCoinId, 1000 - items->ItemCount(ItemProxy::kCoinId));
    DebugDialog* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    eng::Transform* commands = console->paramsBtnRoot.get();
    EXPECT_EQ(Labels(commands), DebugHandler::Instance().CMDS);
    EXPECT_EQ(console->paramsField->text(), "0");

    console->paramsField->set_text("-50");
    ButtonOf(commands, "AddCoin")->Press();
    EXPECT_EQ(items->ItemCount(ItemProxy::kCoinId), 950);
    // The item count changes within the press, but the HUD's counter is read a frame later.
    RunFrames(1, kDt);
    EXPECT_EQ(CoinCounter(), MathTool::TranslateNum(950));

    const int diamonds = ProxyManager::UserProxy()->Diamond();
    console->paramsField->set_text("7");
    // The step is added to the number in the field, 7 + 10 = 17, and AddDiamond below then runs
    // with that sum.
    console->OnClickParamBtn(10);
    EXPECT_EQ(console->paramsField->text(), "17");
    ButtonOf(commands, "AddDiamond")->Press();
    EXPECT_EQ(ProxyManager::UserProxy()->Diamond(), diamonds + 17);

    // A field that is no number: commands run with 0, the step buttons do nothing.
    console->paramsField->set_text("");
    console->OnClickParamBtn(1);
    EXPECT_EQ(console->paramsField->text(), "");
    ButtonOf(commands, "AddCoin")->Press();
    EXPECT_EQ(items->ItemCount(ItemProxy::kCoinId), 950);

    DebugHandler::Instance().DoIntDebug("NoSuchCommand", 1);
    EXPECT_TRUE(logs->Contains("指令输入有误：cmd=NoSuchCommand"));
    // Frames of 1/45 s read as 45.00.
    EXPECT_EQ(console->FpsText(), "45.00FPS") << "the readout comes at the first frame";

    // Each opening resets the field; the buttons are made once.
    console->Close();
    Advance(0.5f);
    console = OpenConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->paramsField->text(), "0");
    // The commands pointer dates from the first opening, so this also relies on the reopened
    // console being the same instance. Making the buttons again would raise the count above the
    // number of commands.
    EXPECT_EQ(size_t(commands->childCount()), DebugHandler::Instance().CMDS.size());
}

TEST_F(DebugConsoleTest, TheToggleLabelFollowsTheStoredFlagAcrossOpenings) {
    Play();
    DebugDialog* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_EQ(console->StatusButtons().size(), 1u);
    // Captures the console variable by reference and looks the button up on each call, so it still
    // reads the right label after the console is opened again.
    auto label = [&] { return console->StatusButtons()[0]->groupText->text(); };
    EXPECT_EQ(label(), "不跳过激励广告");
    console->StatusButtons()[0]->btn->Press();
    EXPECT_TRUE(GameEntry::Setting()->GetBool(DebugDialog::kSkipRewardedAdFlag));
    EXPECT_EQ(label(), "跳过激励广告");
    console->Close();
    Advance(0.5f);
    console = OpenConsole();
    EXPECT_EQ(label(), "跳过激励广告");
    // Calls the click handler with the button's own data instead of pressing it; the flag flips
    // back and the label returns to its first text.
    console->OnStatusBtnClick(console->StatusButtons()[0]->statusData);
    EXPECT_EQ(label(), "不跳过激励广告");
}

TEST_F(DebugConsoleTest, TheAdButtonsAskForTheirAdsAndLogWhatCameBack) {
    Play();
    DebugDialog* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    console->OnSplashAd();  // the field's 0 names the default splash unit
    // The callback arrives some frames later; 900 frames allow it 20 s, and the 1800 for the
    // reward ad allow 40 s.
    EXPECT_TRUE(
        RunUntil([&] { return logs->Contains("DravoTuCache debug dialog splash ad close callback"); }, 900, kDt));
    // The last entry is read because earlier requests may already stand in the list.
    ASSERT_FALSE(eng::java::HostActivity::Snapshot().cutScreenAds.empty());
    EXPECT_EQ(eng::java::HostActivity::Snapshot().cutScreenAds.back().adUnit, "884015");

    console->OnRewardAd();
    EXPECT_TRUE(
        RunUntil([&] { return logs->Contains("DravoTuCache debug dialog reward ad close callback"); }, 1800, kDt));
    // No frame runs between the two checks, so the reward has to be reported no later than the
    // close.
    EXPECT_TRUE(logs->Contains("DravoTuCache debug dialog reward ad reward callback"));
    console->Dump();
}

TEST_F(DebugConsoleTest, ShowUIOpensAFormById) {
    Play();
    DebugHandler::Instance().DoIntDebug("ShowUI", static_cast<int>(UIFormType::ScoreGuideUI));
    Advance(0.5f);
    EXPECT_TRUE(IsOpen(UIFormType::ScoreGuideUI)) << "with no user data, whatever the remote value says";
}

TEST_F(DebugConsoleTest, APadThatCannotBeCompletedEndsTheUnlockInsteadOfLoopingForEver) {
    Play();
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    floor->AddUnlockBuilding(UnlockBuildingData::Create(999));  // no such pad on this floor
    // The command works through the pads within this call, so an endless loop would hang here. The
    // single pad left must be 999, which shows that one impossible pad does not stop the others
    // from being built.
    DebugHandler::Instance().DoIntDebug("一键解锁", 0);
    EXPECT_TRUE(logs->Contains("open pads cannot be completed; left open"));
    EXPECT_EQ(floor->UnlockBuildings()->size(), 1u);
    EXPECT_EQ(floor->UnlockBuildings()->front()->id, 999);
    // The quit a second later still comes, although a pad stayed open.
    Advance(1.2f);
    EXPECT_TRUE(player->quitRequested());
}

TEST_F(DebugConsoleTest, UnlockAllBuildsEveryPadThenQuitsASecondLater) {
    Play();
    BuildingProxy* floor = ProxyManager::BuildingProxy();
    ASSERT_TRUE(floor->UnlockBuildings() && !floor->UnlockBuildings()->empty());
    const size_t buildingsBefore = GameManager::Instance()->buildings().size();
    DebugHandler::Instance().DoIntDebug("一键解锁", 0);
    EXPECT_TRUE(floor->UnlockBuildings()->empty()) << "the pads opened by others are built too";
    EXPECT_GT(GameManager::Instance()->buildings().size(), buildingsBefore + 2);
    // The two steps bracket the delay: no quit after 0.9 s, a quit by 1.1 s.
    Advance(0.9f);
    EXPECT_FALSE(player->quitRequested());
    Advance(0.2f);
    EXPECT_TRUE(player->quitRequested());
}

TEST_F(DebugConsoleTest, FiveTapsWithinTheSeriesOpenTheBackDoorForASecond) {
    Play();
    // The clock counts milliseconds, so the gaps between taps, given in seconds, are multiplied by
    // 1000.
    eng::WallClock::SetFixed(1'800'000'000'000);
    // These counters are static and outlive the form, so an earlier series could otherwise count
    // into this one.
    PomtrixBackDoorUI::beginClickstamp = 0;
    PomtrixBackDoorUI::currentTimes = 0;
    // The clock moves before every tap but the first, so n taps span n - 1 gaps: five taps 1 s
    // apart take 4 s. Frames run only after the last tap, to let the form open.
    auto taps = [&](int n, int64_t apartSeconds) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) eng::WallClock::Advance(apartSeconds * 1000);
            PomtrixBackDoorUI::OnQuickClick();
        }
        Advance(0.1f);
    };
    taps(5, 1);
    EXPECT_TRUE(IsOpen(UIFormType::PomtrixBackDoor));
    // With the 0.1 s inside taps the form has been up for about 0.9 s here, and for about 1.2 s at
    // the check that it is gone.
    Advance(0.8f);
    EXPECT_TRUE(IsOpen(UIFormType::PomtrixBackDoor));
    Advance(0.3f);
    EXPECT_FALSE(IsOpen(UIFormType::PomtrixBackDoor)) << "it closes itself a second later";

    // Four taps, a pause of more than 1500 s, and one more tap: a new series of one.
    eng::WallClock::Advance(2000 * 1000);
    taps(4, 1);
    // The fifth tap falls 3 + 1501 = 1504 s after the first of its series, so it starts a new
    // count at 1.
    eng::WallClock::Advance(1501 * 1000);
    taps(1, 0);
    EXPECT_FALSE(IsOpen(UIFormType::PomtrixBackDoor));
    EXPECT_EQ(PomtrixBackDoorUI::currentTimes, 1);

    // Five taps over twenty minutes are one series.
    eng::WallClock::Advance(2000 * 1000);
    taps(5, 300);
    EXPECT_TRUE(IsOpen(UIFormType::PomtrixBackDoor));
    // The series window is whole seconds: 1500 s after the first tap still counts.
    Advance(1.2f);
    // The form of the previous series must be gone, or the last check would pass on it.
    ASSERT_FALSE(IsOpen(UIFormType::PomtrixBackDoor));
    eng::WallClock::Advance(2000 * 1000);
    // Four gaps of 375 s put the fifth tap exactly 1500 s after the first, the last second that
    // counts.
    taps(5, 375);
    EXPECT_TRUE(IsOpen(UIFormType::PomtrixBackDoor));
}

}  // namespace
}  // namespace RKGame
