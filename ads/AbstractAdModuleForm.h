#pragma once
// Base of the five ad-reward mini-game forms: finds its own module row and prizes in the registry,
// records the opening and the paid ad, and draws a weighted prize.
#include <any>
#include <functional>
#include <string>

#include "ads/AdModuleManager.h"
#include "ui/UGuiForm.h"

namespace eng {
class Sprite;
}

namespace RKGame {

/// Small helpers the mini-game forms share.
namespace AdModuleUi {
int PlayerLevel();
/// Shows or hides the component's object; nothing for a missing one.
void SetShown(eng::Component* c, bool shown);
/// A sprite of an atlas by name; null (logged by the atlas service) when missing.
std::shared_ptr<eng::Sprite> AtlasSprite(int atlasId, const std::string& name);
inline constexpr int RewardAtlas = 40008;
inline constexpr int DiamondItemId = 2;
/// Pays a prize into the record: diamonds to the player's diamonds (the item count of id 2 is shown
/// and spent nowhere), anything else as an item.
void PayPrize(int itemId, int num);
/// The reward popup for a prize, paid as PayPrize pays it when the popup closes; then `close`.
void PrizePopup(int itemId, int num, std::function<void()> close, bool showMask);
}  // namespace AdModuleUi

class AbstractAdModuleForm : public UGuiForm {
    ENG_TYPE(AbstractAdModuleForm, UGuiForm)

public:
    static void Reflect(eng::Reflector<AbstractAdModuleForm>& r);

    virtual AdModuleEnum AdModule() const = 0;
    AdModuleRow AdModuleConfig() const;
    /// The registry's own list; null when the module has no prizes.
    const RewardRows* RewardRnds() const;
    /// The paid ad's effect; the base records it.
    virtual void OnRewardAdCallBack();
    /// What the form's ad button calls: OnRewardAdCallBack while the form is open, nothing after.
    void OnRewardAdPaid();
    virtual void ShowVideo() {}

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;

    std::string Placement() const;
    /// The weighted pick: the first row wins when the draw lands on the total.
    static RewardRow RandomReward(const RewardRows& rows);
    static RewardRow RandomReward(const RewardRows* rows) { return rows ? RandomReward(*rows) : nullptr; }
    /// Copy of the prizes; empty when there are none.
    RewardRows CopyRewards() const;

    bool IsShowing() const { return m_showing; }

protected:
    /// The ad request of the form's ad buttons that has not paid yet is dropped: a late payment pays nothing.
    void ForgetPendingAds();
    bool m_showing = false;
};

}  // namespace RKGame
