// The mini-games as a player reaches them, by touches only: the entries come up on the main screen
// with the second floor, and each mini-game opened from there pays its prizes into the saved record.
#include <gtest/gtest.h>

#include <string>

#include "PlaythroughDriver.h"
#include "ads/AdModuleEntries.h"
#include "ads/LuckSpinUI.h"
#include "ads/OpenChestDialog.h"
#include "ads/ScratchCardUI.h"
#include "ads/TreasureUI.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScratchCardMask.h"
#include "ui/GeneralRewardDialog.h"
#include "ui/UIComponentExtend.h"

namespace test {
namespace {

using namespace RKGame;

class AdModulesPlayTest : public PlaythroughDriver {
protected:
    static RadicalAdModules* Entries() {
        UGuiForm* main = UIComponentExtend::GetUIForm(GameEntry::UI(), 10000);
        if (!main) return nullptr;
        auto found = main->gameObject()->GetComponentsInChildren<RadicalAdModules>(true);
        return found.empty() ? nullptr : found.front();
    }
    static eng::GameObject* Entry(AdModuleEnum kind) {
        RadicalAdModules* entries = Entries();
        if (!entries) return nullptr;
        for (const auto& e : entries->allAdModuleEntrys)
            if (e && e->ModuleType == kind && e->gameObject()->activeInHierarchy()) return e->gameObject();
        return nullptr;
    }
    static int ShownEntries() {
        int n = 0;
        for (int kind = 1; kind <= 5; ++kind) n += Entry(static_cast<AdModuleEnum>(kind)) != nullptr;
        return n;
    }
    template <class T>
    static T* Form(int id) {
        return dynamic_cast<T*>(UIComponentExtend::GetUIForm(GameEntry::UI(), id));
    }
    static GeneralRewardDialog* Popup() { return Form<GeneralRewardDialog>(10103); }
    static eng::GameObject* Child(eng::Component* c, const char* path) {
        eng::Transform* t = c ? c->transform()->Find(path) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    /// What the player holds; diamonds are the player's diamonds.
    static int Items(int id) {
        return id == 2 ? ProxyManager::UserProxy()->Diamond() : ProxyManager::ItemProxy()->ItemCount(id);
    }

    /// Taps an entry and waits for its form.
    template <class T>
    T* OpenFromMainScreen(AdModuleEnum kind, int form) {
        eng::GameObject* entry = Entry(kind);
        EXPECT_NE(entry, nullptr) << "entry " << static_cast<int>(kind);
        if (!entry || !TapObject(entry)) return nullptr;
        Wait([&] { return Form<T>(form) != nullptr; }, 60);
        Wait([] { return false; }, 20);  // let it grow in
        return Form<T>(form);
    }
    /// Waits for the reward popup and taps its button; the amount it put into the record.
    int ClaimPopup(float seconds = 20) {
        if (!Wait([] { return Popup() != nullptr; }, static_cast<int>(seconds / kDt))) {
            ADD_FAILURE() << "no reward popup";
            return 0;
        }
        Wait([] { return false; }, 20);
        const int item = Popup()->Data()->ItemId, count = Popup()->Data()->Count;
        const int before = Items(item);
        EXPECT_TRUE(TapObject(Child(Popup(), "Container/GetButton")));
        Wait([] { return Popup() == nullptr; }, 60);
        EXPECT_EQ(Items(item), before + count) << "item " << item;
        paid[item] += count;
        return count;
    }
    void Close(eng::Component* form) {
        ASSERT_TRUE(TapObject(Child(form, "Panel/CloseButton")));
        Wait([] { return false; }, 10);
    }
    /// The finger pressed at `from`, moved to `to` in steps, then lifted.
    void Swipe(eng::Vector2 from, eng::Vector2 to, int steps = 8) {
        eng::Input::Inject().TouchDown(kFinger, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            eng::Input::Inject().TouchMove(kFinger, from + (to - from) * (float(i) / float(steps)));
            Frame();
        }
        eng::Input::Inject().TouchUp(kFinger);
        Frame();
    }
    std::map<int, int> paid;
};

TEST_F(AdModulesPlayTest, TheEntriesComeWithTheSecondFloorAndEveryMiniGamePaysIntoTheRecord) {
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    ASSERT_NE(Entries(), nullptr);
    EXPECT_EQ(ShownEntries(), 0) << "nothing on the first floor";
    ASSERT_TRUE(PlayUntil([&] { return GM().currentLevelNumber() == 2 && InPlay(); })) << Report();
    Wait([] { return false; }, 30);
    ASSERT_EQ(ShownEntries(), 5);

    // The lucky spin: the free spin, then one for an ad.
    auto* spin = OpenFromMainScreen<LuckSpinUI>(AdModuleEnum::LuckySpin, 10102);
    ASSERT_NE(spin, nullptr);
    ASSERT_TRUE(TapObject(spin->FreeButton->gameObject()));
    EXPECT_GT(ClaimPopup(), 0);
    Wait([&] { return !spin->Spinning(); }, 30);
    ASSERT_TRUE(TapObject(spin->BottomSpinButton->gameObject()));
    EXPECT_GT(ClaimPopup(40), 0);
    EXPECT_EQ(spin->TotalSpinTimes(), 2);
    Wait([&] { return !spin->Spinning(); }, 30);
    Close(spin);

    // The nine-box: its free chests pay at once.
    auto* box = OpenFromMainScreen<TreasureChest9UI>(AdModuleEnum::NineBox, 10101);
    ASSERT_NE(box, nullptr);
    const int free = box->RemainLuckyTime();
    for (int i = 0; i < free; ++i) ASSERT_TRUE(TapObject(box->Chest(i)->gameObject()));
    EXPECT_EQ(box->FlopCount(), free);
    Close(box);

    // The scratch card: an ad unlocks it, the finger rubs it off, the popup pays.
    auto* card = OpenFromMainScreen<ScratchCardUI>(AdModuleEnum::Scratch, 10104);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(TapObject(card->btnUnlock->gameObject()));
    ASSERT_TRUE(Wait([&] { return !card->unlockGo->activeSelf(); }, 40 * 45)) << "the ad unlocks the card";
    eng::Vector3 c[4];
    card->scratchCard->rectTransform()->GetWorldCorners(c);
    for (float y = c[1].y - 6; y > c[0].y && !card->Finished(); y -= 16) Swipe({c[0].x + 2, y}, {c[2].x - 2, y});
    EXPECT_TRUE(card->Finished());
    EXPECT_EQ(ClaimPopup(), card->Prize()->Num());
    Close(card);

    // The big treasure: one ad opens it.
    auto* big = OpenFromMainScreen<BigTreasureUI>(AdModuleEnum::BigBox, 10105);
    ASSERT_NE(big, nullptr);
    ASSERT_TRUE(TapObject(big->OpenButton->gameObject()));
    EXPECT_GT(ClaimPopup(40), 0);
    Close(big);

    // The open chest: after the shuffle a tapped chest opens for an ad and pays at once.
    auto* chests = OpenFromMainScreen<OpenChestDialog>(AdModuleEnum::OpenChest, 10106);
    ASSERT_NE(chests, nullptr);
    ASSERT_TRUE(Wait([&] { return chests->Stage() == ChestBallStatus::Idle; }, 10 * 45));
    Wait([] { return false; }, 5);
    const int coins = Items(1), diamonds = Items(2);
    ASSERT_TRUE(TapObject(chests->Chest(1)->gameObject()));
    ASSERT_TRUE(Wait([&] { return chests->OpenedCount() == 1; }, 40 * 45));
    const RewardRow prize = chests->Chest(1)->Reward();
    EXPECT_EQ(Items(prize->ItemId()), (prize->ItemId() == 1 ? coins : diamonds) + prize->Num());
    paid[prize->ItemId()] += prize->Num();
    Close(chests);

    // Everything paid is in the saved record after a restart.
    const int coinsNow = Items(1), diamondsNow = Items(2);
    EXPECT_GT(paid[1] + paid[2], 0);
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    EXPECT_EQ(Items(1), coinsNow);
    EXPECT_EQ(Items(2), diamondsNow);
    EXPECT_EQ(ShownEntries(), 5) << "the second floor shows them at once";
}

}  // namespace
}  // namespace test
