/*
 * Runs a chest game in which the prizes seen at the start do not decide what is paid: the paid row
 * is drawn afresh once an ad has paid. OnOpen deals three rows to the chests and sets the first
 * stage. OnUpdate then steps a small state machine, pushing each timed stage to the chests once
 * through Enter; the Moving stage also starts the Shuffle coroutine. From Idle on, clicks drive
 * the flow: a chest calls OnChestOpen, which asks for an ad, and OnRewardAdCallBack draws, pays
 * and opens the remembered chest.
 */
#include "ads/OpenChestDialog.h"

#include <algorithm>
#include <string>

#include "data/CUtility.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"

namespace RKGame {

namespace {
constexpr auto Show = AdModuleUi::SetShown;
const char* StageName(ChestBallStatus s) {
    switch (s) {
        case ChestBallStatus::None: return "None";
        case ChestBallStatus::ShowReward: return "ShowReward";
        case ChestBallStatus::Turn: return "Turn";
        case ChestBallStatus::Moving: return "Moving";
        case ChestBallStatus::Idle: return "Idle";
        case ChestBallStatus::Opened: return "Opened";
    }
    return "?";
}
/// A move on real time, so a paused game clock does not hold the shuffle.
tween::Tween MoveTo(eng::Transform* t, eng::Vector3 to, float seconds) {
    return tween::Move(t, to, seconds).SetUpdate(true).SetTarget(t);
}
}  // namespace

// ---- a chest ----

void ChestCell::Reflect(eng::Reflector<ChestCell>& r) {
    r.Field("contentRoot", &ChestCell::contentRoot)
        .Field("chest_back", &ChestCell::chest_back)
        .Field("chest_front", &ChestCell::chest_front)
        .Field("cnt", &ChestCell::cnt)
        .Field("icon", &ChestCell::icon)
        .Field("ad", &ChestCell::ad)
        .Field("Index", &ChestCell::Index);
}

void ChestCell::Awake() { bgImage = GetComponent<eng::Image>(); }

// An empty row is stored too, but it leaves the old text and picture in place.
void ChestCell::SetReward(const RewardRow& row) {
    m_reward = row;
    if (!row) return;
    if (eng::Text* t = cnt.get()) t->set_text("X" + std::to_string(row->Num()));
    if (eng::Image* i = icon.get()) i->set_sprite(AdModuleUi::AtlasSprite(AdModuleUi::RewardAtlas, row->ImageName()));
}

// Applies a stage to this chest alone, so an opened chest can differ from the rest. Moving changes
// no face here, because the form does the moving.
void ChestCell::ChangeState(ChestBallStatus stage) {
    Status = stage;
    if (stage == ChestBallStatus::Opened) Flip(true);
    if (stage == ChestBallStatus::Turn) Flip(false);
    // A chest kept from an earlier showing may still be face down with its content scaled to 0, so
    // both are put back without an animation.
    if (stage == ChestBallStatus::ShowReward) {
        if (eng::Image* bg = bgImage.get()) bg->set_sprite(chest_front);
        if (eng::Transform* c = contentRoot.get()) c->set_localScale(eng::Vector3(1, 1, 1));
    }
    Show(ad.get(), stage == ChestBallStatus::Idle);
    if (auto* b = GetComponent<eng::Button>()) b->set_interactable(stage == ChestBallStatus::Idle);
}

// Turns 0.2 s to 90 degrees, where the picture is edge-on and the swap cannot be seen, then 0.2 s
// back to 0. Turning back instead of on to 180 keeps the picture from being mirrored. The running
// flip is killed first, or two sequences would rotate the same transform.
void ChestCell::Flip(bool open) {
    m_flip.Kill();
    eng::Ref<ChestCell> me(this);
    eng::Transform* self = transform();
    tween::Sequence s = tween::NewSequence()
                            .Append(tween::LocalRotate(self, {0, 90, 0}, 0.2f).SetEase(tween::Ease::Linear))
                            .AppendCallback([me, open] {
                                if (ChestCell* c = me.get())
                                    if (eng::Image* bg = c->bgImage.get())
                                        bg->set_sprite(open ? c->chest_front : c->chest_back);
                            })
                            .Append(tween::LocalRotate(self, {0, 0, 0}, 0.2f).SetEase(tween::Ease::Linear));
    // The content scales in 0.03 s at the start of the second half, so the prize comes and goes
    // with the new face.
    if (eng::Transform* c = contentRoot.get()) s.Join(tween::Scale(c, open ? 1.0f : 0.0f, 0.03f));
    m_flip = s.SetUpdate(true).SetTarget(this);
}

// Tests Status and does not look at the button's interactable flag; the limit on openings is held
// by OnChestOpen.
void ChestCell::OnPointerClick(eng::PointerEventData&) {
    if (Status == ChestBallStatus::Idle && clickCallBack) clickCallBack(this);
}

// ---- the form ----

void OpenChestDialog::Reflect(eng::Reflector<OpenChestDialog>& r) {
    r.Field("chestCell", &OpenChestDialog::chestCell)
        .Field("root", &OpenChestDialog::root)
        .Field("chestPos", &OpenChestDialog::chestPos)
        .Field("rotationPos", &OpenChestDialog::rotationPos)
        .Field("choose", &OpenChestDialog::choose)
        .Field("OpenNum", &OpenChestDialog::OpenNum)
        .Method("OnClickClose", &OpenChestDialog::OnClickClose);
}

void OpenChestDialog::OnInit(const std::any& userData) {
    AbstractAdModuleForm::OnInit(userData);
    slotList.Init(chestCell.get(), root.get(), true);
    stepsDuraing = {{ChestBallStatus::ShowReward, 1.0f},
                    {ChestBallStatus::Turn, 1.0f},
                    {ChestBallStatus::Moving, 4.0f},
                    {ChestBallStatus::Idle, 2.0f},
                    {ChestBallStatus::Opened, 2.0f}};
    Show(choose.get(), false);
}

void OpenChestDialog::OnOpen(const std::any& userData) {
    AbstractAdModuleForm::OnOpen(userData);
    // None is set before the checks, so a refused showing leaves OnUpdate with nothing to do.
    ballStatus = ChestBallStatus::None;
    rewardList = CopyRewards();
    // With OpenNum at 1, three rows are still needed for the display; with OpenNum at 5, five are
    // needed, since each paid row leaves the list.
    const size_t needed = static_cast<size_t>(std::max(BALL_COUNT, OpenNum));
    // Each chest shows a row and a row is paid at most once: fewer rows would deal an unpayable chest.
    if (rewardList.size() < needed || chestPos.size() < BALL_COUNT || rotationPos.size() < BALL_COUNT) {
        GameLog().Error("OpenChestDialog: {0} prize rows, {1} needed; the chests do not open", rewardList.size(),
                        needed);
        Close();
        return;
    }
    slotList.SetCount(BALL_COUNT);
    ballStatus = ChestBallStatus::ShowReward;
    // Bits left from an earlier showing would make OnUpdate take the stages as already entered and
    // skip their Enter calls.
    status = 0;
    toggle = 0;
    Opened = 0;
    m_chestCell = nullptr;
    // After the shuffle the first three entries are a random display. They stay in the list and
    // can still be drawn as prizes.
    CUtility::Math::ShuffleList(rewardList);
    eng::Ref<OpenChestDialog> self(this);
    for (int i = 0; i < BALL_COUNT; ++i) {
        ChestCell* chest = slotList.GetSlot(i);
        if (!chest) continue;
        chest->Index = i;
        if (eng::Transform* home = chestPos[i].get()) chest->transform()->set_position(home->position());
        chest->SetReward(rewardList[i]);
        chest->clickCallBack = [self](ChestCell* c) {
            if (OpenChestDialog* me = self.get()) me->OnChestOpen(c);
        };
    }
}

void OpenChestDialog::Enter(ChestBallStatus stage) {
    for (int i = 0; i < slotList.Count(); ++i)
        if (ChestCell* c = slotList.GetSlot(i)) c->ChangeState(stage);
}

// A stage does its entry work when its bit is missing from status; ShowReward is 1, so its bit is
// 1 << 1 = 2. The timed stages advance by adding 1 to the enum value, so the order of
// ChestBallStatus is part of the logic.
void OpenChestDialog::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    AbstractAdModuleForm::OnUpdate(elapseSeconds, realElapseSeconds);
    const int bit = 1 << static_cast<int>(ballStatus);
    const bool first = (status & bit) == 0;
    switch (ballStatus) {
        case ChestBallStatus::ShowReward:
        case ChestBallStatus::Turn:
        case ChestBallStatus::Moving:
            if (first) {
                Enter(ballStatus);
                if (ballStatus == ChestBallStatus::Moving) m_shuffle = StartCoroutine(Shuffle());
                status |= bit;
                GameLog().Info(" Stage :{0}", StageName(ballStatus));
            }
            toggle += realElapseSeconds;
            // With the times from OnInit the chests become clickable about 1 + 1 + 4 = 6 s after
            // opening. Time beyond a limit is dropped, not carried into the next stage.
            if (toggle > stepsDuraing[ballStatus]) {
                toggle = 0;
                ballStatus = static_cast<ChestBallStatus>(static_cast<int>(ballStatus) + 1);
            }
            break;
        // No timer runs here: the form waits in Idle for clicks, even while single chests are
        // already Opened.
        case ChestBallStatus::Idle:
            if (first) {
                Enter(ChestBallStatus::Idle);
                if (eng::Transform* c = choose.get()) {
                    c->gameObject()->SetActive(true);
                    // A pulse still running would fight the new endless one over the scale.
                    // Resetting to 1 makes the new pulse swing between 1 and 1.1.
                    tween::KillAll(c);
                    c->set_localScale(eng::Vector3(1, 1, 1));
                    tween::Scale(c, 1.1f, 1.0f)
                        .SetEase(tween::Ease::InOutSine)
                        .SetLoops(-1, tween::LoopType::Yoyo)
                        .SetUpdate(true)
                        .SetTarget(c);
                }
                status |= bit;
                GameLog().Info(" Stage :{0}", StageName(ballStatus));
            }
            break;
        case ChestBallStatus::Opened:
            if (first) {
                status |= bit;
                GameLog().Info(" Stage :{0}", StageName(ballStatus));
            }
            break;
        case ChestBallStatus::None: break;
    }
}

