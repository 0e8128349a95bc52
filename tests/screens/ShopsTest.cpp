// The vehicle and skin shops in the packaged game, as a player touches them: opened from the HUD's
// buttons, their cards' looks, buying with coins and diamonds, the free diamonds for an ad, using and
// switching, and what the boss rides and wears after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/IAPDiamondButton.h"
#include "data/DRTransportation.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Transform.h"
#include "framework/DataTable.h"
#include "framework/SettingComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "screens/SkinButton.h"
#include "screens/SkinDialogUI.h"
#include "screens/TransportButton.h"
#include "screens/TransportationUI.h"
#include "screens/UIMainForm.h"
#include "shell/AtlasID.h"
#include "shell/Constant.h"
#include "shell/PoolPrefabBase.h"
#include "shell/SpriteAtlasManager.h"
#include "ui/GlobalToast.h"
#include "ui/UIComponentExtend.h"
#include "world/PlaythroughDriver.h"
#include "world/actors/BossAccessories.h"
#include "world/actors/CarryItemHelper.h"

namespace test {
namespace {

using namespace RKGame;
using State = TransportationItemUIType;

// Brings a saved player to a chosen level, opens a shop from the HUD and taps its cards, then
// compares the card states with the player's record, the boss in the world and the tracking lines
// in the log. Vehicles and skins have separate dialogs, but their cards share ShopItemUI, which
// lets some tests treat both alike. Coins and diamonds are set just before a tap, so that each
// purchase starts from a known balance. Dialogs must be settled before they are touched and closed
// before the HUD is used again. The long test near the end sets nothing by hand and earns
// everything through play.
class ShopsTest : public PlaythroughDriver {
protected:
    /// A saved player on `level`, launched again so the HUD shows what the record unlocks.
    void LaunchOnLevel(int level) {
        // An ASSERT that fails inside a helper only leaves the helper; this wrapper makes the
        // caller stop as well.
        ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
        ProxyManager::UserProxy()->SetLevel(level);
        GM().EnterNewLevel(false);
        // The new level has to be reached and in play before the second launch, which reads the
        // saved player back.
        ASSERT_TRUE(Wait([&] { return GM().currentLevelNumber() == level && InPlay(); }, 3000)) << Report();
        ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    }
    static void SetCoins(int n) { ProxyManager::ItemProxy()->SetItemCount(ItemProxy::kCoinId, n); }
    // Read from the game's own table, row 1, so tests that need exactly the price or one coin less
    // follow a change of price.
    static int ScooterPrice() {
        return GameEntry::DataTable()->GetDataTable<DRTransportation>()->GetDataRow(1)->Price();
    }
    // The record is changed by a difference, which may be negative: going from 100 to 59 adds -41.
    static void SetDiamonds(int n) { User().AddDiamond(n - User().Diamond()); }
    static UserProxy& User() { return *ProxyManager::UserProxy(); }

    static UIMainForm* Hud() {
        return UIComponentExtend::GetUIForm<UIMainForm>(GameEntry::UI(), UIFormType::UIMainForm);
    }
    // A form that is loaded but hidden counts as closed, and the caller gets null for it.
    template <class T>
    static T* Open(UIFormType id) {
        auto* form = UIComponentExtend::GetUIForm<T>(GameEntry::UI(), id);
        return form && form->gameObject()->activeInHierarchy() ? form : nullptr;
    }
    static bool IsOpen(UIFormType id) { return Open<UGuiForm>(id) != nullptr; }
    // Forms whose logic is not a BaseDialog are passed over, so an open form alone does not count
    // as a dialog.
    static bool AnyDialogOpen() {
        for (gf::UIForm* form : GameEntry::UI()->GetAllLoadedUIForms())
            if (dynamic_cast<BaseDialog*>(form->Logic()) && form->gameObject()->activeInHierarchy()) return true;
        return false;
    }

