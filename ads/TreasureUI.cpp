/*
 * Holds two prize forms and the chest used by the first. TreasureChest9UI spends a counter of
 * openings, paying one row per flip, and offers an ad that refills the counter when it reaches 0.
 * Its chests keep their own opened flag and animations and report clicks through onClick.
 * BigTreasureUI has a single chest: a paid ad starts one timer for the glow and one for the prize,
 * and closing early pays at once what the second timer still owes.
 */
#include "ads/TreasureUI.h"

#include <algorithm>
#include <string>

#include "data/GameText.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "services/TLog.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
using AdModuleUi::PlayerLevel;
constexpr auto Show = AdModuleUi::SetShown;
std::shared_ptr<eng::Sprite> RewardSprite(const std::string& name) {
    return AdModuleUi::AtlasSprite(AdModuleUi::RewardAtlas, name);
}
// An id of 0 means that no timer is set. The player may already be gone, so it is checked first,
// and the id is cleared either way.
void CancelTimer(uint64_t& id) {
    if (id && eng::Player::Current()) eng::Player::Get().CancelTimer(id);
    id = 0;
}
}  // namespace

// ---- a chest of the nine ----

void Chest9UITest::Reflect(eng::Reflector<Chest9UITest>& r) {
    r.Field("itemImage", &Chest9UITest::itemImage)
        .Field("chestImage", &Chest9UITest::chestImage)
        .Field("adImage", &Chest9UITest::adImage)
        .Field("itemText", &Chest9UITest::itemText)
        .Field("flopedSprite", &Chest9UITest::flopedSprite)
        .Field("onClick", &Chest9UITest::onClick)
        .Field("spinSpeed", &Chest9UITest::spinSpeed);
}

// Takes the sprite the chest has now as its closed look. This relies on OnDisable having undone an
// earlier flip; otherwise the opened picture would be taken for the closed one.
void Chest9UITest::OnEnable() {
    auto* own = GetComponent<eng::Image>();
    rawSprite = own ? own->sprite() : nullptr;
    rectTransform = dynamic_cast<eng::RectTransform*>(transform());
    StopSequences();
    if (eng::Image* chest = chestImage.get()) {
        auto* rt = chest->rectTransform();
        const eng::Vector2 size = rt ? rt->sizeDelta() : eng::Vector2{};
        if (rt) {
            // One round of squash and stretch takes 4 * 0.16 + 0.36 = 1 s. A chest of 100 by 100
            // goes through 84 by 114, 110 by 90 and 94 by 108, then returns to 100 by 100 before
            // the pause.
            idleSeq =
                tween::NewSequence()
                    .Append(tween::SizeDelta(rt, {0.84f * size.x, 1.14f * size.y}, 0.16f).SetEase(tween::Ease::Linear))
                    .Append(tween::SizeDelta(rt, {1.1f * size.x, 0.9f * size.y}, 0.16f).SetEase(tween::Ease::Linear))
                    .Append(tween::SizeDelta(rt, {0.94f * size.x, 1.08f * size.y}, 0.16f).SetEase(tween::Ease::Linear))
                    .Append(tween::SizeDelta(rt, size, 0.16f).SetEase(tween::Ease::Linear))
                    .AppendInterval(0.36f)
                    .SetLoops(-1)
                    .SetTarget(this);
        }
    }
    Init();
}

// The sequences are killed first, so none of them can write to the transforms after Init has reset
// them.
void Chest9UITest::OnDisable() {
    StopSequences();
    Init();
}

void Chest9UITest::StopSequences() {
    idleSeq.Kill();
    flipSeq.Kill();
}

// Resets the looks only and leaves isFloped alone. Item and text go to scale 0 because
// PlayAnimation grows them from there.
void Chest9UITest::Init() {
    if (auto* own = GetComponent<eng::Image>()) own->set_sprite(rawSprite);
    transform()->set_localRotation(eng::Quaternion::identity());
    if (eng::Image* item = itemImage.get()) item->transform()->set_localScale(eng::Vector3(0, 0, 0));
    if (eng::Text* text = itemText.get()) text->transform()->set_localScale(eng::Vector3(0, 0, 0));
    if (eng::Image* chest = chestImage.get()) chest->transform()->set_localScale(eng::Vector3(1, 1, 1));
}

// Fills in the prize and marks the chest as opened, but does not animate: the contents stay at
// scale 0 until the caller runs PlayAnimation. A chest already opened keeps its prize, and an
// empty text hides the label.
void Chest9UITest::Flop(std::shared_ptr<eng::Sprite> sprite, const std::string& text) {
    if (isFloped) return;
    if (eng::Image* item = itemImage.get()) {
        item->set_sprite(std::move(sprite));
        Show(item, true);
    }
    if (eng::Text* label = itemText.get()) {
        label->set_text(text);
        Show(label, !text.empty());
    }
    Show(adImage.get(), false);
    isFloped = true;
}