// Gathers the chests in the middle, spreads them to the rotation places, rotates them there,
// gathers them again and sends them home. The longest run is 0.3 + 0.3 + 11 * 0.13 + 0.4 + 0.4 =
// 2.83 s, which fits into the 4 s of Moving; with longer steps Idle could begin while chests still
// move.
eng::Routine OpenChestDialog::Shuffle() {
    auto at = [this](int i) -> eng::Transform* {
        ChestCell* c = slotList.GetSlot(i);
        return c ? c->transform() : nullptr;
    };
    auto all = [&](auto&& fn) {
        for (int i = 0; i < BALL_COUNT; ++i)
            if (eng::Transform* t = at(i)) fn(i, t);
    };
    if (!at(0) || !at(1) || !at(2)) co_return;
    const eng::Vector3 middle = at(1)->position();
    all([&](int, eng::Transform* t) { MoveTo(t, middle, 0.2f); });
    co_await eng::WaitRealSeconds(0.3f);
    all([&](int i, eng::Transform* t) {
        if (eng::Transform* p = rotationPos[i].get()) MoveTo(t, p->position(), 0.2f);
    });
    co_await eng::WaitRealSeconds(0.3f);
    const int n = eng::Random::Range(8, 12);
    m_shuffleSteps = 0;
    for (int k = 0; k < n; ++k) {
        // A chest may be gone after a wait, so all three are checked again before their positions
        // are read.
        if (!at(0) || !at(1) || !at(2)) co_return;
        // All positions are read before any move starts, so each chest heads for where its
        // neighbour stood: 0 to 1, 1 to 2, 2 to 0.
        const eng::Vector3 p0 = at(0)->position(), p1 = at(1)->position(), p2 = at(2)->position();
        MoveTo(at(0), p1, 0.13f);
        MoveTo(at(1), p2, 0.13f);
        MoveTo(at(2), p0, 0.13f);
        ++m_shuffleSteps;
        co_await eng::WaitRealSeconds(0.13f);
    }
    if (eng::Transform* mid = chestPos[1].get()) {
        const eng::Vector3 home = mid->position();
        all([&](int, eng::Transform* t) { MoveTo(t, home, 0.3f); });
    }
    co_await eng::WaitRealSeconds(0.4f);
    // Each chest goes to the place of its own index, so the rotation has no lasting effect on the
    // layout.
    all([&](int i, eng::Transform* t) {
        if (eng::Transform* p = chestPos[i].get()) MoveTo(t, p->position(), 0.4f);
    });
}

