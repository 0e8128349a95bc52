// The nine-box treasure, the big treasure, the open chest and the scratch card on their packaged
// forms and tables, with a fixed seed and the simulated SDK paying the ads.
#include "AdModulesFixture.h"

#include <algorithm>
#include <map>
#include <set>

#include "ads/ButtonAd.h"
#include "ads/OpenChestDialog.h"
#include "ads/ScratchCardUI.h"
#include "ads/TreasureUI.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Transform.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScratchCardMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"

using namespace RKGame;

namespace {

// All four forms are registered for every test, so a test only has to load its tables and open the
// form it needs.
class MiniGames : public test::AdModulesTest {
protected:
    void SetUp() override {
        AdModulesTest::SetUp();
        AddPackaged(10101, "TreasureChest9UI");
        AddPackaged(10104, "ScratchCardUI");
        AddPackaged(10105, "BigTreasureUI");
        AddPackaged(10106, "OpenChestUI");
        CommitContent();
        LoadDictionary();
    }
    void TearDown() override {
        // The time scale is engine-wide and one test sets it to 0. It is put back before the base
        // class cleans up, so that neither the cleanup nor a later test runs on a stopped clock.
        eng::Time::set_timeScale(1);
        AdModulesTest::TearDown();
    }
    gf::SettingComponent* Settings() { return Get<gf::SettingComponent>(); }
    // A component under a hidden parent counts as hidden, and so does a null one.
    static bool Shown(eng::Component* c) { return c && c->gameObject()->activeInHierarchy(); }
    /// Presses a button the way a finger does: its click, with the ad buttons on it.
    void Press(eng::Button* b) {
        ASSERT_NE(b, nullptr);
        b->Press();
        Step(kDt);
    }
    /// Waits for the ad requested by the form's ad button to pay.
    void PayAd(float seconds = 20) {
        // Waits for one record more than there are now, so it works for the second ad of a form as
        // well as the first. Call it right after the press: a payment recorded before this line
        // would be part of the starting number, and the wait would run out.
        int paid = static_cast<int>(Tracked("reward_game").size());
        ASSERT_TRUE(StepUntil([&] { return static_cast<int>(Tracked("reward_game").size()) > paid; }, seconds));
        // The record may come before the rest of the payment has been handled, so the remaining
        // work is run before the caller checks the form.
        RunUntilIdle();
    }
    /// Items 1 and 2 in the record.
    std::pair<int, int> Wallet() { return {Count(1), Count(2)}; }
};

// ---- nine-box ----

TEST_F(MiniGames, NineBoxAlternatesThreeAndTwoFreeChestsThenSellsThreeMorePerAd) {
    LoadModules();
    struct Showing {
        int free;
    };
    // The number of free chests alternates from one opening to the next, 3, 2, 3, so each pass
    // closes the form and opens it again without resetting the settings.
    for (Showing s : {Showing{3}, Showing{2}, Showing{3}}) {
        SCOPED_TRACE(s.free);
        auto* box = OpenForm<TreasureChest9UI>(10101);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Shown(box->titleImageThree.get()), s.free == 3);
        EXPECT_EQ(Shown(box->titleImageTwo.get()), s.free == 2);
        EXPECT_EQ(box->RemainLuckyTime(), s.free);
        const auto before = Wallet();
        for (int i = 0; i < s.free; ++i) box->OnChest9UIClick(box->Chest(i));
        EXPECT_NE(Wallet(), before) << "each free chest pays at once";
        EXPECT_TRUE(Shown(box->adButton.get()));
        EXPECT_TRUE(Shown(box->noThanksButton.get()));
        // Once the free chests are used up, each of the others shows that it now costs an ad.
        for (int i = s.free; i < 9; ++i) EXPECT_TRUE(Shown(box->Chest(i)->adImage.get())) << i;
        // A closed chest now only records the click.
        const size_t clicks = Tracked("open_treasure_chest").size();
        const auto held = Wallet();
        box->OnChest9UIClick(box->Chest(8));
        EXPECT_EQ(Wallet(), held);
        EXPECT_FALSE(box->Chest(8)->IsFloped());
        EXPECT_EQ(Tracked("open_treasure_chest").size(), clicks + 1);
        box->OnClickClose();
        Step(kDt);
    }
    // The openings are counted in the settings, which is how the alternation carries over from one
    // opening to the next.
    EXPECT_EQ(Settings()->GetInt(TreasureChest9UI::kTREASURE_SHOWN_TIMES, 0), 3);
    // "show" carries the level before, "click" the level itself.
    const auto records = Tracked("open_treasure_chest");
    EXPECT_EQ(records.front()["action"], "show");
    EXPECT_EQ(records.front()["level"], "2");
    EXPECT_EQ(records[1]["level"], "3");
}