    /// Taps and lets a dialog that opens grow in before it is touched.
    void TapAndSettle(eng::Component* c) {
        ASSERT_NE(c, nullptr);
        ASSERT_TRUE(TapObject(c->gameObject())) << c->gameObject()->name() << " is not shown";
        for (int i = 0; i < 30; ++i) Frame();
    }
    void TapChild(eng::Component* form, const char* path) {
        eng::Transform* t = form ? form->transform()->Find(path) : nullptr;
        ASSERT_NE(t, nullptr) << path;
        TapAndSettle(t);
    }
    // Null means that the tap did not open the shop. The HUD must already be loaded, since its
    // button is used without a check.
    TransportationUI* OpenVehicles() {
        TapAndSettle(Hud()->btnTransport.get());
        return Open<TransportationUI>(UIFormType::UITransport);
    }
    SkinDialogUI* OpenSkins() {
        TapAndSettle(Hud()->btnSkin.get());
        return Open<SkinDialogUI>(UIFormType::SkinDialogUI);
    }
    void Close(eng::Component* dialog) {
        TapChild(dialog, "Panel/CloseButton");
        // Comes on top of the thirty frames of TapAndSettle, so the closing animation has ended
        // when the caller looks.
        for (int i = 0; i < 10; ++i) Frame();
    }

    // Keeps the order of the cards, so one comparison covers the whole shop, including cards that
    // should not have changed.
    static std::vector<State> States(const std::vector<eng::Ref<TransportationItemUI>>& cards) {
        std::vector<State> out;
        for (const auto& c : cards) out.push_back(c->State());
        return out;
    }
    static std::vector<State> States(const std::vector<eng::Ref<SkinItemUI>>& cards) {
        std::vector<State> out;
        for (const auto& c : cards) out.push_back(c->State());
        return out;
    }
    static bool Draws(const eng::Ref<eng::Image>& image, int atlas, const char* sprite) {
        // Compares the sprite object with the one the atlas manager hands out, not just its name.
        // The check for a sprite comes first, so that an empty image cannot match a lookup that
        // found nothing.
        return image && image->sprite() && image->sprite() == SpriteAtlasManager::Instance().GetSprite(atlas, sprite);
    }
    // Reads the object's own switch, whereas Open asks whether the form is active together with
    // its parents.
    static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
    static std::vector<std::string> BuffTexts(const ShopItemUI& card) {
        std::vector<std::string> out;
        for (const auto& line : card.buffItemUIs) out.push_back(line->buffText->text());
        return out;
    }

    /// The asset the boss was made from, and the vehicle he sits on (0 on foot).
    static int BossModel() {
        Boss* boss = TheBoss();
        auto* pooled = boss ? boss->GetComponent<PoolPrefabBase>() : nullptr;
        // Without a boss or a pooled asset the result is -1, which is none of the models the tests
        // expect.
        return pooled ? pooled->AssetId : -1;
    }
    // Besides giving the id, each call checks that the vehicle is visible and that the boss hangs
    // below it in the hierarchy. A missing boss also gives 0, the same as walking.
    static int Ridden() {
        Boss* boss = TheBoss();
        Transportation* vehicle = boss ? boss->curTransportation() : nullptr;
        if (!vehicle) return 0;
        EXPECT_TRUE(vehicle->gameObject()->activeInHierarchy());
        EXPECT_TRUE(boss->transform()->IsChildOf(vehicle->transform())) << "the vehicle carries the boss";
        return vehicle->Id();
    }
    int Tracked(const std::string& event) const {
        int n = 0;
        // The comma after the name keeps longer names out: counting "transport_popup" does not
        // pick up a line for "transport_popup_show". Lines that merely mention an event without
        // the record mark at their start are not counted.
        for (auto& e : logs->entries())
            n += e.message.rfind("【RECORD】", 0) == 0 && e.message.find("event=" + event + ",") != std::string::npos;
        return n;
    }
    /// Taps the offer's ad button and waits for the ad to play out and pay.
    void WatchTheOffer(int diamondsBefore) {
        auto* offer = Open<UGuiForm>(UIFormType::AdDialog);
        ASSERT_NE(offer, nullptr);
        TapChild(offer, "Panel/AdButton");
        // Both conditions are needed: the 20 diamonds must be booked and the loading screen gone,
        // or the next tap could land on that screen. The balance must be exactly 20 higher, so the
        // caller passes the amount from before the ad.
        ASSERT_TRUE(
            Wait([&] { return User().Diamond() == diamondsBefore + 20 && !IsOpen(UIFormType::LoadingUI); }, 900))
            << Report();
        for (int i = 0; i < 20; ++i) Frame();
    }
};

TEST_F(ShopsTest, EachShopOpensFromItsHudButtonWhosePointingHandGoesAfterTheFirstOpening) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    UIMainForm* hud = Hud();
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->btnTransport->IsGuideShowing());
    EXPECT_TRUE(hud->btnSkin->IsGuideShowing());
    // The setting is written by hand, and the button shows the badge once its state is refreshed.
    GameEntry::Setting()->SetBool(Constant::Setting::HasUnlockNewTransportation, true);
    hud->RefreshTransportButtonState();
    EXPECT_TRUE(hud->btnTransport->newIcon->gameObject()->activeSelf());

