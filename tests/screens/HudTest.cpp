// The main screen and the float form, from their packaged assets, over a live player record.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Packaged.h"
#include "ui/UiFixture.h"
#include "world/actors/Joystick.h"
#include "android/JavaRuntime.h"
#include "data/DRItem.h"
#include "data/DRFactoryUpgradeConfig.h"
#include "data/DRLevel.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRVideoConfig.h"
#include "data/records/ProxyManager.h"
#include "data/records/ItemProxy.h"
#include "data/records/UserProxy.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/AtlasID.h"
#include "shell/SpriteAtlasManager.h"
#include "shell/Constant.h"
#include "ui/CurrencyCell.h"
#include "screens/DebugHandler.h"
#include "screens/ScreenTypes.h"
#include "screens/DoubleRevenueButton.h"
#include "screens/SkinButton.h"
#include "screens/TransportButton.h"
#include "screens/TransportGuideUI.h"
#include "ui/UIComponentExtend.h"
#include "screens/UIFloatForm.h"
#include "screens/UIMainForm.h"
#include "world/GameManager.h"

namespace RKGame {
namespace {

// Seconds per frame; the frame counts below are durations in steps of 0.05 s.
constexpr float kDt = 0.05f;

// Opens the packaged main screen or float form over a real player record, with settings, tables
// and a level object behind it. Tests change the record, a saved flag or the button state, run
// frames for the animations, and read back labels, scales, sprites and tracked events.
class HudTest : public test::UiFixture {
protected:
    // The tables exist before InitProxy builds the player record on them; three of them stay
    // empty. The forms and the atlas are registered but not committed here, which lets a test add
    // more assets before OpenHud commits them all.
    void SetUp() override {
        eng::java::JavaRuntime::Start({userDir.path(), "com.tarnwick.test"});
        RKGame::RegisterScreenTypes();
        UiFixture::SetUp();
        auto* tables = Get<gf::DataTableComponent>();
        auto* items = tables->CreateDataTable<DRItem>();
        ASSERT_TRUE(items->AddDataRow(std::string_view("|1|coins|1|0|0|0,0,0|-1")));
        auto* levels = tables->CreateDataTable<DRLevel>();
        for (int i = 1; i <= 5; ++i) ASSERT_TRUE(levels->AddDataRow(std::string_view("|" + std::to_string(i) + "|0")));
        tables->CreateDataTable<DRVideoConfig>();
        tables->CreateDataTable<DRFactoryUpgradeConfig>();
        tables->CreateDataTable<DRRecruitmentConfig>();
        ProxyManager::InitProxy();
        level = eng::GameObject::Create("GameManager")->AddComponent<GameManager>();
        AddForm(10000, "UIMainForm", test::FormRow{}, test::PackagedResource("Prefabs/UI/UIMainForm#10000.prefab"));
        AddForm(10997, "UIFloatForm", test::FormRow{}, test::PackagedResource("Prefabs/UI/UIFloatForm#10997.prefab"));
        AddAsset(40003, "Main", "SpriteAtlas", "spriteatlas",
                 test::PackagedResource("SpriteAtlas/Main#40003.spriteatlas"));
        // The atlas picture is written beside its description, as the sprites are cut from it.
        resources.Write("SpriteAtlas/Main#40003.png", test::PackagedResource("SpriteAtlas/Main#40003.png"));
    }
    void TearDown() override {
        UiFixture::TearDown();
        eng::java::JavaRuntime::Shutdown();
    }

    // Must be called before OpenHud, which commits the content. One test leaves these pictures out
    // on purpose to see the introduction fail to load its picture.
    void AddPictures() {
        AddAsset(10504, "TransportGuide", "Prefabs/UI", "prefab",
                 test::PackagedResource("Prefabs/UI/TransportGuide#10504.prefab"));
        AddAsset(10505, "SkinGuide", "Prefabs/UI", "prefab",
                 test::PackagedResource("Prefabs/UI/SkinGuide#10505.prefab"));
    }

