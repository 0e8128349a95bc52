/*
 * Splits the work between a cell, which holds its faces, its prize row and its own stage, and the
 * form, which holds the common stage, the prizes left and the count of openings. The form drives
 * its cells through SetReward and ChangeState; a cell reports back through clickCallBack, which
 * the form fills at each opening. The form's running state is private and can be read through
 * getters.
 */
#pragma once
// The open-chest shell game (form 10106): three chests show their prizes, close, shuffle and come
// back home; the player picks one, and each paid ad opens the picked chest on a weighted prize, up to
// OpenNum per showing. The stages count real time, so a paused game clock does not hold them.
#include <any>
#include <array>
#include <functional>
#include <map>

#include "ads/AbstractAdModuleForm.h"
#include "data/SlotList.h"
#include "engine/Routine.h"
#include "engine/ui/EventSystem.h"
#include "tween/Tween.h"

namespace eng {
class Button;
class Image;
class Sprite;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

// The numbers matter: the form adds 1 to reach the next stage and uses each value as a bit
// position in its status field.
enum class ChestBallStatus { None = 0, ShowReward = 1, Turn = 2, Moving = 3, Idle = 4, Opened = 5 };

class ChestCell : public eng::Component, public eng::IPointerClickHandler {
    ENG_TYPE(ChestCell, eng::Component)

public:
    static void Reflect(eng::Reflector<ChestCell>& r);
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;
    void OnPointerClick(eng::PointerEventData& eventData) override;

    void SetReward(const RewardRow& row);
    const RewardRow& Reward() const { return m_reward; }
    void ChangeState(ChestBallStatus stage);
    // Can differ from the form's stage: a paid chest is Opened while the form remains in Idle.
    ChestBallStatus Status = ChestBallStatus::None;

    eng::Ref<eng::Transform> contentRoot;
    std::shared_ptr<eng::Sprite> chest_back, chest_front;
    eng::Ref<eng::Text> cnt;
    eng::Ref<eng::Image> icon, ad;
    std::function<void(ChestCell*)> clickCallBack;
    int Index = 0;

private:
    void Flip(bool open);
    RewardRow m_reward;
    eng::Ref<eng::Image> bgImage;
    // Kept so that a new flip can kill one that is still running.
    tween::Sequence m_flip;
};

class OpenChestDialog : public AbstractAdModuleForm {
    ENG_TYPE(OpenChestDialog, AbstractAdModuleForm)

public:
    // Shuffle addresses slots 0, 1 and 2 directly, so a change of this number needs a change there
    // too.
    static constexpr int BALL_COUNT = 3;

    static void Reflect(eng::Reflector<OpenChestDialog>& r);
    AdModuleEnum AdModule() const override { return AdModuleEnum::OpenChest; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnUpdate(float elapseSeconds, float realElapseSeconds) override;
    void OnRewardAdCallBack() override;
    void OnChestOpen(ChestCell* chest);
    void OnClickClose() { Close(); }

    ChestBallStatus Stage() const { return ballStatus; }
    int OpenedCount() const { return Opened; }
    ChestCell* Chest(int i) const { return slotList.GetSlot(i); }
    ChestCell* Picked() const { return m_chestCell.get(); }
    int ShuffleSteps() const { return m_shuffleSteps; }
    bool Shuffling() const { return m_shuffle.IsRunning(); }

    eng::Ref<ChestCell> chestCell;
    eng::Ref<eng::Transform> root;
    // Entry i belongs to chest i. With fewer than BALL_COUNT entries in either list, OnOpen closes
    // the form.
    std::vector<eng::Ref<eng::Transform>> chestPos, rotationPos;
    eng::Ref<eng::Transform> choose;
    // Above BALL_COUNT this also raises the number of prize rows that OnOpen asks for.
    int OpenNum = 3;

private:
    eng::Routine Shuffle();
    void Enter(ChestBallStatus stage);

    SlotList<ChestCell> slotList;
    ChestBallStatus ballStatus = ChestBallStatus::None;
    // One bit for each stage already entered in this showing.
    int status = 0;
    // Real seconds spent so far in the current timed stage.
    float toggle = 0;
    std::map<ChestBallStatus, float> stepsDuraing;
    eng::Ref<ChestCell> m_chestCell;
    // Working list of one showing; paid rows are erased from it.
    RewardRows rewardList;
    int Opened = 0;
    int m_shuffleSteps = 0;
    eng::RoutineHandle m_shuffle;
};

}  // namespace RKGame