    // Out of play (a guide running) the buttons do nothing.
    GM().SetGameState(GameState::Guide);
    TapAndSettle(hud->btnTransport.get());
    EXPECT_FALSE(IsOpen(UIFormType::UITransport));
    GM().SetGameState(GameState::Playing);

    TransportationUI* vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr);
    EXPECT_FALSE(hud->btnTransport->IsGuideShowing());
    ASSERT_EQ(vehicles->transportationItemUIs.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // The hand belongs to card 1, the scooter, which is for sale; the badge belongs to card 3,
        // the vehicle unlocked on floor 5.
        const auto& card = vehicles->transportationItemUIs[i];
        EXPECT_EQ(IsHandShowing(card->guideHand.get()), i == 1) << i;
        EXPECT_EQ(Shown(card->NewImage), i == 3) << i << ": the badge marks the vehicle of this floor";
    }
    // The hand points at the buy button beside the price, never over its figures, all along its bobbing.
    const ShopItemUI& forSale = *vehicles->transportationItemUIs[1];
    ASSERT_TRUE(forSale.guideHand && forSale.cashText);
    ASSERT_FALSE(forSale.cashText->text().empty());
    // World corners run from bottom left over top left to top right. The figures are centred in a
    // box wider than they are, so their right end is worked out: a box from 100 to 200 with a
    // local width of 50 gives 2 per unit, and a preferred width of 20 then ends at 150 + 20 = 170.
    // The hand must start right of that, or lie wholly below or above the box.
    auto beside = [&] {
        eng::Vector3 hand[4], price[4];
        forSale.guideHand->GetWorldCorners(hand);
        eng::RectTransform* box = forSale.cashText->rectTransform();
        box->GetWorldCorners(price);
        const float perUnit = (price[2].x - price[0].x) / box->rect().width;
        const float figuresEnd = (price[0].x + price[2].x) / 2 + forSale.cashText->preferredWidth() * perUnit / 2;
        return hand[0].x >= figuresEnd || hand[1].y <= price[0].y || hand[0].y >= price[1].y;
    };
    int frames = 0;
    bool clear = true;
    // Wait serves as a sampler here: the condition measures once per call and turns true on call
    // 41, within the limit of 60. A single bad frame leaves the flag false for good.
    Wait(
        [&] {
            clear = clear && beside();
            return ++frames > 40;
        },
        60);
    EXPECT_TRUE(clear);
    // One opening was counted, so the tap made during the guide left no record.
    EXPECT_EQ(Tracked("main_transport_click"), 1);
    EXPECT_EQ(Tracked("transport_popup_show"), 1);
    Close(vehicles);
    EXPECT_FALSE(IsOpen(UIFormType::UITransport));
    EXPECT_FALSE(hud->btnTransport->IsGuideShowing());
    EXPECT_FALSE(hud->btnTransport->newIcon->gameObject()->activeSelf());
    // The badge comes back when a new floor unlocks the next vehicle; the hand does not.
    User().AddLevel(1);
    hud->RefreshTransportButtonState();
    EXPECT_FALSE(hud->btnTransport->newIcon->gameObject()->activeSelf()) << "floor 6 unlocks no vehicle";
    // Floor 7 unlocks the truck, so the HUD badge returns, and in the shop the badge moves from
    // card 3 to card 4.
    User().AddLevel(1);
    hud->RefreshTransportButtonState();
    EXPECT_TRUE(hud->btnTransport->newIcon->gameObject()->activeSelf());
    EXPECT_FALSE(hud->btnTransport->IsGuideShowing());

    vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(IsHandShowing(vehicles->transportationItemUIs[i]->guideHand.get())) << i;
        EXPECT_EQ(Shown(vehicles->transportationItemUIs[i]->NewImage), i == 4) << i << ": the truck of floor 7";
    }
    Close(vehicles);

    SkinDialogUI* skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    EXPECT_FALSE(hud->btnSkin->IsGuideShowing());
    ASSERT_EQ(skins->skinItemUIs.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(IsHandShowing(skins->skinItemUIs[i]->guideHand.get()), i == 1) << i;
    EXPECT_EQ(Tracked("main_skin_popup"), 1);
    Close(skins);
    EXPECT_FALSE(IsOpen(UIFormType::SkinDialogUI));
    skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    // The skin shop drops its hand after the first visit just as the vehicle shop does.
    EXPECT_FALSE(IsHandShowing(skins->skinItemUIs[1]->guideHand.get()));
    Close(skins);
    EXPECT_FALSE(hud->btnSkin->IsGuideShowing());
}