TEST_F(MiniGames, NineBoxPaidAdsOpenEveryChestAndNoRowIsPaidTwice) {
    LoadModules();
    auto* box = OpenForm<TreasureChest9UI>(10101);
    ASSERT_NE(box, nullptr);
    // The index runs on across the free round and the ad rounds, so no chest is clicked twice.
    // With 3 free and 3 per ad, two ads open all nine.
    int next = 0;
    auto openFree = [&] {
        while (box->RemainLuckyTime() > 0 && next < 9) box->OnChest9UIClick(box->Chest(next++));
    };
    openFree();
    EXPECT_EQ(next, 3);
    for (int ad = 0; next < 9; ++ad) {
        ASSERT_TRUE(Shown(box->adButton.get()));
        // The ad comes from the ad button's own request control, whatever listeners the form keeps.
        Press(box->adButton->transform()->Find("Request")->gameObject()->GetComponent<eng::Button>());
        PayAd();
        // A payment gives three more chests and hides the ad button and the ad marks on the closed
        // chests, until these three are used up too.
        EXPECT_EQ(box->RemainLuckyTime(), 3);
        EXPECT_FALSE(Shown(box->adButton.get()));
        for (int i = next; i < 9; ++i) EXPECT_FALSE(Shown(box->Chest(i)->adImage.get()));
        openFree();
    }
    EXPECT_EQ(box->FlopCount(), 9);
    EXPECT_FALSE(Shown(box->adButton.get())) << "all open: no more ads";
    EXPECT_FALSE(Shown(box->noThanksButton.get()));
    std::set<std::string> shownPrizes;
    // The texts go into a set, so a row paid twice would leave fewer than nine entries.
    for (int i = 0; i < 9; ++i) shownPrizes.insert(box->Chest(i)->itemText->text());
    // Nine distinct rows were paid: the packaged nine-box rows are all different.
    EXPECT_EQ(shownPrizes.size(), 9u);
}

TEST_F(MiniGames, AShortNineBoxListOpensNothing) {
    // Two rows cannot fill nine chests, so the form has to refuse to open rather than show empty
    // or repeated ones.
    LoadModules({"|2|2|NineBox|1|1|0|0|p|10101"}, {"|1|2|1|5|10|reward_coin", "|2|2|1|5|20|reward_coin"});
    UIComponentExtend::OpenUIForm(ui(), 10101);
    Step(kDt);
    EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), 10101));
    EXPECT_TRUE(logs->Contains("the treasure does not open"));
    EXPECT_EQ(Count(1), 0);
}

// ---- big treasure ----

