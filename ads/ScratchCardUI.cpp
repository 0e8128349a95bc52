/*
 * Deals a card on which the winning picture and the prize are drawn separately, so the picture
 * says nothing about the amount. OnOpen fills the grid and locks the rubbing; the ad callback
 * unlocks it and starts the guide hand. The mask then reports progress, which first hides the hand
 * and later starts Finish. Finish marks the matches one after another and ends in Pay, which
 * OnClose can also reach. The flags canOperation, drawFinish and m_paid keep these steps from
 * happening twice in a showing.
 */
#include "ads/ScratchCardUI.h"

#include <map>

#include "data/CUtility.h"
#include "data/GameText.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScratchCardMask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"

namespace RKGame {

namespace {
constexpr int kScratchAtlas = 40009;

std::shared_ptr<eng::Sprite> Picture(const std::string& name) { return AdModuleUi::AtlasSprite(kScratchAtlas, name); }
}  // namespace

// ---- a cell ----

void ScratchCell::Reflect(eng::Reflector<ScratchCell>& r) {
    r.Field("icon", &ScratchCell::icon).Field("selected", &ScratchCell::selected);
}

// The mark stays hidden even on a winning cell; the flag is only remembered until FadeOut.
void ScratchCell::SetInfo(std::shared_ptr<eng::Sprite> sprite, bool isSelected) {
    if (eng::Image* i = icon.get()) i->set_sprite(std::move(sprite));
    m_selected = isSelected;
    if (eng::Image* s = selected.get()) s->gameObject()->SetActive(false);
}

// Makes the mark appear on a winning cell: the alpha drops to 0 at once and then rises to 1 over
// 0.1 s. On other cells the mark stays inactive.
void ScratchCell::FadeOut() {
    eng::Image* s = selected.get();
    if (!s) return;
    s->gameObject()->SetActive(m_selected);
    if (!m_selected) return;
    s->CrossFadeAlpha(0, 0, true);
    s->CrossFadeAlpha(1, 0.1f, true);
}

// ---- the guide hand ----

void ScratchGuideHand::Reflect(eng::Reflector<ScratchGuideHand>& r) { r.Field("paths", &ScratchGuideHand::paths); }

void ScratchGuideHand::Awake() { handImage = GetComponent<eng::Image>(); }

// Builds an endless round that fades the hand in, moves it along the path and puts it back, so it
// runs until Hide or another Show kills it. With a null start the hand begins where it stands.
void ScratchGuideHand::Show(eng::Transform* start) {
    sequence.Kill();
    if (start) transform()->set_position(start->position());
    std::vector<eng::Vector3> points;
    for (const auto& p : paths)
        if (eng::Transform* t = p.get()) points.push_back(t->position());
    gameObject()->SetActive(true);
    eng::Image* image = handImage.get();
    if (image) image->set_color(eng::Color(1, 1, 1, 0));
    tween::Sequence s = tween::NewSequence();
    if (image) s.Append(tween::Fade(image, 1.0f, 0.5f));
    // The trip takes 3 s for any number of points: six points get 0.5 s each. With no points there
    // is no division by zero and the hand stays in place.
    const float leg = points.empty() ? 0.0f : 3.0f / points.size();
    for (const eng::Vector3& p : points) s.Append(tween::Move(transform(), p, leg).SetEase(tween::Ease::Linear));
    if (image) s.Append(tween::Fade(image, 1.0f, 0.5f));
    eng::Ref<ScratchGuideHand> me(this);
    // Read after the hand has been put on start, because each round returns to this place.
    const eng::Vector3 from = transform()->position();
    // Each round starts transparent at the start again.
    s.AppendCallback([me, from] {
        if (ScratchGuideHand* h = me.get()) {
            h->transform()->set_position(from);
            if (eng::Image* i = h->handImage.get()) i->set_color(eng::Color(1, 1, 1, 0));
        }
    });
    sequence = s.SetLoops(-1).SetTarget(this);
    isShowing = true;
}

// The early return makes this cheap to call on each progress report.
void ScratchGuideHand::Hide() {
    if (!isShowing) return;
    isShowing = false;
    sequence.Kill();
    gameObject()->SetActive(false);
}

// ---- the card ----

void ScratchCardUI::Reflect(eng::Reflector<ScratchCardUI>& r) {
    r.Field("maskImage", &ScratchCardUI::maskImage)
        .Field("ScratchArea", &ScratchCardUI::ScratchArea)
        .Field("layout", &ScratchCardUI::layout)
        .Field("cell", &ScratchCardUI::cell)
        .Field("btnUnlock", &ScratchCardUI::btnUnlock)
        .Field("unlockGo", &ScratchCardUI::unlockGo)
        .Field("previewText", &ScratchCardUI::previewText)
        .Field("previewImg", &ScratchCardUI::previewImg)
        .Field("rewardText", &ScratchCardUI::rewardText)
        .Field("scratchGuideHand", &ScratchCardUI::scratchGuideHand)
        .Field("scratchGuidePosition", &ScratchCardUI::scratchGuidePosition)
        .Field("fillCondition", &ScratchCardUI::fillCondition)
        .Field("scratchCard", &ScratchCardUI::scratchCard)
        .Field("items", &ScratchCardUI::items)
        .Method("OnUnlock", &ScratchCardUI::OnUnlock)
        .Method("OnClickClose", &ScratchCardUI::OnClickClose);
}

void ScratchCardUI::OnInit(const std::any& userData) {
    AbstractAdModuleForm::OnInit(userData);
    if (eng::ScratchCardMask* card = scratchCard.get()) {
        card->set_camera(nullptr);  // the interface draws on an overlay canvas
        // The listeners are added in OnInit and not in OnOpen, so opening the form again does not
        // make them fire twice.
        eng::Ref<ScratchCardUI> self(this);
        card->onProgress.AddListener([self](float share) {
            if (ScratchCardUI* me = self.get()) me->OnScratchProgress(share);
        });
    }
    slotList.Init(cell.get(), layout.get(), true);
    if (eng::Button* b = btnUnlock.get()) {
        eng::Ref<ScratchCardUI> self(this);
        b->onClick.AddListener([self] {
            if (ScratchCardUI* me = self.get()) me->OnUnlock();
        });
    }
}

void ScratchCardUI::OnOpen(const std::any& userData) {
    AbstractAdModuleForm::OnOpen(userData);
    // Two pictures are the least the draw can work with: with one, others would be empty and there
    // would be nothing to index.
    if (!RewardRnds() || RewardRnds()->empty() || items.size() < 2) {
        GameLog().Error("ScratchCardUI: the card has no prize or pictures; it does not open");
        Close();
        return;
    }
    if (eng::Graphic* m = maskImage.get()) m->gameObject()->SetActive(true);
    if (eng::ScratchCardMask* card = scratchCard.get()) card->set_rubbable(false);
    slotList.SetCount(CellCount);
    if (eng::GameObject* lock = unlockGo.get()) lock->SetActive(true);
    drawFinish = false;
    canOperation = false;
    m_paid = false;
    iconNames.clear();

    const int w = eng::Random::Range(0, static_cast<int>(items.size()));
    m_winner = items[w];
    for (int i = 0; i < 3; ++i) iconNames.push_back(m_winner);
    std::vector<std::string> others;
    for (const std::string& name : items)
        if (name != m_winner) others.push_back(name);
    // Each other picture at most twice, so only the winner makes three.
    std::map<std::string, int> counted;
    // Fills the six cells left, for example with bag 2, shoes 2, glasses 1 and clothes 1. Five
    // names leave four others with room for 8, so six always fit. With fewer than three others the
    // cap cannot be met, and guard ends the loop after 10000 tries.
    for (int drawn = 0, guard = 0; drawn < CellCount - 3 && guard < 10000; ++guard) {
        const std::string& name = others[eng::Random::Range(0, static_cast<int>(others.size()))];
        if (counted[name] >= 2) continue;
        ++counted[name];
        ++drawn;
    }
    for (const auto& [name, n] : counted)
        for (int i = 0; i < n; ++i) iconNames.push_back(name);
    // The names lie in groups with the winner first; unshuffled, the matches would always sit in
    // the first three cells.
    CUtility::Math::ShuffleList(iconNames);
    // The second bound keeps the index inside iconNames if the draw above ended early.
    for (int i = 0; i < CellCount && i < static_cast<int>(iconNames.size()); ++i)
        if (ScratchCell* c = slotList.GetSlot(i)) c->SetInfo(Picture(iconNames[i]), iconNames[i] == m_winner);

    // Drawn now because its number is written on the card at once; Pay uses the same row, so text
    // and prize agree.
    reward = RandomReward(RewardRnds());
    if (eng::Text* t = rewardText.get()) t->set_text(reward ? std::to_string(reward->Num()) : "");
    if (eng::Text* t = previewText.get()) t->set_text(GameText::Format("5024", 3));
    if (eng::Image* i = previewImg.get()) i->set_sprite(Picture(m_winner));
}

void ScratchCardUI::OnRewardAdCallBack() {
    if (canOperation) return;  // already unlocked by an earlier ad
    AbstractAdModuleForm::OnRewardAdCallBack();
    GameLog().Info("获取刮刮卡权限！！");
    if (eng::GameObject* lock = unlockGo.get()) lock->SetActive(false);
    canOperation = true;
    if (eng::ScratchCardMask* card = scratchCard.get()) card->set_rubbable(true);
    if (ScratchGuideHand* hand = scratchGuideHand.get()) hand->Show(scratchGuidePosition.get());
}

// The share runs from 0 to 1. The hand goes at 5 %, well before the default finish at 0.8. Reports
// can go on past the limit, so drawFinish is set before Finish starts and keeps a second coroutine
// from starting.
void ScratchCardUI::OnScratchProgress(float share) {
    if (share >= 0.05f)
        if (ScratchGuideHand* hand = scratchGuideHand.get()) hand->Hide();
    if (share >= fillCondition && !drawFinish) {
        drawFinish = true;
        if (eng::Graphic* m = maskImage.get()) m->gameObject()->SetActive(false);
        StartCoroutine(Finish());
    }
}

// Three matches at 0.3 s each plus the last 0.5 s put the popup about 1.4 s after the cover goes.
eng::Routine ScratchCardUI::Finish() {
    for (int i = 0; i < CellCount; ++i) {
        ScratchCell* c = slotList.GetSlot(i);
        if (!c || !c->Selected()) continue;
        c->FadeOut();
        co_await eng::WaitSeconds(0.3f);
    }
    co_await eng::WaitSeconds(0.5f);
    Pay();
}

// Finish and OnClose both call this; m_paid is set before the popup, so whichever comes second
// does nothing.
void ScratchCardUI::Pay() {
    if (m_paid || !reward) return;
    m_paid = true;
    AdModuleUi::PrizePopup(reward->ItemId(), reward->Num(), nullptr, true);
}

void ScratchCardUI::OnClose(bool isShutdown, const std::any& userData) {
    // A card rubbed off but closed before its popup still pays.
    if (drawFinish) Pay();
    if (ScratchGuideHand* hand = scratchGuideHand.get()) hand->Hide();
    AbstractAdModuleForm::OnClose(isShutdown, userData);
    if (eng::ScratchCardMask* card = scratchCard.get()) {
        // Restores the cover and locks it, so the next showing starts covered.
        card->Reset();
        card->set_rubbable(false);
    }
}

}  // namespace RKGame