void Chest9UITest::FlopCharacterOrTrail(std::shared_ptr<eng::Sprite>, const std::string& text) {
    if (isFloped) return;
    Show(itemImage.get(), false);
    if (eng::Text* label = itemText.get()) {
        label->set_text(text);
        Show(label, true);
    }
    Show(adImage.get(), false);
    isFloped = true;
}

// Does the reverse of the overload with arguments: it covers the chest for a new showing. The flip
// is killed before Init, or its callback could still put the opened sprite back.
void Chest9UITest::Flop() {
    flipSeq.Kill();
    Init();
    Show(itemImage.get(), false);
    Show(itemText.get(), false);
    isFloped = false;
}

// Turns in two halves of 0.16 s and swaps the sprite at 90 degrees, where the chest is edge-on.
// The closed chest shrinks away in the first half; prize and text grow in the second.
void Chest9UITest::PlayAnimation() {
    flipSeq.Kill();
    eng::Transform* self = transform();
    eng::Ref<Chest9UITest> me(this);
    tween::Sequence s =
        tween::NewSequence().Append(tween::LocalRotate(self, {0, 90, 0}, 0.16f).SetEase(tween::Ease::Linear));
    if (eng::Image* chest = chestImage.get())
        s.Join(tween::Scale(chest->transform(), 0.0f, 0.16f).SetEase(tween::Ease::Linear));
    s.AppendCallback([me] {
         Chest9UITest* c = me.get();
         // With no opened sprite the background keeps its picture and only the contents change.
         if (!c || !c->flopedSprite) return;
         if (auto* own = c->GetComponent<eng::Image>()) own->set_sprite(c->flopedSprite);
     }).Append(tween::LocalRotate(self, {0, 0, 0}, 0.16f).SetEase(tween::Ease::Linear));
    if (eng::Image* item = itemImage.get())
        s.Join(tween::Scale(item->transform(), 1.0f, 0.16f).SetEase(tween::Ease::Linear));
    if (eng::Text* text = itemText.get())
        s.Join(tween::Scale(text->transform(), 1.0f, 0.16f).SetEase(tween::Ease::Linear));
    flipSeq = s.SetTarget(this);
}

// An opened chest refuses the mark, so the form can ask all nine without sorting them first.
void Chest9UITest::ShowAdIcon(bool show) { Show(adImage.get(), show && !isFloped); }

void Chest9UITest::OnPointerClick(eng::PointerEventData&) {
    if (!isFloped) onClick.Invoke();
}

// ---- the nine-box form ----

void TreasureChest9UI::Reflect(eng::Reflector<TreasureChest9UI>& r) {
    r.Field("closeButton", &TreasureChest9UI::closeButton)
        .Field("adButton", &TreasureChest9UI::adButton)
        .Field("noThanksButton", &TreasureChest9UI::noThanksButton)
        .Field("titleImageThree", &TreasureChest9UI::titleImageThree)
        .Field("titleImageTwo", &TreasureChest9UI::titleImageTwo)
        .Field("chestRoot", &TreasureChest9UI::chestRoot)
        .Field("luckyTime", &TreasureChest9UI::luckyTime)
        .Field("temp", &TreasureChest9UI::temp)
        .Field("root", &TreasureChest9UI::root)
        .Method("OnAdButtonClick", &TreasureChest9UI::OnAdButtonClick)
        .Method("OnClickClose", &TreasureChest9UI::OnClickClose);
}

void TreasureChest9UI::OnInit(const std::any& userData) {
    AbstractAdModuleForm::OnInit(userData);
    chestUIs.Init(temp.get(), root.get(), true);
}

