/*
 * Declares two reward forms built on AbstractAdModuleForm and the clickable chest component that
 * the first of them uses. TreasureChest9UI keeps its chests in a slot list and counts chances and
 * opened chests in private fields, while each Chest9UITest keeps its own open or closed state and
 * its own animation sequences. BigTreasureUI has no chest components and instead holds two timer
 * ids and an intro sequence. In both forms the ad button's handler does nothing but call
 * ShowVideo(), so paying out belongs to the OnRewardAdCallBack override and not to the click.
 */
#pragma once
// The nine-box treasure (form 10101): two or three free chests per showing, three more per paid ad;
// and the big treasure (form 10105): one ad opens the big chest and its prize comes in the popup.
#include <any>
#include <cstdint>
#include <vector>

#include "ads/AbstractAdModuleForm.h"
#include "data/SlotList.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiEvent.h"
#include "tween/Tween.h"

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
class SkeletonGraphic;
class Sprite;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

class Chest9UITest : public eng::Component, public eng::IPointerClickHandler {
    ENG_TYPE(Chest9UITest, eng::Component)

public:
    static void Reflect(eng::Reflector<Chest9UITest>& r);
    // No per-frame updates are requested, so motion has to come from the tween sequences held
    // below.
    bool ReceivesUpdates() const override { return false; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerClick(eng::PointerEventData& eventData) override;

    void Init();
    /// Opens the chest on this prize; only while closed.
    void Flop(std::shared_ptr<eng::Sprite> sprite, const std::string& text);
    /// Closes it again.
    void Flop();
    void FlopCharacterOrTrail(std::shared_ptr<eng::Sprite> sprite, const std::string& text);
    void PlayAnimation();
    void ShowAdIcon(bool show);
    bool IsFloped() const { return isFloped; }

    eng::Ref<eng::Image> itemImage, chestImage, adImage;
    eng::Ref<eng::Text> itemText;
    std::shared_ptr<eng::Sprite> flopedSprite;
    eng::UiEvent<> onClick;
    float spinSpeed = 5;

private:
    void StopSequences();
    // A chest starts closed. The opening Flop depends on this state, so a second opening needs the
    // closing Flop() first.
    bool isFloped = false;
    // Held as members so that a sequence can still be reached after the call that started it has
    // returned.
    tween::Sequence idleSeq, flipSeq;
    std::shared_ptr<eng::Sprite> rawSprite;
    eng::Ref<eng::RectTransform> rectTransform;
};

class TreasureChest9UI : public AbstractAdModuleForm {
    ENG_TYPE(TreasureChest9UI, AbstractAdModuleForm)

public:
    static constexpr const char* kTREASURE_SHOWN_TIMES = "kTREASURE_SHOWN_TIMES";
    static constexpr int ChestCount = 9;

    static void Reflect(eng::Reflector<TreasureChest9UI>& r);
    AdModuleEnum AdModule() const override { return AdModuleEnum::NineBox; }

    void OnInit(const std::any& userData) override;
    void OnOpen(const std::any& userData) override;
    void OnRewardAdCallBack() override;

    void OnChest9UIClick(Chest9UITest* chest);
    // Adds no chance by itself; remainLuckyTime is untouched by the click.
    void OnAdButtonClick() { ShowVideo(); }
    void OnClickClose() { Close(); }

    int RemainLuckyTime() const { return remainLuckyTime; }
    int FlopCount() const { return flopCount; }
    // Hands i to the slot list without a range check of its own; valid chest indexes run from 0 to
    // ChestCount - 1, which is 8.
    Chest9UITest* Chest(int i) const { return chestUIs.GetSlot(i); }

    eng::Ref<eng::Button> closeButton, adButton, noThanksButton;
    eng::Ref<eng::Image> titleImageThree, titleImageTwo;
    eng::Ref<eng::Transform> chestRoot;
    // Separate from the private remainLuckyTime, which also starts at 3; changing this one does
    // not by itself change the running count.
    int luckyTime = 3;
    eng::Ref<Chest9UITest> temp;
    eng::Ref<eng::Transform> root;

private:
    void Flop(Chest9UITest* chest);
    void ShowAdButtons(bool shown);

    int remainLuckyTime = 3;
    int flopCount = 0;
    SlotList<Chest9UITest> chestUIs;
    RewardRows rewards;
};

class BigTreasureUI : public AbstractAdModuleForm {
    ENG_TYPE(BigTreasureUI, AbstractAdModuleForm)

public:
    static constexpr float GlowDelay = 0.3f;
    static constexpr float PopupDelay = 1.0f;

    static void Reflect(eng::Reflector<BigTreasureUI>& r);
    AdModuleEnum AdModule() const override { return AdModuleEnum::BigBox; }

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnRewardAdCallBack() override;
    void OnClickOpen() { ShowVideo(); }
    // Declining closes the form without asking for a video.
    void OnClickNoThanks() { Close(); }

    eng::Ref<eng::Image> headImage, talkImage;
    eng::Ref<eng::Text> tipsText;
    eng::Ref<eng::SkeletonGraphic> box;
    eng::Ref<eng::Button> NoButton, OpenButton;
    eng::Ref<eng::Transform> starEffect, lightEffect;
    std::vector<int> tipsTexts{5013, 5014};

private:
    void ShowOffer(bool shown);
    void PayNow();
    // Kept between calls so that a later method, such as OnClose, can still refer to a timer
    // started earlier.
    uint64_t m_glowTimer = 0, m_popupTimer = 0;
    tween::Sequence m_intro;
};

}  // namespace RKGame