// Both HUD hands, all along their bobbing: they touch their button and never cover its label.
TEST_F(ShopsTest, TheHudButtonsHandsTouchTheirButtonsAndLeaveTheLabelsClear) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    UIMainForm* hud = Hud();
    ASSERT_NE(hud, nullptr);
    struct Box {
        float x0, y0, x1, y1;
        // The comparisons are strict, so boxes that only share an edge do not overlap.
        bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Takes the smallest and largest corner values instead of trusting their order, so a turned or
    // mirrored hand still gives a proper box.
    auto box = [](eng::RectTransform* rect) {
        eng::Vector3 c[4];
        rect->GetWorldCorners(c);
        Box b{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const eng::Vector3& p : c)
            b = {std::min(b.x0, p.x), std::min(b.y0, p.y), std::max(b.x1, p.x), std::max(b.y1, p.y)};
        return b;
    };
    // The casts give both buttons their common base type, which the braced list needs to have a
    // single element type.
    for (ShopButton* button :
         {static_cast<ShopButton*>(hud->btnTransport.get()), static_cast<ShopButton*>(hud->btnSkin.get())}) {
        ASSERT_TRUE(button && button->IsGuideShowing());
        auto* self = button->gameObject()->GetComponent<eng::RectTransform>();
        eng::Transform* label = button->transform()->Find("Label");
        ASSERT_TRUE(self && label);
        auto* labelRect = label->gameObject()->GetComponent<eng::RectTransform>();
        ASSERT_NE(labelRect, nullptr);
        // The two flags work in opposite ways: touching the button once during the bobbing is
        // enough, but the label has to stay free in each of the 41 samples.
        bool touched = false, labelClear = true;
        int frames = 0;
        Wait(
            [&] {
                const Box hand = box(button->guideHand.get());
                touched = touched || hand.Overlaps(box(self));
                labelClear = labelClear && !hand.Overlaps(box(labelRect));
                return ++frames > 40;
            },
            60);
        EXPECT_TRUE(touched) << button->gameObject()->name();
        EXPECT_TRUE(labelClear) << button->gameObject()->name();
    }
}

