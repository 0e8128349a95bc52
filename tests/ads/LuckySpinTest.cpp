// The lucky spin on its packaged form and tables: the free first spin, ad spins through the form's
// ad button and the simulated SDK, the gift on every fourth spin, and a drawn prize with no cell.
#include "AdModulesFixture.h"

#include "ads/ButtonAd.h"
#include "ads/LuckSpinUI.h"
#include "engine/GameObject.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "ui/GameProcess.h"

using namespace RKGame;

namespace {

/// A lucky-spin prize row.
std::string Prize(int id, int item, int chance, int num) {
    // The columns are row id, module, item, weight, amount and icon. The fixed 1 ties the row to
    // module 1, the lucky spin. Prize(2, 1001, 0, 200) gives "|2|1|1001|0|200|reward_coin".
    std::string row = "|" + std::to_string(id) + "|1|" + std::to_string(item);
    row += "|" + std::to_string(chance) + "|" + std::to_string(num) + "|reward_coin";
    return row;
}

class LuckySpin : public test::AdModulesTest {
protected:
    void SetUp() override {
        AdModulesTest::SetUp();
        AddPackaged(10102, "LuckSpinUI");
        CommitContent();
        LoadDictionary();
    }
    // The number of spins so far is kept in the settings, and the form takes its state from it.
    // Storing it before Open chooses the case: 0 gives the free spin, 1 an ad spin and 3 makes the
    // next spin the gift.
    void StoreSpins(int n) { Get<gf::SettingComponent>()->SetInt(LuckSpinUI::kHAS_SPIN_TIMES, n); }
    // The default of -1 keeps a count that was never stored apart from a stored 0.
    int StoredSpins() { return Get<gf::SettingComponent>()->GetInt(LuckSpinUI::kHAS_SPIN_TIMES, -1); }
    LuckSpinUI* Open() { return OpenForm<LuckSpinUI>(10102); }
    static bool Shown(const eng::Ref<eng::Button>& b) { return b && b->gameObject()->activeSelf(); }
    /// Spins until the wheel has stopped and the popup (or the gift) is out.
    void WaitForStop(LuckSpinUI* spin) {
        ASSERT_TRUE(StepUntil([&] { return spin->StoppedCell() && Popup(); }, 10));
    }
};

TEST_F(LuckySpin, TheFreeFirstSpinTurnsTheWheelPaysItsCellAndOffersTheAdSpin) {
    LoadModules();
    StoreSpins(0);
    LuckSpinUI* spin = Open();
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(Shown(spin->FreeButton));
    EXPECT_FALSE(Shown(spin->BottomSpinButton));
    EXPECT_FALSE(Shown(spin->NoThanksButton));
    // The text shows 4 minus the spins made in the current round of four: 4 after 0 spins, 3 after
    // 1, 1 after 3 and 4 again after the fourth.
    EXPECT_EQ(spin->timesText->text(), "Spins left until the mystery gift: 4");
    // The cells show the module's rows in table order.
    EXPECT_EQ(spin->SpinCells[0]->m_prizeName->text(), "x300");
    EXPECT_EQ(spin->SpinCells[3]->m_prizeName->text(), "Mystery Gift");
    EXPECT_EQ(Tracked("reward_entrance").size(), 1u);

    spin->OnClickSpinFree();
    EXPECT_EQ(StoredSpins(), 1) << "counted when the spin starts";
    // The angle is taken after the spin has started and compared half a second later, to show that
    // the wheel itself turns and not just that the flag is set.
    const float before = spin->rotateTrans->eulerAngles().z;
    Step(0.5f);
    EXPECT_TRUE(spin->Spinning());
    EXPECT_NE(spin->rotateTrans->eulerAngles().z, before);
    // While it turns, every button is ignored.
    spin->OnClickSpinFree();
    spin->OnClickSpin();
    spin->OnClickClose();
    EXPECT_EQ(StoredSpins(), 1);
    EXPECT_TRUE(UIComponentExtend::HasUIForm(ui(), 10102));

    WaitForStop(spin);
    // It settles 5 to 20 degrees inside the cell it stopped on.
    Step(1.5f);
    const float z = spin->rotateTrans->eulerAngles().z;
    // Eight cells of 45 degrees share the wheel, and the cast drops the fraction. At z = 100 the
    // index is 2 and the wheel stands 10 degrees inside that cell. The bounds of 4.9 and 20.1
    // leave a tenth of a degree for rounding.
    const int index = static_cast<int>(z / 45);
    EXPECT_EQ(spin->SpinCells[index].get(), spin->StoppedCell());
    EXPECT_GE(z - 45 * index, 4.9f);
    EXPECT_LE(z - 45 * index, 20.1f);
    // The row is taken from the cell before the popup is claimed, so that the popup, the player's
    // record and the cell are all compared with the same prize.
    const RewardRow paid = spin->StoppedCell()->Data();
    ASSERT_NE(paid, nullptr);
    EXPECT_NE(paid->ItemId(), LuckSpinUI::GiftItemId);
    EXPECT_EQ(Popup()->Data()->Count, paid->Num());
    EXPECT_TRUE(spin->Spinning()) << "until the popup closes";
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(Count(paid->ItemId()), paid->Num());
    EXPECT_FALSE(spin->Spinning());
    EXPECT_EQ(spin->timesText->text(), "Spins left until the mystery gift: 3");
    // The bar is full after three spins, since the fourth is the gift itself; one spin therefore
    // fills a third.
    EXPECT_NEAR(spin->gameProcess->CurrentProgress(), 1.0f / 3, 1e-3f);
    EXPECT_FALSE(Shown(spin->FreeButton));
    EXPECT_TRUE(Shown(spin->BottomSpinButton));
}

TEST_F(LuckySpin, AnAdSpinPaysOncePerPaidAdAndNotAfterTheFormClosed) {
    LoadModules();
    // One stored spin means that the free one is used up, so the form opens with the ad button.
    StoreSpins(1);
    LuckSpinUI* spin = Open();
    ASSERT_TRUE(Shown(spin->BottomSpinButton));
    auto* ad = spin->BottomSpinButton->gameObject()->GetComponent<ButtonAd>();
    ASSERT_NE(ad, nullptr);
    spin->BottomSpinButton->Press();  // the button's click: the ad button requests, the form waits
    ASSERT_TRUE(StepUntil([&] { return spin->Spinning(); }, 20)) << "the paid ad starts a spin";
    EXPECT_EQ(Tracked("reward_game").size(), 1u);
    WaitForStop(spin);
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(StoredSpins(), 2);

    // An ad that pays after the form closed spins nothing.
    spin->OnClickClose();
    Step(kDt);
    EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), 10102));
    // The form's object can still be called once it is closed, as an ad that finishes late would
    // do. The count has to stay at 2, because a spin started now would have no wheel on show.
    spin->OnRewardAdPaid();
    EXPECT_EQ(StoredSpins(), 2);
    EXPECT_TRUE(logs->Contains("an ad paid after the form closed"));
}

