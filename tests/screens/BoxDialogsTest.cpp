// The box-of-cash and box-of-diamonds dialogs: the amounts they offer and what their buttons leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/ButtonAd.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "screens/UIBoxOfCash.h"
#include "screens/UIBoxOfDiamond.h"
#include "world/PropsFixture.h"
#include "world/RewardedProps.h"

namespace test {
namespace {

using namespace RKGame;

// Boots the props world and lets each test open a box dialog, by walking the boss into a spawned
// box or by opening the form directly, then press its buttons and look at what remains.
class BoxDialogsTest : public PropsWorld {
protected:
    void SetUp() override {
        PropsWorld::SetUp();
        BootWorld();
    }
    // Replaces the set of open pads. The list is fetched anew on every turn because unlocking the
    // front pad changes it, and it may be null as well as empty.
    static void OpenPads(const std::vector<int>& ids) {
        while (Floor().UnlockBuildings() && !Floor().UnlockBuildings()->empty())
            Floor().UnlockBuilding(*Floor().UnlockBuildings()->front());
        for (int id : ids) {
            auto pad = UnlockBuildingData::Create(id);
            Floor().SetPaid(*pad, 10);  // the offer reads the full price, not what is left
            Floor().AddUnlockBuilding(pad);
        }
    }
};

// The offer is 4/5 of the lowest price: pads 500, 300 and 800 give 300 * 4 / 5 = 240. With no pad
// open the lift gives 2000 * 4 / 5 = 1600, shown as x1.6k. Pad 999 has no record, so it is logged
// and passed over, leaving 800 * 4 / 5 = 640.
TEST_F(BoxDialogsTest, TheCashOfferIsFourFifthsOfTheCheapestOpenPadOrOfTheLift) {
    struct Case {
        std::vector<int> pads;
        int amount;
        const char* label;
    };
    // Pads 101, 102, 103 are priced 500, 300, 800; the lift 2000.
    for (const Case& c : {Case{{101, 102, 103}, 240, "x240"}, Case{{101}, 400, "x400"}, Case{{}, 1600, "x1.6k"},
                          Case{{103, 999}, 640, "x640"}}) {
        SCOPED_TRACE(c.label);
        OpenPads(c.pads);
        auto* box = Spawn<BoxOfCash>(propIds::Cash, {2, 0, 2});
        ASSERT_NE(box, nullptr);
        box->TriggerEnter(BossCollider());
        Advance(0.2f);
        auto* dialog = Form<UIBoxOfCash>(10011);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->CashToGet(), c.amount);
        EXPECT_EQ(dialog->cashText->text(), c.label);
        dialog->transform()->Find("Panel/CloseButton")->GetComponent<eng::Button>()->Press();
        Advance(0.5f);
        EXPECT_FALSE(IsOpen(10011));
        // Refusing leaves the box standing.
        EXPECT_EQ(LiveUnits(propIds::Cash), 1);
        // Recycled so that the next row again counts exactly one live box.
        box->DoRecycle();
        Advance(0.5f);
    }
    EXPECT_TRUE(logs->Contains("open pad 999 has no layout record"));
}

TEST_F(BoxDialogsTest, TheDiamondOfferIsThirtyAndItsDataComesFromTheOpening) {
    // A list and not a sum, so a reward paid twice would show as two entries.
    std::vector<int> rewards;
    int closes = 0;
    UIComponentExtend::OpenUIForm(GameEntry::UI(), 10013,
                                  UIBoxOfDiamondData::Create([&](int n) { rewards.push_back(n); }, [&] { ++closes; }));
    Advance(0.2f);
    auto* dialog = Form<UIBoxOfDiamond>(10013);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->cashText->text(), "x30");
    // What the asset's rewarded-ad button raises when its ad pays and closes (the pay heard twice).
    auto* adButton = dialog->transform()->Find("Panel/AdButton")->GetComponent<ButtonAd>();
    ASSERT_NE(adButton, nullptr);
    EXPECT_EQ(adButton->placement, "tarnwick_jewels_case_R");
    adButton->OnAdRewarded.Invoke();
    adButton->OnAdRewarded.Invoke();
    adButton->OnAdClosed.Invoke();
    Advance(0.5f);
    // Two reward events pay once, and the close that follows a reward does not count as a refusal.
    EXPECT_EQ(rewards, std::vector<int>{30});
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(IsOpen(10013));

    // Opened again with user data of another kind: the last opening's callbacks stay.
    UIComponentExtend::OpenUIForm(GameEntry::UI(), 10013, std::string("nothing"));
    Advance(0.2f);
    dialog = Form<UIBoxOfDiamond>(10013);
    ASSERT_NE(dialog, nullptr);
    eng::Button* close = dialog->transform()->Find("Panel/CloseButton")->GetComponent<eng::Button>();
    // The second press falls on a dialog that is already closing, and the close callback must
    // still run once.
    close->Press();
    close->Press();
    Advance(0.5f);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(rewards, std::vector<int>{30});
}

}  // namespace
}  // namespace test