TEST_F(ShopsTest, CardsShowLockedForSaleOwnedAndInUse) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    // Owned items are put into the record before the shop opens, so that its cards are built from
    // them. Vehicle 2 is only owned, while skin 3 is also worn.
    User().AddTransportation(2);
    User().AddSkin(3);
    User().UseSkin(3);
    TransportationUI* vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr);
    const auto& cards = vehicles->transportationItemUIs;
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_EQ(States(cards), (std::vector<State>{State::Using, State::Buy, State::Use, State::Buy, State::Unlock}));

    struct Look {
        const char* bg;
        bool usingShown, buyShown, useShown, lockShown;
        float alpha;
        const char* price;     ///< for sale only
        const char* currency;  ///< for sale only
        std::vector<std::string> buffs;
    };
    // One row per card in shop order: in use, for sale, owned, for sale, locked. The locked card
    // has its own background and a picture faded to 0.6. Price and currency are compared only
    // where a price is given.
    const Look looks[] = {
        {"re3", true, false, false, false, 1, nullptr, nullptr, {}},
        {"re1", false, true, false, false, 1, "800", "cash", {"+10%"}},
        {"re1", false, false, true, false, 1, nullptr, nullptr, {"+15%", "+2"}},
        {"re1", false, true, false, false, 1, "7.5k", "cash", {"+20%", "+10%"}},
        {"re2", false, false, false, true, 0.6f, nullptr, nullptr, {"+30%", "+20%", "+4"}},
    };
    const char* pictures[] = {"vehicle_feet", "vehicle_scooter", "vehicle_cart", "vehicle_forklift", "vehicle_truck"};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TransportationItemUI& card = *cards[i];
        const Look& l = looks[i];
        EXPECT_TRUE(Draws(card.bgImage, AtlasID::Transportation, l.bg));
        EXPECT_EQ(Shown(card.BottomImageUsing), l.usingShown);
        EXPECT_EQ(Shown(card.BottomImageBuy), l.buyShown);
        EXPECT_EQ(Shown(card.BottomImageUse), l.useShown);
        EXPECT_EQ(Shown(card.LockImage), l.lockShown);
        EXPECT_FLOAT_EQ(card.transportImage->color().a, l.alpha);
        EXPECT_TRUE(Draws(card.transportImage, AtlasID::Transportation, pictures[i]));
        if (l.price) {
            EXPECT_EQ(card.cashText->text(), l.price);
            EXPECT_TRUE(Draws(card.cashImage, AtlasID::Main, l.currency));
        }
        EXPECT_EQ(BuffTexts(card), l.buffs);
    }
    EXPECT_EQ(cards[4]->levelToUnlockText->text(), "Unlocks at level 7");
    // A buff line as each type reads; an unknown type leaves the line as it was.
    BuffItemUI& line = *cards[1]->buffItemUIs.front();
    struct Buff {
        int type, value;
        const char *text, *icon;
    };
    // Types 0 and 1 are percentages above 100, so 135 reads as +35% and 100 as +0%; type 2 is a
    // plain number. The order matters: the unknown type 7 must still show the "+4" and the carry
    // icon left by the entry before it.
    for (const Buff& b : {Buff{0, 100, "+0%", "speed"}, Buff{1, 135, "+35%", "cash"}, Buff{2, 4, "+4", "carry"},
                          Buff{7, 50, "+4", "carry"}}) {
        line.Init(static_cast<PlayerBuffType>(b.type), b.value);
        EXPECT_EQ(line.buffText->text(), b.text) << b.type;
        EXPECT_TRUE(Draws(line.icon, AtlasID::Transportation, b.icon)) << b.type;
    }
    // The loop has overwritten the scooter's line, so the card is refreshed and must show its own
    // buff again.
    cards[1]->RefreshUI();
    EXPECT_EQ(BuffTexts(*cards[1]), (std::vector<std::string>{"+10%"}));

    // Locked and in-use cards ignore touches.
    const int coins = 50'000;
    // A known balance makes an unwanted purchase visible as missing coins.
    SetCoins(coins);
    TapAndSettle(cards[4].get());
    TapAndSettle(cards[0].get());
    EXPECT_EQ(States(cards), (std::vector<State>{State::Using, State::Buy, State::Use, State::Buy, State::Unlock}));
    EXPECT_EQ(FloorBot::Coins(), coins);
    Close(vehicles);

    SkinDialogUI* skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    EXPECT_EQ(States(skins->skinItemUIs),
              (std::vector<State>{State::Use, State::Buy, State::Buy, State::Using, State::Buy, State::Unlock}));
    const SkinItemUI& soon = *skins->skinItemUIs[5];
    EXPECT_EQ(soon.levelToUnlockText->text(), "Coming soon");
    // The picture is fully transparent for this skin, unlike a locked vehicle, whose picture is
    // only faded.
    EXPECT_FLOAT_EQ(soon.transportImage->color().a, 0.0f);
    EXPECT_TRUE(Draws(soon.bgImage, AtlasID::Transportation, "re2"));
    EXPECT_TRUE(Draws(skins->skinItemUIs[3]->bgImage, AtlasID::Transportation, "re3"));
    EXPECT_EQ(skins->skinItemUIs[2]->cashText->text(), "80");
    EXPECT_TRUE(skins->skinItemUIs[0]->buffItemUIs.empty()) << "a buff list starting with -1 shows no line";
    EXPECT_EQ(BuffTexts(*skins->skinItemUIs[4]), (std::vector<std::string>{"+20%", "+15%"}));
    // With this many diamonds a refusal cannot come from the purse, and neither a purchase nor the
    // ad offer may follow.
    SetDiamonds(1000);
    TapAndSettle(skins->skinItemUIs[5].get());
    EXPECT_EQ(User().Diamond(), 1000) << "a skin coming soon is not for sale";
    EXPECT_FALSE(IsOpen(UIFormType::AdDialog));
    Close(skins);
}