TEST_F(LuckySpin, AnAdPaidDuringASpinSpinsOnceThatSpinHasPaid) {
    LoadModules();
    StoreSpins(1);
    LuckSpinUI* spin = Open();
    spin->OnRewardAdCallBack();
    Step(0.5f);
    // This payment arrives while the wheel is turning. It is kept rather than lost, but the stored
    // count shows that it has not started a spin yet.
    spin->OnRewardAdCallBack();
    EXPECT_EQ(StoredSpins(), 2) << "one spin at a time";
    WaitForStop(spin);
    // Closing the popup ends the first spin and starts the waiting one in the same go, so the
    // count is already 3 on the next line.
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(StoredSpins(), 3) << "the second paid ad spins now";
    EXPECT_TRUE(spin->Spinning());
    ASSERT_TRUE(StepUntil([&] { return Popup() != nullptr; }, 10));
    ASSERT_TRUE(ClaimPopup());
    // The kept payment is used up by one spin: after this claim the wheel rests and the count
    // stays at 3.
    EXPECT_FALSE(spin->Spinning());
    EXPECT_EQ(StoredSpins(), 3);
}

TEST_F(LuckySpin, EveryFourthSpinOpensTheGiftAndPaysItsCoinsAfterTheAnimation) {
    LoadModules();
    // With three spins stored, the next one is the fourth and has to stop on the gift.
    StoreSpins(3);
    LuckSpinUI* spin = Open();
    EXPECT_EQ(spin->timesText->text(), "Spins left until the mystery gift: 1");
    spin->OnRewardAdCallBack();
    ASSERT_TRUE(StepUntil([&] { return spin->giftAnimationGO->activeSelf(); }, 10));
    EXPECT_EQ(spin->StoppedCell()->Id(), LuckSpinUI::GiftItemId);
    eng::TrackEntry open = spin->giftAnimation->AnimationState().GetCurrent(0);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->animationName(), "open");
    // The gift's opening animation plays first, and the popup follows within the second allowed
    // below.
    EXPECT_EQ(Popup(), nullptr);
    ASSERT_TRUE(StepUntil([&] { return Popup() != nullptr; }, 1.0f));
    EXPECT_EQ(Popup()->Data()->ItemId, 1);
    EXPECT_EQ(Popup()->Data()->Count, spin->StoppedCell()->Data()->Num());
    EXPECT_EQ(StoredSpins(), 4);
    EXPECT_EQ(spin->timesText->text(), "Spins left until the mystery gift: 4");
    // The fourth spin starts a new round, so the bar is empty again and the text is back at 4.
    EXPECT_NEAR(spin->gameProcess->CurrentProgress(), 0.0f, 1e-3f);
    // The balance is read with the popup already open, because the coins are added when it is
    // claimed and not when it appears.
    const int coins = Count(1);
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(Count(1), coins + spin->StoppedCell()->Data()->Num());
    EXPECT_FALSE(spin->giftAnimationGO->activeSelf());
    // Claiming also clears the animation track, so the next gift does not begin with the old
    // animation still set.
    EXPECT_EQ(spin->giftAnimation->AnimationState().GetCurrent(0), nullptr);
    EXPECT_FALSE(spin->Spinning());
}

