/*
 * Divides the card into a cell with a picture and a hidden mark, a guide hand that animates by
 * itself, and the form that deals, unlocks and pays. Cells and hand know nothing of the form: it
 * calls them, and it learns how far the player has rubbed from the mask through OnScratchProgress.
 * The getters expose the dealt card and its prize without allowing changes to them.
 */
#pragma once
// The scratch card (form 10104): nine covered pictures, one of them three times. A paid ad unlocks
// the cover; rubbing 80 % of it away lights the three matches and pays the prize drawn at opening.
#include <any>
#include <array>
#include <string>
#include <vector>

#include "ads/AbstractAdModuleForm.h"
#include "data/SlotList.h"
#include "engine/Routine.h"
#include "tween/Tween.h"

namespace eng {
class Button;
class Graphic;
class GameObject;
class Image;
class RectTransform;
class ScratchCardMask;
class Sprite;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

class ScratchCell : public eng::Component {
    ENG_TYPE(ScratchCell, eng::Component)

public:
    static void Reflect(eng::Reflector<ScratchCell>& r);
    bool ReceivesUpdates() const override { return false; }
    void SetInfo(std::shared_ptr<eng::Sprite> sprite, bool selected);
    void FadeOut();
    bool Selected() const { return m_selected; }

    eng::Ref<eng::Image> icon;
    eng::Ref<eng::Image> selected;

private:
    // Set at the deal and read at the end, where it decides whether FadeOut shows the mark and
    // whether Finish stops at this cell.
    bool m_selected = false;
};

class ScratchGuideHand : public eng::Component {
    ENG_TYPE(ScratchGuideHand, eng::Component)

public:
    static void Reflect(eng::Reflector<ScratchGuideHand>& r);
    bool ReceivesUpdates() const override { return false; }
    void Awake() override;
    void Show(eng::Transform* start);
    void Hide();
    bool IsShowing() const { return isShowing; }

    // Visited in this order; entries that resolve to nothing are left out when Show builds the
    // path.
    std::vector<eng::Ref<eng::Transform>> paths;

private:
    eng::Ref<eng::Image> handImage;
    tween::Sequence sequence;
    bool isShowing = false;
};

class ScratchCardUI : public AbstractAdModuleForm {
    ENG_TYPE(ScratchCardUI, AbstractAdModuleForm)

public:
    // OnOpen gives three of these cells to the winner and CellCount - 3 = 6 to the other pictures.
    static constexpr int CellCount = 9;

    static void Reflect(eng::Reflector<ScratchCardUI>& r);
    AdModuleEnum AdModule() const override { return AdModuleEnum::Scratch; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnRewardAdCallBack() override;
    void OnUnlock() { ShowVideo(); }
    void OnClickClose() { Close(); }
    void OnScratchProgress(float share);

    const std::vector<std::string>& IconNames() const { return iconNames; }
    const std::string& Winner() const { return m_winner; }
    const RewardRow& Prize() const { return reward; }
    bool Finished() const { return drawFinish; }
    ScratchCell* Cell(int i) const { return slotList.GetSlot(i); }

    eng::Ref<eng::Graphic> maskImage;
    eng::Ref<eng::RectTransform> ScratchArea;
    eng::Ref<eng::Transform> layout;
    eng::Ref<ScratchCell> cell;
    eng::Ref<eng::Button> btnUnlock;
    eng::Ref<eng::GameObject> unlockGo;
    eng::Ref<eng::Text> previewText;
    eng::Ref<eng::Image> previewImg;
    eng::Ref<eng::Text> rewardText;
    eng::Ref<ScratchGuideHand> scratchGuideHand;
    eng::Ref<eng::Transform> scratchGuidePosition;
    float fillCondition = 0.8f;
    eng::Ref<eng::ScratchCardMask> scratchCard;
    // Picture names in the card's atlas. Filling all nine cells takes at least four different
    // names: three others, at two each, make the six cells that do not win.
    std::vector<std::string> items{"bag", "clothes", "glasses", "shoes", "trousers"};

private:
    eng::Routine Finish();
    void Pay();

    SlotList<ScratchCell> slotList;
    // After the shuffle, entry i is the picture of cell i.
    std::vector<std::string> iconNames;
    std::string m_winner;
    // Can be empty if the draw at opening gave nothing; Pay then does nothing.
    RewardRow reward;
    // Set once enough is rubbed away; on closing it tells whether a prize is due.
    bool drawFinish = false;
    // Set by the paid ad; later ad callbacks in the same showing return at once.
    bool canOperation = false;
    bool m_paid = false;
};

}  // namespace RKGame