TEST_F(MiniGames, TheBigTreasureOpensOnAPaidAdAndPaysThroughThePopupASecondLater) {
    LoadModules();
    auto* big = OpenForm<BigTreasureUI>(10105);
    ASSERT_NE(big, nullptr);
    const std::string tip = big->tipsText->text();
    EXPECT_TRUE(tip == GameText::Get("5013") || tip == GameText::Get("5014")) << tip;
    EXPECT_EQ(big->box->AnimationName(), "idle");
    Press(big->OpenButton.get());
    PayAd();
    EXPECT_FALSE(Shown(big->OpenButton.get()));
    EXPECT_FALSE(Shown(big->tipsText.get()));
    eng::TrackEntry open = big->box->AnimationState().GetCurrent(0);
    ASSERT_NE(open, nullptr);
    // The glow at 0.3 s, the popup at 1 s after the payment.
    StepUntil([&] { return Popup() != nullptr; }, 2);
    ASSERT_NE(Popup(), nullptr);
    // The glow starts at 0.3 s and the popup at 1 s, so with the popup open the glow must already
    // be on.
    EXPECT_TRUE(Shown(big->lightEffect.get()));
    // Item and amount are copied before the claim, because the popup is gone afterwards.
    const int item = Popup()->Data()->ItemId, amount = Popup()->Data()->Count;
    const int had = Count(item);
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(Count(item), had + amount);
    Step(1);
    EXPECT_EQ(big->box->AnimationName(), "openidle");
    big->OnClickNoThanks();
    Step(kDt);
    EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), 10105));
    // Closing puts the box back to its resting animation, so the next opening does not start with
    // an open box.
    EXPECT_EQ(big->box->AnimationName(), "idle");
}

TEST_F(MiniGames, ABigTreasureClosedBeforeItsPopupStillPays) {
    LoadModules();
    auto* big = OpenForm<BigTreasureUI>(10105);
    ASSERT_NE(big, nullptr);
    big->OnRewardAdPaid();
    big->OnRewardAdPaid();  // a second payment for the same opening pays nothing more
    // A quarter of a second is well before the popup is due at 1 s, so closing now has to bring
    // the owed prize forward.
    Step(0.25f);
    big->Close();
    Step(kDt);
    ASSERT_NE(Popup(), nullptr);
    ASSERT_TRUE(ClaimPopup());
    // Two more seconds pass the time at which the popup would have come. Neither that timer nor
    // the second payment may bring another one.
    Step(2);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Tracked("reward_game").size(), 1u);
}

// ---- open chest ----

class OpenChest : public MiniGames {
protected:
    OpenChestDialog* OpenGame() {
        auto* game = OpenForm<OpenChestDialog>(10106);
        // EXPECT is used because the ASSERT macros cannot be used in a function that returns a
        // value. Callers that go on to use the form check the pointer themselves.
        EXPECT_NE(game, nullptr);
        return game;
    }
    /// Until the chests take picks (the frame after the stage turned idle).
    bool WaitForPicks(OpenChestDialog* g) {
        const bool idle = StepUntil([&] { return g->Stage() == ChestBallStatus::Idle; }, 10);
        // The extra frame matters: the stage turns idle first and the chests take picks one frame
        // later.
        Step(kDt);
        return idle;
    }
    static std::vector<eng::Vector3> Places(OpenChestDialog* g) {
        std::vector<eng::Vector3> out;
        for (int i = 0; i < 3; ++i) out.push_back(g->Chest(i)->transform()->position());
        return out;
    }
};

TEST_F(OpenChest, TheStagesCountRealTimeAndTheShuffleEndsWhereItStarted) {
    LoadModules();
    // The game clock stands still: the stages and the shuffle go on.
    eng::Time::set_timeScale(0);
    // Several seeds give different shuffles, so the rule that the chests end where they started is
    // not tested on one lucky sequence.
    for (uint32_t seed : {3u, 8u, 21u}) {
        SCOPED_TRACE(seed);
        eng::Random::InitState(seed);
        OpenChestDialog* game = OpenGame();
        ASSERT_NE(game, nullptr);
        const auto home = Places(game);
        const float opened = eng::Time::unscaledTime();
        EXPECT_EQ(game->Stage(), ChestBallStatus::ShowReward);
        // 1.25 s is past the first second, in which the prizes are shown; another second makes
        // 2.25 s, past the second in which the chests are closed; 3.25 s is in the middle of the
        // shuffle.
        Step(1.25f);
        EXPECT_EQ(game->Stage(), ChestBallStatus::Turn);
        Step(1.0f);
        EXPECT_EQ(game->Stage(), ChestBallStatus::Moving);
        Step(1.0f);
        EXPECT_GT((Places(game)[0] - home[0]).magnitude(), 1.0f) << "the chests move";
        ASSERT_TRUE(StepUntil([&] { return game->Stage() == ChestBallStatus::Idle; }, 5));
        // The stages add up to 1 + 1 + 4 = 6 s. The upper bound leaves 1.5 s of room, because the
        // stage is checked frame by frame.
        EXPECT_GE(eng::Time::unscaledTime() - opened, 6.0f) << "1 s of prizes, 1 s closed, 4 s of shuffling";
        EXPECT_LE(eng::Time::unscaledTime() - opened, 7.5f);
        Step(kDt);
        EXPECT_FALSE(game->Shuffling());
        EXPECT_GE(game->ShuffleSteps(), 8);
        EXPECT_LE(game->ShuffleSteps(), 11);
        const auto end = Places(game);
        // The places are compared with those taken right after opening. A shuffle that left a
        // chest elsewhere would show up here as a distance above 0.01.
        for (int i = 0; i < 3; ++i) EXPECT_LT((end[i] - home[i]).magnitude(), 0.01f) << i;
        EXPECT_TRUE(Shown(game->choose.get()));
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(Shown(game->Chest(i)->ad.get()));
        game->OnClickClose();
        Step(kDt);
    }
}

