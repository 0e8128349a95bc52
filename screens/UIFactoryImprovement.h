#pragma once
// The factory-upgrade dialog (form 10012), opened by the factory office while the boss stands in it.
// One row per upgrade kind of the player's floor: the next step's price, the steps bought as dots, and
// a coin button and an ad button for the next step. Closing the dialog, however it happens, runs the
// office's exit action. A kind without a price row for its next step cannot be bought, and a kind at
// its last step takes no more.
#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "data/SoundIds.h"
#include "data/records/FactoryImprovementProxy.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "shell/EventManager.h"
#include "ui/BaseDialog.h"

namespace eng {
class Button;
class GameObject;
class Text;
class Transform;
}  // namespace eng

namespace RKGame {

class UIFactoryImprovement;
class UIGray;

/// Registers the factory-upgrade dialog and the box-of-cash and box-of-diamonds dialogs.
void RegisterRewardDialogTypes();

/// One level dot of a row.
class UIRecruitmentUpgradeLevelItem : public eng::Component {
    ENG_TYPE(UIRecruitmentUpgradeLevelItem, eng::Component)

public:
    static void Reflect(eng::Reflector<UIRecruitmentUpgradeLevelItem>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::GameObject> levelItemOwnedObj;  ///< the filled look

    void SetSelfShow(bool show);
    void SetLevelOwned(bool owned);
};

/// One row: one upgrade kind.
class UIFactoryImprovementItem : public eng::Component {
    ENG_TYPE(UIFactoryImprovementItem, eng::Component)

public:
    static constexpr int RingTurnSeconds = 1;
    static void Reflect(eng::Reflector<UIFactoryImprovementItem>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Button> btnBuy;
    eng::Ref<eng::Button> btnAd;
    eng::Ref<eng::Text> moneytxt;
    eng::Ref<eng::GameObject> grayMoneyBtnObj;
    eng::Ref<eng::GameObject> grayAdBtnObj;
    eng::Ref<eng::GameObject> guideHand;
    eng::Ref<eng::GameObject> levelMaxObj;
    eng::Ref<UIGray> UIGrayPanel;
    eng::Ref<eng::Transform> RotateCircleTransf;
    eng::Ref<eng::GameObject> grayShowObj;
    eng::Ref<eng::GameObject> btnsObj;
    eng::Ref<eng::Transform> levelItemsParent;

    /// The next step's price; empty when the table has no row for it.
    void SetItem(FactoryUpgradeType type, int levelNum, std::optional<int> priceNum, UIFactoryImprovement* owner, bool isGray);
    void FreshLevelMax();
    void FreshAdBtn();
    /// A rewarded ad for this row's kind; `callback` runs when it pays.
    void ShowRewardAd(std::function<void()> callback);
    /// One more step of `type` on the row's floor, with its sound, tracking and speed refresh; false
    /// (and nothing changed) when the kind is at its last step, has no price or the floor moved on.
    bool MakeDeal(FactoryUpgradeType type, bool isAd);
    void HideGuide();
    void OnAdLoaded(const EventArgs& args);

    /// Pays the coin price and buys the step; what the coin button does.
    void BuyWithCoins();

    FactoryUpgradeType type() const { return type_; }
    int levelNum() const { return levelNum_; }
    std::optional<int> priceNum() const { return priceNum_; }
    const std::vector<eng::Ref<UIRecruitmentUpgradeLevelItem>>& LevelItems() const { return UIRecruitmentUpgradeLevelItems; }

    static const char* Placement(FactoryUpgradeType type);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    bool AtMax() const;
    /// The dots under levelItemsParent that the template shows, in hierarchy order; once.
    void CollectLevelItems();

    eng::Ref<UIFactoryImprovement> uIFlowLineImprovement;
    FactoryUpgradeType type_ = FactoryUpgradeType::WorkerSpeed;
    int levelNum_ = 0;
    std::optional<int> priceNum_;
    std::vector<eng::Ref<UIRecruitmentUpgradeLevelItem>> UIRecruitmentUpgradeLevelItems;
    bool listening_ = false;
    bool dotsCollected_ = false;
};

class UIFactoryImprovement : public BaseDialog {
    ENG_TYPE(UIFactoryImprovement, BaseDialog)

public:
    static constexpr int GuideStep = 6;
    static constexpr int DealSound = SoundId::Unlock;
    static void Reflect(eng::Reflector<UIFactoryImprovement>& r);

    std::vector<eng::Ref<UIFactoryImprovementItem>> UIRecruitmentUpgradeItems;  ///< row i: kind i + 1

    void OnOpen(const std::any& userData) override;
    void OnClose(bool isShutdown, const std::any& userData) override;
    void FreshItems();

    /// The price of the step after `current` of a kind on a floor: the last matching row wins; empty
    /// when none matches.
    static std::optional<int> NextStepPrice(int level, FactoryUpgradeType type, int current);

private:
    std::function<void()> actionBossExit;
};

}  // namespace RKGame
