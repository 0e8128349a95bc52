#pragma once
// The lucky spin (form 10102): a wheel of eight prize cells. The first spin ever is free, later ones
// cost an ad, and every fourth spin lands on the gift cell, paid in coins after its opening animation.
#include <any>
#include <cstdint>
#include <vector>

#include "ads/AbstractAdModuleForm.h"
#include "engine/Math.h"
#include "engine/Routine.h"

namespace eng {
class Button;
class GameObject;
class Image;
class SkeletonGraphic;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

class GameProcess;

class SpinCellTest : public eng::Component {
    ENG_TYPE(SpinCellTest, eng::Component)

public:
    static void Reflect(eng::Reflector<SpinCellTest>& r);
    bool ReceivesUpdates() const override { return false; }

    /// Shows the row; a null row leaves the cell empty.
    void RefreshUI(const RewardRow& row);
    int Id() const { return spinCellData ? spinCellData->ItemId() : 0; }
    bool IsSelected() const { return isSelected; }
    const RewardRow& Data() const { return spinCellData; }

    eng::Ref<eng::Image> m_icon;
    eng::Ref<eng::Text> m_prizeName;
    bool isSelected = false;
    bool isSpinButton = false;

private:
    RewardRow spinCellData;
};

class LuckSpinUI : public AbstractAdModuleForm {
    ENG_TYPE(LuckSpinUI, AbstractAdModuleForm)

public:
    static constexpr const char* kHAS_SPIN_TIMES = "kHAS_SPIN_TIMES";
    static constexpr int TimesToGetGift = 4;
    static constexpr int GiftItemId = 1001;
    static constexpr float CursorMoveAngle = 90;
    static constexpr float GiftDelay = 0.75f;

    static void Reflect(eng::Reflector<LuckSpinUI>& r);
    AdModuleEnum AdModule() const override { return AdModuleEnum::LuckySpin; }

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnRewardAdCallBack() override;
    virtual void DoAfterSpin() {}

    void OnClickSpinFree();
    void OnClickSpin();
    void OnClickClose();

    bool Spinning() const { return spinning; }
    int TotalSpinTimes() const { return totalSpinTimes; }
    SpinCellTest* StoppedCell() const { return spinCell.get(); }

    std::vector<eng::Ref<SpinCellTest>> SpinCells;
    eng::Ref<eng::Button> BottomSpinButton;
    eng::Ref<eng::Button> FreeButton;
    eng::Ref<eng::Button> NoThanksButton;
    eng::Ref<eng::Transform> rotateTrans;
    eng::Ref<eng::Transform> cursor;
    eng::Ref<eng::Text> timesText;
    eng::Ref<GameProcess> gameProcess;  ///< the share of the way to the gift
    eng::Ref<eng::GameObject> giftAnimationGO;
    eng::Ref<eng::SkeletonGraphic> giftAnimation;

private:
    void spinAfterAd();
    eng::Routine SpinRoutine(int target);
    /// The item id of the cell the wheel stops on for `reward`; 0 when the wheel has no prizes.
    int TargetItemId(const RewardRow& reward) const;
    void OnSpinStopped();
    void WinGift(const RewardRow& row);
    void RefreshGiftState(bool animate);
    void RefreshButtons();
    void ResetGift();
    void SpinEnded();

    int64_t startSpinTime = 0;
    float spinMoveOneStepTime = 0.2f;
    eng::Ref<SpinCellTest> spinCell;
    int totalSpinTimes = 0;
    RewardRow giftReward;
    bool isFromMainUI = false;
    int rewardNum = 0;
    bool spinning = false;
    eng::Quaternion lastRotateAngle = eng::Quaternion::identity();
    uint64_t m_giftTimer = 0;
    int m_pendingSpins = 0;
};

}  // namespace RKGame