TEST_F(OpenChest, EachPaidAdOpensThePickedChestOnAFreshDrawUpToOpenNum) {
    LoadModules();
    OpenChestDialog* game = OpenGame();
    ASSERT_NE(game, nullptr);
    // The limit is set before the first pick, so a single payment reaches it.
    game->OpenNum = 1;
    ASSERT_TRUE(WaitForPicks(game));
    ChestCell* picked = game->Chest(2);
    const RewardRow shownBefore = picked->Reward();
    const auto before = Wallet();
    // A tap on the chest picks it and asks its ad button for the ad.
    eng::PointerEventData tap;
    // The tap sets the picked chest and the button press requests the ad. Both are needed: a
    // payment without a pick opens nothing, as the end of this test shows.
    picked->OnPointerClick(tap);
    Press(picked->GetComponent<eng::Button>());
    EXPECT_EQ(game->Picked(), picked);
    PayAd();
    EXPECT_EQ(game->OpenedCount(), 1);
    EXPECT_EQ(picked->Status, ChestBallStatus::Opened);
    const RewardRow paid = picked->Reward();
    ASSERT_NE(paid, nullptr);
    // The prize may be coins or diamonds, so both changes are added up; the one that was not paid
    // adds 0.
    EXPECT_EQ(Wallet().first - before.first + Wallet().second - before.second, paid->Num());
    EXPECT_FALSE(Shown(game->choose.get()));
    (void)shownBefore;  // the prize is drawn at payment; it may or may not be the one shown
    // OpenNum reached: the other chests take clicks that do nothing, and ask for no ad.
    EXPECT_FALSE(game->Chest(0)->GetComponent<eng::Button>()->interactable());
    // With the limit reached the click is ignored and nothing is picked, so the payment below has
    // no chest to open.
    game->OnChestOpen(game->Chest(0));
    EXPECT_EQ(game->Picked(), nullptr);
    game->OnRewardAdPaid();
    EXPECT_EQ(game->OpenedCount(), 1);
    EXPECT_TRUE(logs->Contains("an ad paid with no chest picked"));
}

TEST_F(OpenChest, ThePickedChestShowsThePrizeDrawnAtPayment) {
    // Three rows; the weights make the draw the heaviest row whatever the chest showed.
    LoadModules({"|5|5|OpenChest|1|1|0|0|p|10106"},
                {"|1|5|1|0|100|reward_coin", "|2|5|1|0|200|reward_coin", "|3|5|2|1000|7|reward_diamond"});
    for (int chest = 0; chest < 3; ++chest) {
        OpenChestDialog* game = OpenGame();
        ASSERT_TRUE(WaitForPicks(game));
        // A chest that already shows row 3 would pass whether or not the prize was drawn again, so
        // it is skipped and the form closed for the next round.
        if (game->Chest(chest)->Reward()->Id() == 3) {
            game->OnClickClose();
            Step(kDt);
            continue;
        }
        game->OnChestOpen(game->Chest(chest));
        // The payment is passed in directly, without an ad, because this test is about the draw.
        // The first two rows have weight 0, so it gives row 3 and the chest must change to "X7".
        game->OnRewardAdPaid();
        EXPECT_EQ(game->Chest(chest)->Reward()->Id(), 3);
        EXPECT_EQ(game->Chest(chest)->cnt->text(), "X7");
        game->OnClickClose();
        Step(kDt);
    }
    // Item 2 is credited to the player's diamonds, which Count reads. The item list must stay at
    // 0, or the prize would be held twice.
    EXPECT_GT(Count(2), 0) << "diamond prizes are the player's diamonds";
    EXPECT_EQ(ProxyManager::ItemProxy()->ItemCount(2), 0);
}