TEST_F(LuckySpin, APrizeWithNoCellStopsOnTheGiftCellAndPaysIt) {
    // Nine rows for eight cells: the ninth, far heavier than the rest, is not on the wheel.
    std::vector<std::string> rewards;
    // The first eight rows have weight 0, so the draw falls on the ninth. Row 2 is the gift, item
    // 1001, and its amount of 100 * 2 = 200 is what the popup must show at the end.
    for (int i = 1; i <= 8; ++i) rewards.push_back(Prize(i, i == 2 ? 1001 : 1, 0, 100 * i));
    rewards.push_back("|9|1|2|1000000|50|reward_diamond");
    LoadModules({"|1|1|LuckySpin|1|1|0|0|p|10102"}, rewards);
    // This makes the coming spin the second, so it is the missing cell and not the count of four
    // that leads to the gift.
    StoreSpins(1);
    LuckSpinUI* spin = Open();
    spin->OnRewardAdCallBack();
    // A wheel that waited for a cell of the drawn item would turn for ever here, because no cell
    // holds item 2.
    ASSERT_TRUE(StepUntil([&] { return spin->StoppedCell() != nullptr; }, 10)) << "the wheel stops";
    EXPECT_TRUE(logs->Contains("has no cell on the wheel"));
    EXPECT_EQ(spin->StoppedCell()->Id(), LuckSpinUI::GiftItemId);
    ASSERT_TRUE(StepUntil([&] { return Popup() != nullptr; }, 4));
    EXPECT_EQ(Popup()->Data()->Count, 200);
}

TEST_F(LuckySpin, TheFirstCellOfTheDrawnItemToPassThePointerIsPaid) {
    // Every cell holds coins: whichever passes the pointer first after a second is paid, at its amount.
    std::vector<std::string> rewards;
    // Only row 1 can be drawn, but the wheel looks for its item and all eight cells hold item 1. A
    // stop on the cell of row 3 pays 300, not the 100 of row 1.
    for (int i = 1; i <= 8; ++i) rewards.push_back(Prize(i, 1, i == 1 ? 1 : 0, 100 * i));
    LoadModules({"|1|1|LuckySpin|1|1|0|0|p|10102"}, rewards);
    StoreSpins(1);
    LuckSpinUI* spin = Open();
    spin->OnRewardAdCallBack();
    WaitForStop(spin);
    // The amount is compared with the cell that stopped, since the drawn row says nothing about
    // which cell that is.
    EXPECT_EQ(Popup()->Data()->Count, spin->StoppedCell()->Data()->Num());
}

}  // namespace