TEST_F(ShopsTest, BuyingForCoinsNeedsThePriceAndRidesAtOnce) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    // Measured on foot first, so the scooter's +10% can be checked as a factor of 1.1 without
    // fixing the base speed.
    const float walking = PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed);
    TransportationUI* vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr);
    const auto& cards = vehicles->transportationItemUIs;

    // One coin below the price is the closest case that has to fail; exactly the price, further
    // down, has to pass and leave 0.
    SetCoins(ScooterPrice() - 1);
    TapAndSettle(cards[1].get());
    EXPECT_EQ(FloorBot::Coins(), ScooterPrice() - 1);
    EXPECT_EQ(cards[1]->State(), State::Buy);
    auto* toast = Open<GlobalToast>(UIFormType::GlobalToast);
    ASSERT_NE(toast, nullptr) << "one coin short shows the toast";
    EXPECT_EQ(toast->TextLab()->text(), "Not enough money!");
    EXPECT_EQ(Ridden(), 0);

    SetCoins(ScooterPrice());
    TapAndSettle(cards[1].get());
    EXPECT_EQ(FloorBot::Coins(), 0);
    // The purchase puts the scooter in use straight away, and walking changes from in use to
    // merely usable.
    EXPECT_EQ(States(cards), (std::vector<State>{State::Use, State::Using, State::Buy, State::Buy, State::Unlock}));
    EXPECT_TRUE(User().HasTransportation(1));
    EXPECT_EQ(Ridden(), 1);
    EXPECT_FLOAT_EQ(PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed), walking * 1.1f);
    EXPECT_EQ(Tracked("transport_popup_click"), 1);
    Close(vehicles);
}

TEST_F(ShopsTest, TwentyDiamondsForAnAdThenTheCardBuys) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    struct Case {
        bool skin;
        int card, price;
        const char* showEvent;
    };
    // Both rounds start one diamond short, and an ad brings 20. For the cart that is 59 + 20 - 60
    // = 19 and for the pilot 79 + 20 - 80 = 19, so one expected remainder serves both.
    for (const Case& c : {Case{false, 2, 60, "transport_diamond_show"}, Case{true, 2, 80, "skin_diamond_show"}}) {
        SCOPED_TRACE(c.showEvent);
        SetDiamonds(c.price - 1);
        TransportationUI* vehicles = c.skin ? nullptr : OpenVehicles();
        SkinDialogUI* skins = c.skin ? OpenSkins() : nullptr;
        // Card and dialog are held by base types, so the steps below are written once for both
        // shops.
        ShopItemUI* card = c.skin ? static_cast<ShopItemUI*>(skins->skinItemUIs[c.card].get())
                                  : vehicles->transportationItemUIs[c.card].get();
        eng::Component* dialog = c.skin ? static_cast<eng::Component*>(skins) : vehicles;

        // One short: no purchase, the offer instead.
        TapAndSettle(card);
        EXPECT_EQ(User().Diamond(), c.price - 1);
        EXPECT_EQ(card->State(), State::Buy);
        auto* offer = Open<UGuiForm>(UIFormType::AdDialog);
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->transform()->Find("Panel/Description")->GetComponent<eng::Text>()->text(),
                  "Get 20 diamonds now!");
        EXPECT_EQ(offer->transform()->Find("Panel/AdButton/Text")->GetComponent<eng::Text>()->text(), "Free");
        // Each shop records its own event when it shows the offer, although the offer itself is
        // the same form.
        EXPECT_EQ(Tracked(c.showEvent), 1);
        ASSERT_NO_FATAL_FAILURE(WatchTheOffer(c.price - 1));
        EXPECT_FALSE(IsOpen(UIFormType::AdDialog));
        EXPECT_EQ(card->State(), State::Buy) << "the reward does not buy by itself";

        // The card has to be tapped a second time, now with enough diamonds.
        TapAndSettle(card);
        EXPECT_EQ(User().Diamond(), 19);
        EXPECT_EQ(card->State(), State::Using);
        Close(dialog);
    }
    EXPECT_EQ(Ridden(), 2);
    EXPECT_EQ(BossModel(), 26002);
    // The cart carries two more, and the pilot's and the cart's speed multiply.
    EXPECT_EQ(TheBoss()->carryItemHelper->capacity(), PlayerBuffHelper::BaseCarryCapacity + 2);
    // The two bonuses of 15% are multiplied to 1.3225, not added to 1.30.
    EXPECT_FLOAT_EQ(PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed), 1.15f * 1.15f);
    // One paid ad in each of the two rounds.
    EXPECT_EQ(Tracked("pnl_ad_diamond_suc"), 2);
    EXPECT_EQ(Tracked("skin_purchase_click"), 1);

    // Exactly the price buys at once.
    SetDiamonds(200);
    SkinDialogUI* skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    TapAndSettle(skins->skinItemUIs[4].get());
    EXPECT_EQ(User().Diamond(), 0);
    EXPECT_EQ(skins->skinItemUIs[4]->State(), State::Using);
    // Only one skin is worn at a time, so the pilot bought before falls back to usable.
    EXPECT_EQ(skins->skinItemUIs[2]->State(), State::Use);
    EXPECT_FALSE(IsOpen(UIFormType::AdDialog));
    Close(skins);
}