TEST_F(OpenChest, TooFewRowsForTheChestsOpenNothing) {
    // Two rows for three chests: as with the nine boxes, a list that is too short keeps the form
    // shut.
    LoadModules({"|5|5|OpenChest|1|1|0|0|p|10106"}, {"|1|5|1|5|100|reward_coin", "|2|5|1|5|200|reward_coin"});
    UIComponentExtend::OpenUIForm(ui(), 10106);
    Step(kDt);
    EXPECT_FALSE(UIComponentExtend::HasUIForm(ui(), 10106));
    EXPECT_TRUE(logs->Contains("the chests do not open"));
}

// ---- scratch card ----

class ScratchCard : public MiniGames {
protected:
    ScratchCardUI* Card() { return OpenForm<ScratchCardUI>(10104); }
    /// Rubs the card in rows from the top until `share` of it is gone.
    static void RubTo(ScratchCardUI* card, float share) {
        // The strokes are laid out in the mask's own rectangle, so the helper does not depend on
        // the size of the card.
        eng::ScratchCardMask* mask = card->scratchCard.get();
        const eng::Rect r = mask->GetPixelAdjustedRect();
        // Short strokes, row after row, so the share grows in small steps.
        for (float y = r.yMax() - 10; y > r.yMin(); y -= 5)
            for (float x = r.xMin(); x < r.xMax(); x += 10) {
                // The share is checked before each stroke, so it passes the target by one short
                // stroke at most. On a locked card the share stays at 0, and the loops end at the
                // bottom edge instead of waiting for it.
                if (mask->erasedShare() >= share) return;
                mask->RubLocal({{x, y}, {x + 10, y}});
            }
    }
};

TEST_F(ScratchCard, EveryCardHasOneTripleAndTheOthersAtMostTwice) {
    LoadModules();
    // The cards are dealt at random, so 25 seeds are tried; the seed is printed with a failure so
    // that the same card can be dealt again.
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        eng::Random::InitState(seed);
        ScratchCardUI* card = Card();
        ASSERT_NE(card, nullptr);
        std::map<std::string, int> n;
        for (const std::string& name : card->IconNames()) ++n[name];
        EXPECT_EQ(card->IconNames().size(), 9u);
        EXPECT_EQ(n[card->Winner()], 3) << seed;
        for (const auto& [name, k] : n)
            if (name != card->Winner()) {
                // A second icon with three copies would make the winner ambiguous.
                EXPECT_LE(k, 2) << seed << " " << name;
            }
        // Exactly three cells are marked, and the loop below checks that they carry the picture
        // shown in the preview. Together this means that the marked cells are the triple and no
        // others.
        int selected = 0;
        for (int i = 0; i < 9; ++i) selected += card->Cell(i)->Selected();
        EXPECT_EQ(selected, 3);
        EXPECT_EQ(card->previewText->text(), "scratch 3x");
        for (int i = 0; i < 9; ++i)
            if (card->Cell(i)->Selected()) {
                EXPECT_EQ(card->Cell(i)->icon->sprite(), card->previewImg->sprite());
            }
        card->OnClickClose();
        Step(kDt);
    }
}