    // Commits, opens and runs two frames so that the form can be found. It may be called again
    // after the form has been closed.
    UIMainForm* OpenHud() {
        CommitContent();
        UIComponentExtend::OpenUIForm(ui(), UIFormType::UIMainForm);
        RunFrames(2, kDt);
        return UIComponentExtend::GetUIForm<UIMainForm>(ui(), UIFormType::UIMainForm);
    }
    // Gives null for a path that does not exist, so callers that go on to use the result rely on
    // the path being right.
    static eng::GameObject* Child(UIMainForm* hud, const char* path) {
        eng::Transform* t = hud->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    static std::string Label(UIMainForm* hud, const char* cell) {
        return Child(hud, cell)->transform()->Find("Count")->GetComponent<eng::Text>()->text();
    }
    /// The cell's animator shows the pop that its "Full" trigger starts, then goes back to rest.
    bool Popped(UIMainForm* hud, const char* cell) {
        auto* animator = Child(hud, cell)->GetComponent<eng::Animator>();
        RunFrames(1, kDt);
        const bool popped = animator->GetCurrentAnimatorStateInfo(0).IsName("Full");
        RunFrames(10, kDt);
        return popped;
    }
    // Matches the record mark at the start of the entry and the event name up to its comma, so a
    // longer event name is not counted by mistake.
    int Tracked(const std::string& event) const {
        int n = 0;
        for (auto& e : logs->entries())
            n += e.message.rfind("【RECORD】", 0) == 0 && e.message.find("event=" + event + ",") != std::string::npos;
        return n;
    }
    static void SetFlag(const char* key, bool value) { RKGame::GameEntry::Setting()->SetBool(key, value); }
    static float ScaleOf(eng::Component* c) { return c->transform()->localScale().x; }
    // The argument includes inactive objects, so a null result means the picture is gone and not
    // merely hidden.
    static TransportGuideUI* Picture(UIMainForm* hud) { return hud->GetComponentInChildren<TransportGuideUI>(true); }
    // The expected sprite has to exist first. Without that check a missing sprite would match an
    // image that has none, and the test would pass on nothing drawn.
    static bool Draws(const eng::Ref<eng::Image>& image, const char* sprite) {
        auto expected = SpriteAtlasManager::Instance().GetSprite(AtlasID::Main, sprite);
        return expected && image && image->sprite() == expected && image->gameObject()->activeInHierarchy();
    }
    static bool Shown(eng::GameObject* go) { return go && go->activeInHierarchy(); }

    GameManager* level = nullptr;
};

// Coins and diamonds change in turn, and each check also looks at the other counter, so a change
// announced to the wrong cell is caught.
TEST_F(HudTest, CountersShowTheAmountsAndPopOncePerChange) {
    ProxyManager::ItemProxy()->AddItem(ItemProxy::kCoinId, 1500);
    UIMainForm* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    const char* coins = "CurrencyGroup/CoinCell";
    const char* diamonds = "CurrencyGroup/DiamondCell";

    EXPECT_EQ(Label(hud, coins), "1.5k");  // the start-up update, with its pop
    EXPECT_EQ(Label(hud, diamonds), "0");
    // Lets the start-up pop run out, so that the first check in the loop sees a pop of its own.
    RunFrames(10, kDt);

    struct Case {
        int amount;
        const char* text;
    };
    // Below 1000 the number is shown as it is; from 1000 on it is shown in thousands with one
    // decimal: 1000 gives 1.0k and 12345 gives 12.3k. Each amount differs from the one before, as
    // a pop needs a change.
    for (const Case& c : {Case{999, "999"}, Case{1000, "1.0k"}, Case{0, "0"}, Case{12345, "12.3k"}}) {
        ItemProxy* items = ProxyManager::ItemProxy();
        // Adds the difference to reach the amount: from 1500 to 999 that is -501. The label is
        // read with no frame in between, so the text must change at once while the pop needs a
        // frame.
        items->AddItem(ItemProxy::kCoinId, c.amount - items->ItemCount(ItemProxy::kCoinId));
        EXPECT_EQ(Label(hud, coins), c.text) << c.amount;
        EXPECT_TRUE(Popped(hud, coins)) << c.amount;
        EXPECT_FALSE(Popped(hud, diamonds)) << "diamonds untouched by coins";

        UserProxy* user = ProxyManager::UserProxy();
        user->AddDiamond(c.amount - user->Diamond());
        EXPECT_EQ(Label(hud, diamonds), c.text) << c.amount;
        EXPECT_TRUE(Popped(hud, diamonds)) << c.amount;
    }
    EXPECT_FALSE(Popped(hud, coins));  // no change, no pop

    // A destroyed counter leaves the bus: later changes reach nothing of it.
    eng::Destroy(Child(hud, coins));
    // Destruction takes effect with the frame, so the change below comes after the counter is
    // really gone.
    RunFrames(1, kDt);
    EXPECT_TRUE(ProxyManager::ItemProxy()->AddItem(ItemProxy::kCoinId, 5));
    EXPECT_EQ(Label(hud, diamonds), "12.3k");
}

// The rows turn the buttons off, on and partly off again, so a button that was shown once must
// also hide at a later opening.
TEST_F(HudTest, ShopButtonsShowByTheirFlagsOnEveryOpening) {
    struct Case {
        bool transport, skin, doubleRevenue;
    };
    for (const Case& c :
         {Case{false, false, false}, Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        // Saved before the screen opens, because the buttons take their state from these flags on
        // opening.
        SetFlag(Constant::Setting::HasUnlockedTransportatioin, c.transport);
        SetFlag(Constant::Setting::HasUnlockedSkin, c.skin);
        SetFlag(Constant::Setting::HasUnlockedDoubleRevenue, c.doubleRevenue);
        UIMainForm* hud = OpenHud();
        ASSERT_NE(hud, nullptr);
        EXPECT_EQ(hud->btnTransport->gameObject()->activeSelf(), c.transport);
        EXPECT_EQ(hud->btnSkin->gameObject()->activeSelf(), c.skin);
        EXPECT_EQ(hud->doubleRevenueButton->gameObject()->activeSelf(), c.doubleRevenue);
        EXPECT_FALSE(hud->m_btnGM->gameObject()->activeSelf());
        UIComponentExtend::CloseUIForm(ui(), UIFormType::UIMainForm);
        RunFrames(2, kDt);
    }
    // One showing for each of the four openings above.
    EXPECT_EQ(Tracked("home_page_show"), 4);

    // The debug button follows the debug switch while the screen is open, and only then.
    UIMainForm* hud = OpenHud();
    DebugHandler::Instance().OnDebugSwitchChange.Invoke(true);
    EXPECT_TRUE(hud->m_btnGM->gameObject()->activeSelf());
    UIComponentExtend::CloseUIForm(ui(), UIFormType::UIMainForm);
    RunFrames(2, kDt);
    // A listener left behind would be called on a closed form at the next switch.
    EXPECT_EQ(DebugHandler::Instance().OnDebugSwitchChange.listenerCount(), 0);
}

// The timeline in frames: 10 make 0.5 s, 58 more reach 3.4 s, just before the end, and 4 more
// reach 3.6 s, just past it.
TEST_F(HudTest, IntroductionsGrowTheButtonsInOverThreeAndAHalfSeconds) {
    AddPictures();
    UIMainForm* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    struct Case {
        const char* name;
        bool skin;
    };
    for (const Case& c : {Case{"vehicle", false}, Case{"skin", true}}) {
        // The two introductions start from different states. The vehicle one leaves Playing alone,
        // while the skin one starts in Guide and has to end it.
        level->SetGameState(c.skin ? GameState::Guide : GameState::Playing);
        // The cast gives both branches one common pointer type; the two button classes differ.
        eng::Component* button = c.skin ? static_cast<eng::Component*>(hud->btnSkin.get()) : hud->btnTransport.get();
        if (c.skin)
            hud->ShowSkinGuide();
        else
            hud->ShowTransportGuide();
        const bool handStarted = c.skin ? hud->btnSkin->IsGuideShowing() : hud->btnTransport->IsGuideShowing();
        EXPECT_TRUE(handStarted) << c.name;  // at once, not at the end
        EXPECT_TRUE(button->gameObject()->activeSelf()) << c.name;
        EXPECT_EQ(ScaleOf(button), 0.0f) << c.name;
        ASSERT_NE(Picture(hud), nullptr) << c.name;

        RunFrames(10, kDt);  // 0.5 s: the picture has grown
        EXPECT_NEAR(ScaleOf(Picture(hud)), 1.0f, 1e-3f) << c.name;
        RunFrames(58, kDt);  // 3.4 s: the button still grows
        ASSERT_NE(Picture(hud), nullptr) << c.name;
        // The distance from 1 is checked in both directions, so a growth that overshoots still
        // counts as unfinished.
        EXPECT_GT(std::abs(ScaleOf(button) - 1.0f), 1e-3f) << c.name;
        EXPECT_EQ(level->gameState(), c.skin ? GameState::Guide : GameState::Playing) << c.name;
        RunFrames(4, kDt);
        EXPECT_EQ(Picture(hud), nullptr) << c.name;
        EXPECT_FLOAT_EQ(ScaleOf(button), 1.0f) << c.name;
        EXPECT_EQ(level->gameState(), GameState::Playing) << c.name;  // the skin one ends the guide state
    }
}

// The picture assets are not added here, so the load fails and is logged. The introduction must
// still end the guide state, or the game would be stuck in it.
TEST_F(HudTest, AMissingPictureStillLeavesTheButtonAtFullSizeAndTheGameInPlay) {
    UIMainForm* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    level->SetGameState(GameState::Guide);
    hud->ShowSkinGuide();
    EXPECT_TRUE(logs->Contains("assetId="));
    // One second is enough, as without a picture the full introduction time is not waited out.
    RunFrames(20, kDt);
    EXPECT_TRUE(hud->btnSkin->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(ScaleOf(hud->btnSkin.get()), 1.0f);
    EXPECT_EQ(level->gameState(), GameState::Playing);
}

// Covers the growing double-revenue button first, then the two side buttons, whose clicks are
// checked through the log alone.
TEST_F(HudTest, DoubleRevenueStoreAndSettingsButtons) {
    ProxyManager::UserProxy()->SetLevel(2);
    UIMainForm* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    hud->ShowDoubleRevenueButton();
    EXPECT_TRUE(hud->doubleRevenueButton->gameObject()->activeSelf());
    EXPECT_EQ(ScaleOf(hud->doubleRevenueButton.get()), 0.0f);
    // Eleven frames make 0.55 s, by which time the button has to be at full size.
    RunFrames(11, kDt);
    EXPECT_FLOAT_EQ(ScaleOf(hud->doubleRevenueButton.get()), 1.0f);
    // Once for the grow-in, once as the button enters its offer state.
    EXPECT_EQ(Tracked("multiplicity_earning_show"), 2);

    // This fixture has no row for the store form: the open reports it, the click is still tracked.
    Child(hud, "RightButtons/StoreButton")->GetComponent<eng::Button>()->onClick.Invoke();
    EXPECT_TRUE(logs->Contains("Can not load UI form '10015' from data table."));
    EXPECT_EQ(Tracked("iap_store_show"), 1);

    Child(hud, "RightButtons/SettingsButton")->GetComponent<eng::Button>()->onClick.Invoke();
    EXPECT_TRUE(logs->Contains("path=path_main, event=main_setting_click"));
    EXPECT_TRUE(logs->Contains("Can not load UI form '10001' from data table."));
}

// The form and the joystick must hold the same visuals object, not a copy, and it starts out
// hidden.
TEST_F(HudTest, FloatFormHandsItsJoystickVisualsOverHidden) {
    CommitContent();
    UIComponentExtend::OpenUIForm(ui(), UIFormType::UIFloat);
    RunFrames(2, kDt);
    auto* form = UIComponentExtend::GetUIForm<UIFloatForm>(ui(), UIFormType::UIFloat);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->joystickUI.get(), nullptr);
    ASSERT_NE(Joystick::Instance(), nullptr);
    EXPECT_EQ(Joystick::Instance()->joystickUI.get(), form->joystickUI.get());
    EXPECT_FALSE(form->joystickUI->gameObject()->activeSelf());
}

// Forces each state in turn on one button, so every state must also undo what the one before it
// switched on.
TEST_F(HudTest, EachDoubleRevenueStateDrawsItsPicturesFromTheMainAtlas) {
    UIMainForm* hud = OpenHud();
    ASSERT_NE(hud, nullptr);
    hud->ShowDoubleRevenueButton();
    RunFrames(2, kDt);
    DoubleRevenueButton* button = hud->doubleRevenueButton.get();
    ASSERT_NE(button, nullptr);
    // Showing the button has already put it in its offer state. The first row sets that state
    // again, and its pictures must still be right.
    ASSERT_EQ(button->doubleRevenueButtonState, DoubleRevenueButtonState::Start);
    // Checked up front because the loop uses these parts without testing them.
    for (auto* part : {button->bgImage.get(), button->coinImage.get(), button->adImage.get(), button->maskImage.get()})
        ASSERT_NE(part, nullptr);
    ASSERT_NE(button->goldRect.get(), nullptr);

    struct Look {
        DoubleRevenueButtonState state;
        const char *bg, *coin, *ad;  ///< ad: nullptr when the marker is hidden
        bool offer, running;         ///< startItem; maskImage, goldenFrame and countText
        // Vertical place of the coin: raised to 9 while the offer shows, back at 0 in the other
        // two states.
        float goldY;
    };
    for (const Look& l :
         {Look{DoubleRevenueButtonState::Start, "doubleR_start", "gold", "ad", true, false, 9},
          Look{DoubleRevenueButtonState::Using, "doubleR_using", "gold", nullptr, false, true, 0},
          Look{DoubleRevenueButtonState::End, "doubleR_grey", "gold_grey", "ad_grey", false, false, 0}}) {
        SCOPED_TRACE(l.bg);
        button->ChangeState(l.state);
        EXPECT_TRUE(Draws(button->bgImage, l.bg));
        EXPECT_TRUE(Draws(button->coinImage, l.coin));
        // With no marker expected there is no sprite to compare, so the check is that the marker
        // is hidden.
        if (l.ad) {
            EXPECT_TRUE(Draws(button->adImage, l.ad));
        } else {
            EXPECT_FALSE(Shown(button->adImage->gameObject()));
        }
        EXPECT_EQ(Shown(button->startItem.get()), l.offer);
        EXPECT_EQ(Shown(button->maskImage->gameObject()), l.running);
        EXPECT_EQ(Shown(button->goldenFrame.get()), l.running);
        EXPECT_EQ(Shown(button->countText->gameObject()), l.running);
        EXPECT_FLOAT_EQ(button->goldRect->anchoredPosition().y, l.goldY);
        // The background shows its picture as drawn, not tinted.
        EXPECT_EQ(button->bgImage->color(), eng::Color(1, 1, 1, 1));
    }
}

}  // namespace
}  // namespace RKGame