TEST_F(ShopsTest, UsingAnOwnedCardSwitchesTheVehicleOrTheBossModel) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(5));
    User().AddTransportation(1);
    User().AddTransportation(3);
    User().AddSkin(1);
    TransportationUI* vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr);
    const auto& cards = vehicles->transportationItemUIs;
    // The order covers going from one vehicle to another, getting off to walk, and mounting again
    // from foot. Card 0 is walking, which matches the 0 that Ridden gives without a vehicle.
    for (int id : {3, 1, 0, 3}) {
        SCOPED_TRACE(id);
        TapAndSettle(cards[size_t(id)].get());
        EXPECT_EQ(cards[size_t(id)]->State(), State::Using);
        EXPECT_EQ(Ridden(), id);
        // Card 2 is left out because this player does not own it, so it never becomes usable.
        for (int other : {0, 1, 3})
            if (other != id) {
                EXPECT_EQ(cards[size_t(other)]->State(), State::Use);
            }
    }
    // Getting off counts as a use too, so the four taps give four records.
    EXPECT_EQ(Tracked("transport_used"), 4);
    EXPECT_EQ(User().userModel().UsingTransport, 3);
    Close(vehicles);

    SkinDialogUI* skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    // The log already holds records from the vehicle shop, so its length is noted and only later
    // lines are searched.
    const int records = int(logs->entries().size());
    TapAndSettle(skins->skinItemUIs[1].get());
    EXPECT_EQ(skins->skinItemUIs[1]->State(), State::Using);
    EXPECT_EQ(skins->skinItemUIs[0]->State(), State::Use);
    EXPECT_EQ(BossModel(), 26001);
    EXPECT_EQ(Ridden(), 3) << "a new boss keeps the vehicle";
    int tracked = 0;
    const auto lines = logs->entries();
    for (size_t i = size_t(records); i < lines.size(); ++i) tracked += lines[i].message.rfind("【RECORD】", 0) == 0;
    EXPECT_EQ(tracked, 0) << "a skin change records nothing";
    // Going back to the first skin has to bring back its model as well.
    TapAndSettle(skins->skinItemUIs[0].get());
    EXPECT_EQ(BossModel(), 26000);
    Close(skins);
}

