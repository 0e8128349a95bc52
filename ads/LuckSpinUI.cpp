/*
 * Runs a prize wheel from click to payout. The free button leads straight to spinAfterAd, the
 * other one goes through an ad and OnRewardAdCallBack. The prize is chosen before the wheel moves;
 * SpinRoutine turns it until the matching cell comes up, a tween brings it to rest, and
 * OnSpinStopped hands the cell's row to WinGift. The spinning flag blocks clicks and closing until
 * the prize popup calls back into SpinEnded. The saved spin count decides which button shows and
 * when the gift is due.
 */
#include "ads/LuckSpinUI.h"

#include <cmath>
#include <string>

#include "data/GameText.h"
#include "data/TimeUtils.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/animation/SkeletonAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "framework/SettingComponent.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "ui/GameProcess.h"

namespace RKGame {

namespace {
constexpr auto Show = AdModuleUi::SetShown;
}  // namespace

void SpinCellTest::Reflect(eng::Reflector<SpinCellTest>& r) {
    r.Field("m_icon", &SpinCellTest::m_icon)
        .Field("m_prizeName", &SpinCellTest::m_prizeName)
        .Field("isSpinButton", &SpinCellTest::isSpinButton);
}

void SpinCellTest::RefreshUI(const RewardRow& row) {
    // Stored even when null: Id() then gives 0 and Data() is null, which keeps the wheel from
    // stopping on this cell.
    spinCellData = row;
    if (!row) {
        if (eng::Image* icon = m_icon.get()) icon->set_sprite(nullptr);
        if (eng::Text* label = m_prizeName.get()) label->set_text("");
        return;
    }
    if (eng::Image* icon = m_icon.get())
        icon->set_sprite(AdModuleUi::AtlasSprite(AdModuleUi::RewardAtlas, row->ImageName()));
    if (eng::Text* label = m_prizeName.get())
        label->set_text(row->ItemId() == LuckSpinUI::GiftItemId ? GameText::Get("5006")
                                                                : "x" + std::to_string(row->Num()));
}

void LuckSpinUI::Reflect(eng::Reflector<LuckSpinUI>& r) {
    r.Field("SpinCells", &LuckSpinUI::SpinCells)
        .Field("BottomSpinButton", &LuckSpinUI::BottomSpinButton)
        .Field("FreeButton", &LuckSpinUI::FreeButton)
        .Field("NoThanksButton", &LuckSpinUI::NoThanksButton)
        .Field("rotateTrans", &LuckSpinUI::rotateTrans)
        .Field("cursor", &LuckSpinUI::cursor)
        .Field("timesText", &LuckSpinUI::timesText)
        .Field("gameProcess", &LuckSpinUI::gameProcess)
        .Field("giftAnimationGO", &LuckSpinUI::giftAnimationGO)
        .Field("giftAnimation", &LuckSpinUI::giftAnimation)
        .Method("OnClickSpinFree", &LuckSpinUI::OnClickSpinFree)
        .Method("OnClickSpin", &LuckSpinUI::OnClickSpin)
        .Method("OnClickClose", &LuckSpinUI::OnClickClose);
}

void LuckSpinUI::OnOpen(const std::any& userData) {
    AbstractAdModuleForm::OnOpen(userData);
    // Has to be set before RefreshButtons, which hides NoThanksButton while it is true.
    isFromMainUI = true;
    gf::SettingComponent* settings = GameEntry::Setting();
    totalSpinTimes = settings ? settings->GetInt(kHAS_SPIN_TIMES, 0) : 0;
    RefreshButtons();
    if (eng::Transform* wheel = rotateTrans.get()) wheel->set_localRotation(eng::Quaternion::identity());
    const RewardRows rows = CopyRewards();
    giftReward = nullptr;
    for (size_t i = 0; i < SpinCells.size(); ++i) {
        SpinCellTest* cell = SpinCells[i].get();
        if (!cell) continue;
        // Rows go to cells by index. Cells beyond the last row are emptied, and rows beyond the
        // last cell are not shown.
        const RewardRow row = i < rows.size() ? rows[i] : nullptr;
        cell->RefreshUI(row);
        if (row && row->ItemId() == GiftItemId) giftReward = row;
    }
    if (rows.size() != SpinCells.size())
        GameLog().Error("LuckSpinUI: {0} prize rows for {1} wheel cells", rows.size(), SpinCells.size());
    spinning = false;
    ResetGift();
    RefreshGiftState(false);
    // Read after the wheel was set back, so OnUpdate does not take that jump for a turn and flick
    // the pointer.
    if (eng::Transform* wheel = rotateTrans.get()) lastRotateAngle = wheel->rotation();
}

void LuckSpinUI::OnClose(bool isShutdown, const std::any& userData) {
    // The gift timer and the wheel tween both lead to a prize popup, so they are stopped before
    // the form closes.
    if (m_giftTimer) eng::Player::Get().CancelTimer(m_giftTimer);
    m_giftTimer = 0;
    tween::KillAll(rotateTrans.get());
    spinning = false;
    m_pendingSpins = 0;
    AbstractAdModuleForm::OnClose(isShutdown, userData);
    if (eng::GameObject* go = gameObject()) go->SetActive(false);
}

void LuckSpinUI::RefreshButtons() {
    const int n = totalSpinTimes;
    Show(NoThanksButton.get(), n > 0 && !isFromMainUI);
    Show(BottomSpinButton.get(), n > 0);
    Show(FreeButton.get(), n <= 0);
}

void LuckSpinUI::RefreshGiftState(bool animate) {
    // The second modulo keeps the step between 0 and 3 even for a negative stored count: -1 gives
    // 3. After 6 spins the step is 2, so the text says 2 more and the bar stands at 2/3; it is
    // full at step 3, just before the gift spin.
    const int step = ((totalSpinTimes % TimesToGetGift) + TimesToGetGift) % TimesToGetGift;
    if (eng::Text* t = timesText.get()) t->set_text(GameText::Format("5004", TimesToGetGift - step));
    if (GameProcess* bar = gameProcess.get()) bar->SetUpPlayerProcess(step / 3.0f, animate);
}

void LuckSpinUI::OnUpdate(float elapseSeconds, float realElapseSeconds) {
    AbstractAdModuleForm::OnUpdate(elapseSeconds, realElapseSeconds);
    eng::Transform* wheel = rotateTrans.get();
    eng::Transform* pointer = cursor.get();
    if (!wheel || !pointer) return;
    const eng::Quaternion now = wheel->rotation();
    // The pointer flicks each time the wheel has moved more than 90 degrees since the last flick.
    // The old tween is killed first so that flicks do not overlap.
    if (eng::Quaternion::Angle(lastRotateAngle, now) > CursorMoveAngle) {
        lastRotateAngle = now;
        tween::KillAll(pointer);
        tween::NewSequence()
            .Append(tween::LocalRotate(pointer, {0, 0, -15}, 0.1f))
            .Append(tween::LocalRotate(pointer, {0, 0, 0}, 0.2f))
            .SetTarget(pointer);
    }
}

void LuckSpinUI::OnClickSpinFree() {
    if (spinning) return;
    spinAfterAd();
}

void LuckSpinUI::OnClickSpin() {
    if (spinning) return;
    ShowVideo();
}

void LuckSpinUI::OnRewardAdCallBack() {
    AbstractAdModuleForm::OnRewardAdCallBack();
    // An ad that pays while the wheel turns spins once this spin has paid, so it is not lost.
    if (spinning) {
        ++m_pendingSpins;
        return;
    }
    spinAfterAd();
}

// Starts one queued spin at a time; that spin ends here again and takes the next, until the queue
// is empty or the form is no longer showing.
void LuckSpinUI::SpinEnded() {
    spinning = false;
    if (m_pendingSpins > 0 && m_showing) {
        --m_pendingSpins;
        spinAfterAd();
    }
}

void LuckSpinUI::OnClickClose() {
    if (spinning) return;
    Close();
}

// The drawn row may have no cell, so the search falls back to the gift cell and then to the first
// filled cell.
int LuckSpinUI::TargetItemId(const RewardRow& reward) const {
    const SpinCellTest* gift = nullptr;
    const SpinCellTest* first = nullptr;
    for (const auto& c : SpinCells) {
        const SpinCellTest* cell = c.get();
        if (!cell || !cell->Data()) continue;
        if (reward && cell->Id() == reward->ItemId()) return reward->ItemId();
        if (!first) first = cell;
        if (!gift && cell->Id() == GiftItemId) gift = cell;
    }
    const SpinCellTest* stop = gift ? gift : first;
    if (!stop) return 0;
    // The wheel would turn for ever looking for a cell that is not there.
    GameLog().Error("LuckSpinUI: the drawn prize {0} has no cell on the wheel; it stops on item {1}",
                    reward ? reward->Id() : 0, stop->Id());
    return stop->Id();
}

void LuckSpinUI::spinAfterAd() {
    startSpinTime = TimeUtils::GetTimeStamp(true);
    // Counts the spins already made: after 3 or 7 of them the step is 3, and the next spin is the
    // gift if the wheel has one. Otherwise the prize is drawn.
    const int step = ((totalSpinTimes % TimesToGetGift) + TimesToGetGift) % TimesToGetGift;
    RewardRow reward = step == TimesToGetGift - 1 && giftReward ? giftReward : RandomReward(RewardRnds());
    const int target = TargetItemId(reward);
    // Returning here leaves the count untouched, so a wheel without prizes uses up no spin.
    if (target == 0) {
        GameLog().Error("LuckSpinUI: the wheel has no prizes; nothing spins");
        return;
    }
    StartCoroutine(SpinRoutine(target));
    // Counted and saved at the start, so a spin cut short by closing the form still counts.
    ++totalSpinTimes;
    if (gf::SettingComponent* settings = GameEntry::Setting()) settings->SetInt(kHAS_SPIN_TIMES, totalSpinTimes);
}

eng::Routine LuckSpinUI::SpinRoutine(int target) {
    // Despite its name this is an angle: 18 degrees for each fixed step. That is less than the 45
    // degrees of a cell on an eight-cell wheel, so no cell is jumped over.
    spinMoveOneStepTime = 18;
    spinning = true;
    const int cells = static_cast<int>(SpinCells.size());
    while (eng::Transform* wheel = rotateTrans.get()) {
        wheel->Rotate({0, 0, spinMoveOneStepTime}, eng::Space::World);
        if (TimeUtils::GetTimeStamp(true) - startSpinTime >= 1 && cells > 0) {
            const float z = wheel->eulerAngles().z;
            // With eight cells an angle of 100 falls in cell 2. The min keeps an angle that rounds
            // up to 360 in the last cell.
            const int index = std::min(cells - 1, static_cast<int>(z / (360.0f / cells)));
            SpinCellTest* cell = SpinCells[index].get();
            if (cell && cell->Data() && cell->Id() == target) {
                spinCell = cell;
                startSpinTime = TimeUtils::GetTimeStamp(true);
                // The turn ends R degrees past the start of the cell, and 725 to 740 is two full
                // turns plus 5 to 20, so the stop lies inside it. With z 100, index 2 and R 730
                // the wheel adds 720 and rests at 100, which is 10 degrees into the cell. The 45
                // is the cell width for eight cells and has to follow their number.
                const float R = eng::Random::Range(725.0f, 740.0f);
                eng::Ref<LuckSpinUI> self(this);
                tween::RotateAdd(wheel, {0, 0, R - z + 45.0f * index}, 1.3f).SetTarget(wheel).OnComplete([self] {
                    if (LuckSpinUI* me = self.get()) me->OnSpinStopped();
                });
                // The tween now owns the rotation; another step of this loop would work against
                // it.
                co_return;
            }
        }
        co_await eng::WaitFixedStep();
    }
}

void LuckSpinUI::OnSpinStopped() {
    DoAfterSpin();
    SpinCellTest* cell = spinCell.get();
    // With a cell, spinning stays set until the popup calls back. Without one no popup will come,
    // so it is cleared here.
    if (cell) {
        WinGift(cell->Data());
        tween::Scale(cell->transform(), 1.05f, 0.2f).SetLoops(2, tween::LoopType::Yoyo).SetTarget(cell->transform());
    } else {
        spinning = false;
    }
    // The count rose when the spin began, but the bar and buttons follow only now, once the wheel
    // has stopped.
    RefreshGiftState(true);
    RefreshButtons();
}

void LuckSpinUI::WinGift(const RewardRow& row) {
    if (!row) {
        spinning = false;
        return;
    }
    eng::Ref<LuckSpinUI> self(this);
    if (row->ItemId() != GiftItemId) {
        AdModuleUi::PrizePopup(
            row->ItemId(), row->Num(),
            [self] {
                if (LuckSpinUI* me = self.get()) me->SpinEnded();
            },
            true);
        return;
    }
    if (eng::GameObject* go = giftAnimationGO.get()) go->SetActive(true);
    if (eng::SkeletonGraphic* anim = giftAnimation.get()) anim->AnimationState().SetAnimation(0, "open", false);
    // Kept in a member because the timer callback captures only self.
    rewardNum = row->Num();
    m_giftTimer = eng::Player::Get().AddTimer(
        this, GiftDelay,
        [self] {
            LuckSpinUI* me = self.get();
            if (!me) return;
            // The timer has fired, so its id is cleared and OnClose has nothing left to cancel.
            me->m_giftTimer = 0;
            AdModuleUi::PrizePopup(
                1, me->rewardNum,
                [self] {
                    if (LuckSpinUI* me2 = self.get()) {
                        // Comes before SpinEnded, which may start a queued spin at once.
                        me2->ResetGift();
                        me2->SpinEnded();
                    }
                },
                false);
        },
        false);
}

// Puts the skeleton back to its setup pose and clears its tracks, so the next gift plays "open"
// from the beginning. OnOpen also calls it, in case the last gift was interrupted by closing.
void LuckSpinUI::ResetGift() {
    if (eng::SkeletonGraphic* anim = giftAnimation.get()) {
        anim->Skeleton().SetToSetupPose();
        anim->AnimationState().ClearTracks();
    }
    if (eng::GameObject* go = giftAnimationGO.get()) go->SetActive(false);
}

}  // namespace RKGame
