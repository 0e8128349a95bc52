// The diamond store as the HUD's store button opens it: its watch-for-diamonds button pays and locks,
// and the store closes again.
#include "AdsFixture.h"

#include "ads/IAPDiamondAdButton.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "support/Packaged.h"

using namespace RKGame;

namespace {

class DiamondStore : public test::AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        AddForm(10015, "UIIAPStore", test::FormRow{.mutex = true},
                test::PackagedResource("Prefabs/UI/UIIAPStore#10015.prefab"));
        resources.Write("SpriteAtlas/Main#40003.png", test::PackagedResource("SpriteAtlas/Main#40003.png"));
        AddAsset(40003, "Main", "SpriteAtlas", "spriteatlas",
                 test::PackagedResource("SpriteAtlas/Main#40003.spriteatlas"));
        // AdsTest::SetUp has already committed its own content, so the form and atlas added here
        // need a commit of their own.
        CommitContent();
        // The clock stands still from here on, so the countdown text does not depend on how many
        // frames the ad takes. The base TearDown returns to the system clock.
        eng::WallClock::SetFixed(1'767'355'200'000);
        ZNAdManager::Instance();
        RunFrames(1);
    }
};

TEST_F(DiamondStore, TheStoresAdButtonPaysItsDiamondsThenLocksAndTheStoreCloses) {
    UIComponentExtend::OpenUIForm(ui(), UIFormType::IAPStoreUI, {}, true);
    RunFrames(4, kDt);
    UGuiForm* store = UIComponentExtend::GetUIForm(ui(), static_cast<int>(UIFormType::IAPStoreUI));
    ASSERT_NE(store, nullptr);
    eng::Transform* node = store->transform()->Find("Panel/DiamondAdButton");
    ASSERT_NE(node, nullptr);
    auto* button = node->GetComponent<IAPDiamondAdButton>();
    ASSERT_NE(button, nullptr);
    // A count of 0 would let the balance check after the ad pass without anything having been
    // paid.
    ASSERT_GT(button->diamondCount, 0);
    ASSERT_NE(button->diamondText.get(), nullptr);
    EXPECT_EQ(button->diamondText->text(), std::to_string(button->diamondCount));
    EXPECT_TRUE(button->IsInAdState());
    EXPECT_TRUE(button->adText->gameObject()->activeSelf());
    EXPECT_FALSE(button->timeText->gameObject()->activeSelf());
    auto* icon = node->Find("Icon")->GetComponent<eng::Image>();
    EXPECT_NE(icon->sprite(), nullptr);  // from the main atlas

    node->GetComponent<eng::Button>()->Press();
    RunUntilIdle();
    // Comparing with the whole balance works because the player starts without diamonds.
    EXPECT_EQ(ProxyManager::UserProxy()->Diamond(), button->diamondCount);
    EXPECT_EQ(SdkRequests(884001), 1);
    EXPECT_FALSE(button->IsInAdState());
    // The lock shows its full eight hours, as no clock time has passed since the reward.
    EXPECT_EQ(button->timeText->text(), "08:00:00");
    EXPECT_TRUE(button->timeText->gameObject()->activeSelf());

    store->transform()->Find("Panel/CloseButton")->GetComponent<eng::Button>()->Press();
    RunFrames(4, kDt);
    EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), static_cast<int>(UIFormType::IAPStoreUI)));
}

}  // namespace