// Only remembers the chest; payment waits for the ad. Another click before that replaces the
// choice.
void OpenChestDialog::OnChestOpen(ChestCell* chest) {
    if (!chest || Opened >= OpenNum) return;
    m_chestCell = chest;
    ShowVideo();
}

void OpenChestDialog::OnRewardAdCallBack() {
    ChestCell* chest = m_chestCell.get();
    // The chest's own status is tested, because the form stays in Idle after a chest is opened and
    // could not tell a closed chest from an opened one.
    if (!chest || chest->Status != ChestBallStatus::Idle || Opened >= OpenNum) {
        GameLog().Error("OpenChestDialog: an ad paid with no chest picked; nothing is paid");
        return;
    }
    AbstractAdModuleForm::OnRewardAdCallBack();
    RewardRow r = RandomReward(rewardList);
    if (!r) {
        GameLog().Error("OpenChestDialog: no prize left to pay");
        return;
    }
    // The row leaves the list so that it cannot be drawn again in this showing. The erase needs a
    // real element, so r has to be one of rewardList's own rows.
    rewardList.erase(std::find(rewardList.begin(), rewardList.end(), r));
    AdModuleUi::PayPrize(r->ItemId(), r->Num());
    ++Opened;
    // The paid row replaces the dealt one before the flip starts, so the chest opens on what was
    // really paid.
    chest->SetReward(r);
    chest->ChangeState(ChestBallStatus::Opened);
    m_chestCell = nullptr;
    Show(choose.get(), Opened < OpenNum);
    // With OpenNum below three, some chests are still in Idle after the last opening, so their
    // buttons are switched off here.
    if (Opened >= OpenNum)
        for (int i = 0; i < slotList.Count(); ++i)
            if (ChestCell* c = slotList.GetSlot(i))
                if (auto* b = c->GetComponent<eng::Button>()) b->set_interactable(false);
}

void OpenChestDialog::OnClose(bool isShutdown, const std::any& userData) {
    AbstractAdModuleForm::OnClose(isShutdown, userData);
    if (eng::Transform* c = choose.get()) {
        // The pulse loops without end, so it has to be stopped before the object is hidden.
        tween::KillAll(c);
        c->gameObject()->SetActive(false);
    }
    ballStatus = ChestBallStatus::None;
}

}  // namespace RKGame