void TreasureChest9UI::OnOpen(const std::any& userData) {
    AbstractAdModuleForm::OnOpen(userData);
    TLog::open_treasure_chest("show", PlayerLevel() - 1, 1);
    gf::SettingComponent* settings = GameEntry::Setting();
    // Showings alternate between three and two free openings: stored counts 0, 2 and 4 give 3,
    // while 1, 3 and 5 give 2. Without settings the count reads as 0, which gives 3.
    const int shown = settings ? settings->GetInt(kTREASURE_SHOWN_TIMES, 0) : 0;
    remainLuckyTime = shown % 2 == 1 ? 2 : 3;
    if (settings) settings->SetInt(kTREASURE_SHOWN_TIMES, shown + 1);
    Show(titleImageThree.get(), remainLuckyTime == 3);
    Show(titleImageTwo.get(), remainLuckyTime == 2);
    flopCount = 0;
    rewards = CopyRewards();
    // Rows are not repeated within a showing: fewer than nine would leave chests with nothing to pay.
    if (rewards.size() < ChestCount) {
        GameLog().Error("TreasureChest9UI: {0} prize rows for {1} chests; the treasure does not open", rewards.size(),
                        ChestCount);
        Close();
        return;
    }
    chestUIs.SetCount(ChestCount);
    eng::Ref<TreasureChest9UI> self(this);
    for (int i = 0; i < ChestCount; ++i) {
        Chest9UITest* chest = chestUIs.GetSlot(i);
        if (!chest) continue;
        eng::Ref<Chest9UITest> ref(chest);
        // Cleared first, because a chest kept from an earlier showing would otherwise answer one
        // click twice.
        chest->onClick.RemoveAllListeners();
        chest->onClick.AddListener([self, ref] {
            if (TreasureChest9UI* me = self.get()) me->OnChest9UIClick(ref.get());
        });
        chest->Flop();
    }
    if (adButton && noThanksButton) {
        adButton->onClick.RemoveAllListeners();
        adButton->onClick.AddListener([self] {
            if (TreasureChest9UI* me = self.get()) me->OnAdButtonClick();
        });
        ShowAdButtons(false);
    }
    TLog::reward_click("box", PlayerLevel());
}

void TreasureChest9UI::ShowAdButtons(bool shown) {
    Show(adButton.get(), shown);
    Show(noThanksButton.get(), shown);
}

// With two openings left, the first click flips a chest and returns with 1 left; the second brings
// the count to 0 and goes on to mark the closed chests with the ad icon. A click at 0 opens
// nothing and only sets those icons again.
void TreasureChest9UI::OnChest9UIClick(Chest9UITest* chest) {
    if (!chest || chest->IsFloped() || !m_showing) return;
    TLog::open_treasure_chest("click", PlayerLevel(), 1);
    if (remainLuckyTime > 0) {
        Flop(chest);
        if (remainLuckyTime > 0) return;
    }
    for (int i = 0; i < chestUIs.Count(); ++i)
        if (Chest9UITest* c = chestUIs.GetSlot(i)) c->ShowAdIcon(true);
}

// Pays and opens one chest. If the draw gives nothing, the chest stays closed and no opening is
// used up.
void TreasureChest9UI::Flop(Chest9UITest* chest) {
    RewardRow r = RandomReward(rewards);
    if (!r) {
        GameLog().Error("TreasureChest9UI: no prize left for the chest");
        return;
    }
    // Removing the row keeps it from being paid twice in a showing. The erase needs r to be one of
    // the rows in this list.
    rewards.erase(std::find(rewards.begin(), rewards.end(), r));
    AdModuleUi::PayPrize(r->ItemId(), r->Num());
    chest->Flop(RewardSprite(r->ImageName()), "x" + std::to_string(r->Num()));
    // The clamp requires luckyTime to be at least 0, and it also caps the free openings left at
    // luckyTime.
    remainLuckyTime = std::clamp(remainLuckyTime - 1, 0, luckyTime);
    ++flopCount;
    // The ad is offered once the openings are spent and a closed chest is left; after the ninth
    // flip a refill would have nothing to open.
    ShowAdButtons(flopCount < ChestCount && remainLuckyTime == 0);
    // Comes after chest->Flop, which has set the picture and text that now grow into view.
    chest->PlayAnimation();
}

void TreasureChest9UI::OnRewardAdCallBack() {
    AbstractAdModuleForm::OnRewardAdCallBack();
    // Sets the count instead of adding to it. No chest opens here: the player spends the new
    // openings by clicking.
    remainLuckyTime = luckyTime;
    ShowAdButtons(false);
    for (int i = 0; i < chestUIs.Count(); ++i)
        if (Chest9UITest* c = chestUIs.GetSlot(i)) c->ShowAdIcon(false);
}

// ---- the big treasure ----

void BigTreasureUI::Reflect(eng::Reflector<BigTreasureUI>& r) {
    r.Field("headImage", &BigTreasureUI::headImage)
        .Field("talkImage", &BigTreasureUI::talkImage)
        .Field("tipsText", &BigTreasureUI::tipsText)
        .Field("box", &BigTreasureUI::box)
        .Field("NoButton", &BigTreasureUI::NoButton)
        .Field("OpenButton", &BigTreasureUI::OpenButton)
        .Field("starEffect", &BigTreasureUI::starEffect)
        .Field("lightEffect", &BigTreasureUI::lightEffect)
        .Field("tipsTexts", &BigTreasureUI::tipsTexts)
        .Method("OnClickOpen", &BigTreasureUI::OnClickOpen)
        .Method("OnClickNoThanks", &BigTreasureUI::OnClickNoThanks);
}

