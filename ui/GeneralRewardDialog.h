#pragma once
// The reward popup (form 10103): "+<count>" over the reward's icon; the reward goes into the player's
// items when the popup closes, however it closes.
#include <any>
#include <functional>

#include "framework/ReferencePool.h"
#include "tween/Tween.h"
#include "ui/UGuiForm.h"

namespace eng {
class Image;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

class DRItem;

/// One reward to show; pooled. The popup (or whoever settles it) gives it back.
class GeneralRewardData : public gf::IReference {
public:
    int ItemId = 0;
    int Count = 0;
    std::function<void()> ClickAction;  ///< the popup's button was pressed
    std::function<void()> CloseAction;  ///< the popup closed, after the reward went in
    const DRItem* Item = nullptr;       ///< the "Item" row; null when the table has none
    bool ShowMask = false;
    bool PutIn = false;  ///< add the reward to the player's items on close

    static GeneralRewardData* Create(int itemId, int count, bool putIn, std::function<void()> click,
                                     std::function<void()> close, bool showMask);
    void Clear() override;
};

class GeneralRewardDialog : public UGuiForm {
    ENG_TYPE(GeneralRewardDialog, UGuiForm)

public:
    static constexpr float ShowTime = 0.3f;
    static constexpr float MaskAlpha = 0.9f;

    static void Reflect(eng::Reflector<GeneralRewardDialog>& r);

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void OnDestroy() override;
    /// The popup's button: the click action, then the popup closes at once.
    void OnClickGet();

    /// Puts the reward in (when PutIn; posts GamePropChange), runs the close action and gives the
    /// record back to the pool. For the popup's close, and for a reward whose popup cannot open.
    static void Settle(GeneralRewardData* data);
    /// Settles the reward of a popup whose asset then fails to load.
    static void WatchOpenFailures();

    GeneralRewardData* Data() const { return generalRewardData; }

private:
    void KillTweens();

    eng::Ref<eng::Image> imgIcon;
    eng::Ref<eng::Image> Mask;           ///< full-screen, behind the popup
    eng::Ref<eng::Transform> container;  ///< the body that scales in
    eng::Ref<eng::Text> textCount;
    GeneralRewardData* generalRewardData = nullptr;
    tween::Tween m_MaskTween;
    tween::Tween m_ScaleTween;
};

}  // namespace RKGame