// Nothing but touches: coins earned on the floors buy the scooter, diamonds from the offer's ads buy the
// pilot, and both are there after restarts.
TEST_F(ShopsTest, AFreshPlayerBuysTheScooterWithEarnedCoinsAndThePilotWithAdDiamondsAndKeepsThem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "three floors of play take minutes with sanitizers; the other shop tests run there";
#endif
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    // A button that is still being scaled, or is covered by a dialog, is not ready for a tap. The
    // scale is compared with exactly 1, so the growing has to be over.
    auto ready = [](eng::Component* button) {
        return button && button->gameObject()->activeInHierarchy() && button->transform()->localScale().x == 1.0f &&
               GM().gameState() == GameState::Playing && !AnyDialogOpen();
    };
    // Button and price are asked for in one condition, as coins alone do not help while a dialog
    // is open or the button is missing.
    ASSERT_TRUE(
        PlayUntil([&] { return Hud() && ready(Hud()->btnTransport.get()) && Coins() >= ScooterPrice(); }, 40 * 60.0f))
        << Report();
    const int coins = Coins();
    TransportationUI* vehicles = OpenVehicles();
    ASSERT_NE(vehicles, nullptr) << Report();
    TapAndSettle(vehicles->transportationItemUIs[1].get());
    EXPECT_EQ(vehicles->transportationItemUIs[1]->State(), State::Using);
    Close(vehicles);
    EXPECT_LT(Coins(), coins) << "paid, while the floor goes on bringing coins";
    EXPECT_EQ(Ridden(), 1);

    // On up to floor 4 on the scooter; the restart there shows the skin button.
    ASSERT_TRUE(PlayUntil([] { return GM().currentLevelNumber() == 4 && InPlay(); }, 60 * 60.0f)) << Report();
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    EXPECT_EQ(Ridden(), 1);
    ASSERT_TRUE(Wait([&] { return ready(Hud()->btnSkin.get()); }, 300)) << Report();
    SkinDialogUI* skins = OpenSkins();
    ASSERT_NE(skins, nullptr);
    SkinItemUI* pilot = skins->skinItemUIs[2].get();
    // Rounds up to whole ads of 20 diamonds: with 0 diamonds it is 99 / 20 = 4, with 60 it is 39 /
    // 20 = 1, and with 80 it is 19 / 20 = 0. From there on the loop does not run.
    const int ads = (80 - User().Diamond() + 19) / 20;
    for (int watched = 0; watched < ads; ++watched) {
        // As long as fewer than 80 diamonds are there, tapping the card opens the offer instead of
        // buying. The count above ends the loop as soon as the price is reached, so no tap in it
        // can buy.
        TapAndSettle(pilot);
        ASSERT_NO_FATAL_FAILURE(WatchTheOffer(User().Diamond()));
    }
    const int diamonds = User().Diamond();
    ASSERT_GE(diamonds, 80);
    TapAndSettle(pilot);
    // The price is taken from the balance read just before, since diamonds left over from rounding
    // up stay with the player.
    EXPECT_EQ(User().Diamond(), diamonds - 80);
    EXPECT_EQ(pilot->State(), State::Using);
    Close(skins);
    EXPECT_EQ(BossModel(), 26002);

    // Noted right before the restart, so the coins can be compared exactly once the game has been
    // launched again.
    const int left = Coins();
    ASSERT_NO_FATAL_FAILURE(LaunchAndTapPlay());
    EXPECT_EQ(Ridden(), 1);
    EXPECT_EQ(BossModel(), 26002);
    EXPECT_EQ(User().Diamond(), diamonds - 80);
    EXPECT_EQ(Coins(), left);
    // The scooter's 1.1 and the pilot's 1.15 must both be in force again after the restart, not
    // just be listed as owned.
    EXPECT_FLOAT_EQ(PlayerBuffHelper::GetBuffValueType(PlayerBuffType::Speed), 1.1f * 1.15f);
    // The shop is opened as well, so that the card agrees with the model the boss wears.
    SkinDialogUI* again = OpenSkins();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->skinItemUIs[2]->State(), State::Using);
    Close(again);
}

TEST_F(ShopsTest, TheStoresDiamondTilesShowCountAndDollarPriceAndSellNothing) {
    ASSERT_NO_FATAL_FAILURE(LaunchOnLevel(2));
    UIMainForm* hud = Hud();
    ASSERT_NE(hud, nullptr);
    TapChild(hud, "RightButtons/StoreButton");
    auto* store = Open<UGuiForm>(UIFormType::IAPStoreUI);
    ASSERT_NE(store, nullptr);
    std::vector<std::string> labels;
    // Count and price are joined with a blank, so one comparison covers the texts, the number of
    // tiles and their order.
    for (auto* tile : store->GetComponentsInChildren<IAPDiamondButton>())
        labels.push_back(tile->diamondText->text() + " " + tile->priceText->text());
    EXPECT_EQ(labels, (std::vector<std::string>{"100 $0.99", "550 $4.99", "1200 $9.99"}));
    const int diamonds = User().Diamond();
    // Tapping a tile must neither add diamonds nor close the store.
    TapChild(store, "Panel/Tiles/Tile0");
    EXPECT_EQ(User().Diamond(), diamonds);
    EXPECT_TRUE(IsOpen(UIFormType::IAPStoreUI));
}

}  // namespace
}  // namespace test