TEST_F(ScratchCard, APaidAdUnlocksRubbingAndEightyPercentLightsTheTripleAndPaysOnce) {
    LoadModules();
    ScratchCardUI* card = Card();
    ASSERT_NE(card, nullptr);
    // The strokes run over the whole card while it is locked, and nothing may come off.
    RubTo(card, 0.5f);
    EXPECT_EQ(card->scratchCard->erasedShare(), 0.0f) << "locked until the ad has paid";
    Press(card->btnUnlock.get());
    PayAd();
    EXPECT_FALSE(card->unlockGo->activeSelf());
    EXPECT_TRUE(card->scratchGuideHand->IsShowing());
    // Rubbing stops at the first share of 4 % or more, which is still under the 5 % that hides the
    // hand.
    RubTo(card, 0.04f);
    EXPECT_TRUE(card->scratchGuideHand->IsShowing()) << "4 % keeps the hand";
    RubTo(card, 0.05f);
    EXPECT_FALSE(card->scratchGuideHand->IsShowing());
    // This target sits one point under the limit of 80 %. It works only because the strokes are
    // short: a long one could jump from below 79 % to over 80 % and finish the card too early.
    RubTo(card, 0.79f);
    EXPECT_FALSE(card->Finished());
    RubTo(card, 0.8f);
    EXPECT_TRUE(card->Finished());
    EXPECT_FALSE(Shown(card->maskImage.get()));
    RubTo(card, 0.95f);  // more progress finishes nothing again
    // The three highlights one after another, 0.3 s apart; the popup 0.5 s after the last.
    auto lit = [&] {
        int n = 0;
        for (int i = 0; i < 9; ++i) n += Shown(card->Cell(i)->selected.get());
        return n;
    };
    // The first highlight comes on with the finish, without a wait. Sampled every 0.25 s, the
    // counts that follow are 1, 2, 2 and 3, so the third one is expected between 0.75 s and 1 s.
    EXPECT_EQ(lit(), 1);
    Step(0.25f);
    EXPECT_EQ(lit(), 1);
    Step(0.25f);
    EXPECT_EQ(lit(), 2);
    Step(0.25f);
    EXPECT_EQ(lit(), 2);
    Step(0.25f);
    EXPECT_EQ(lit(), 3);
    // After the last one's 0.3 s, another 0.5 s.
    Step(0.5f);
    EXPECT_EQ(Popup(), nullptr);
    // The popup is still missing 0.5 s after the third highlight was seen, because the wait for
    // that highlight comes before the final 0.5 s. It must then appear within the next 0.75 s.
    ASSERT_TRUE(StepUntil([&] { return Popup() != nullptr; }, 0.75f));
    EXPECT_EQ(Popup()->Data()->Count, card->Prize()->Num());
    const int had = Count(card->Prize()->ItemId());
    ASSERT_TRUE(ClaimPopup());
    EXPECT_EQ(Count(card->Prize()->ItemId()), had + card->Prize()->Num());
    card->OnClickClose();
    // A second after closing, a reward still waiting in a timer would have shown its popup.
    Step(1);
    EXPECT_EQ(Popup(), nullptr) << "paid once";
    EXPECT_EQ(card->scratchCard->erasedShare(), 0.0f) << "closing covers the card again";
}

TEST_F(ScratchCard, ClosingBeforeTheEndPaysNothingAndTheNextOpeningDealsAnew) {
    LoadModules();
    ScratchCardUI* card = Card();
    // The card is unlocked directly, without an ad, since only the closing matters here.
    card->OnRewardAdPaid();
    // Half the card is under the 80 % that finishes it, so no prize is owed yet. This differs from
    // the big treasure, which owes its prize from the moment the ad is paid.
    RubTo(card, 0.5f);
    card->OnClickClose();
    Step(1);
    EXPECT_EQ(Popup(), nullptr);
    EXPECT_EQ(Count(1) + Count(2), 0);
    card = Card();
    // The unlock belongs to one opening: the cover is whole again, the unlock panel is back, and
    // rubbing takes nothing off until another ad has paid.
    EXPECT_TRUE(card->unlockGo->activeSelf());
    EXPECT_EQ(card->scratchCard->erasedShare(), 0.0f);
    RubTo(card, 0.5f);
    EXPECT_EQ(card->scratchCard->erasedShare(), 0.0f) << "locked again";
}

}  // namespace