void BigTreasureUI::ShowOffer(bool shown) {
    Show(tipsText.get(), shown);
    Show(headImage.get(), shown);
    Show(talkImage.get(), shown);
    Show(NoButton.get(), shown);
    Show(OpenButton.get(), shown);
}

void BigTreasureUI::OnOpen(const std::any& userData) {
    AbstractAdModuleForm::OnOpen(userData);
    if (!RewardRnds() || RewardRnds()->empty()) {
        GameLog().Error("BigTreasureUI: the big treasure has no prizes; it does not open");
        Close();
        return;
    }
    if (eng::Text* tip = tipsText.get(); tip && !tipsTexts.empty())
        tip->set_text(GameText::Get(std::to_string(tipsTexts[eng::Random::Range(0, int(tipsTexts.size()))])));
    m_intro.Kill();
    // Head and talk picture get their invisible start values before ShowOffer switches them on, so
    // neither flashes up at full size or colour. With both present the intro lasts 0.3 + 0.5 + 0.5
    // = 1.3 s.
    tween::Sequence intro = tween::NewSequence().AppendInterval(0.3f);
    if (eng::Image* head = headImage.get()) {
        head->set_color(eng::Color(1, 1, 1, 0));
        intro.Append(tween::Fade(head, 1.0f, 0.5f));
    }
    if (eng::Image* talk = talkImage.get()) {
        talk->transform()->set_localScale(eng::Vector3(0, 0, 0));
        intro.Append(tween::Scale(talk->transform(), 1.0f, 0.5f));
    }
    m_intro = intro.SetTarget(this);
    ShowOffer(true);
    // The glow may still be on from an earlier showing.
    if (eng::Transform* light = lightEffect.get()) light->gameObject()->SetActive(false);
}

void BigTreasureUI::OnRewardAdCallBack() {
    if (m_popupTimer) return;  // the chest is already opening
    AbstractAdModuleForm::OnRewardAdCallBack();
    if (eng::SkeletonGraphic* chest = box.get()) {
        // The looped openidle is queued behind open, so the chest stays open after the opening has
        // played through.
        chest->AnimationState().SetAnimation(0, "open", false);
        chest->AnimationState().AddAnimation(0, "openidle", true, 0);
    }
    eng::Ref<BigTreasureUI> self(this);
    m_glowTimer = eng::Player::Get().AddTimer(
        this, GlowDelay,
        [self] {
            BigTreasureUI* me = self.get();
            if (!me) return;
            // The id is spent once the timer has fired; clearing it keeps OnClose from cancelling
            // it.
            me->m_glowTimer = 0;
            if (eng::Transform* light = me->lightEffect.get()) light->gameObject()->SetActive(true);
        },
        false);
    m_popupTimer = eng::Player::Get().AddTimer(
        this, PopupDelay,
        [self] {
            if (BigTreasureUI* me = self.get()) me->PayNow();
        },
        false);
    ShowOffer(false);
}

// Runs from the popup timer or from OnClose. The id is cleared first because it also marks a prize
// still owed: left set, it would make OnClose pay again. The row is drawn here, not when the ad
// paid.
void BigTreasureUI::PayNow() {
    m_popupTimer = 0;
    RewardRow r = RandomReward(RewardRnds());
    if (!r) {
        GameLog().Error("BigTreasureUI: no prize to pay");
        return;
    }
    AdModuleUi::PrizePopup(r->ItemId(), r->Num(), nullptr, true);
}

void BigTreasureUI::OnClose(bool isShutdown, const std::any& userData) {
    // The glow is only decoration, so its timer is dropped with nothing to make up for.
    CancelTimer(m_glowTimer);
    // Closed between the paid ad and its popup: the prize is still paid.
    if (m_popupTimer) {
        // Cancelled before paying, so the timer cannot fire later and pay a second time.
        CancelTimer(m_popupTimer);
        PayNow();
    }
    m_intro.Kill();
    AbstractAdModuleForm::OnClose(isShutdown, userData);
    // A paid showing leaves the chest in its open animation, so it is put back to idle for the
    // next one.
    if (eng::SkeletonGraphic* chest = box.get()) chest->AnimationState().SetAnimation(0, "idle", true);
}

}  // namespace RKGame
