/*
 * Sells the next upgrade step of each kind on the player's floor, for coins or for a rewarded ad.
 * FreshItems looks up the prices and passes them to the rows, and SetItem turns them into labels,
 * dots and click listeners. Both ways of paying end in MakeDeal, which checks the step again
 * before raising its level. A row keeps the floor, kind and price it was last given, so FreshItems
 * has to run after a sale to move it on to the next step.
 */
#include "screens/UIFactoryImprovement.h"

#include <string>

#include "ads/ZNAdManager.h"
#include "data/SoundExtension.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "services/TLog.h"
#include "shell/Constant.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "tween/Tween.h"
#include "screens/UIBoxOfCash.h"
#include "screens/UIBoxOfDiamond.h"
#include "ui/UIGray.h"
#include "world/GameManager.h"
#include "world/NewUserGuideManager.h"
#include "world/Worker.h"

namespace RKGame {
namespace {

constexpr int kCoins = 1;
// Held as an int because the ad-loaded event is read as an int, not as an ADType.
constexpr int kRewardAdType = static_cast<int>(ADType::Reward);

int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}

int Coins() {
    ItemProxy* items = ProxyManager::ItemProxy();
    return items ? items->ItemCount(kCoins) : 0;
}

void SetActive(const eng::Ref<eng::GameObject>& obj, bool active) {
    if (eng::GameObject* o = obj.get()) o->SetActive(active);
}

// Switches the button's whole object off, so its children disappear with it.
void SetButtonShown(const eng::Ref<eng::Button>& button, bool shown) {
    if (eng::Button* b = button.get()) b->gameObject()->SetActive(shown);
}

}  // namespace

void RegisterRewardDialogTypes() {
    eng::RegisterType<UIRecruitmentUpgradeLevelItem>();
    eng::RegisterType<UIFactoryImprovementItem>();
    eng::RegisterType<UIFactoryImprovement>();
    eng::RegisterType<UIBoxOfCash>();
    eng::RegisterType<UIBoxOfDiamond>();
}

// ---- level dot ----

void UIRecruitmentUpgradeLevelItem::Reflect(eng::Reflector<UIRecruitmentUpgradeLevelItem>& r) {
    r.Field("levelItemOwnedObj", &UIRecruitmentUpgradeLevelItem::levelItemOwnedObj);
}

void UIRecruitmentUpgradeLevelItem::SetSelfShow(bool show) { gameObject()->SetActive(show); }

void UIRecruitmentUpgradeLevelItem::SetLevelOwned(bool owned) { SetActive(levelItemOwnedObj, owned); }

// ---- row ----

void UIFactoryImprovementItem::Reflect(eng::Reflector<UIFactoryImprovementItem>& r) {
    r.Field("btnBuy", &UIFactoryImprovementItem::btnBuy)
        .Field("btnAd", &UIFactoryImprovementItem::btnAd)
        .Field("moneytxt", &UIFactoryImprovementItem::moneytxt)
        .Field("grayMoneyBtnObj", &UIFactoryImprovementItem::grayMoneyBtnObj)
        .Field("grayAdBtnObj", &UIFactoryImprovementItem::grayAdBtnObj)
        .Field("guideHand", &UIFactoryImprovementItem::guideHand)
        .Field("levelMaxObj", &UIFactoryImprovementItem::levelMaxObj)
        .Field("UIGrayPanel", &UIFactoryImprovementItem::UIGrayPanel)
        .Field("RotateCircleTransf", &UIFactoryImprovementItem::RotateCircleTransf)
        .Field("grayShowObj", &UIFactoryImprovementItem::grayShowObj)
        .Field("btnsObj", &UIFactoryImprovementItem::btnsObj)
        .Field("levelItemsParent", &UIFactoryImprovementItem::levelItemsParent);
}

// The search includes inactive objects, and activeSelf then drops the dots switched off themselves
// while keeping those under a hidden parent. It has to come before SetItem first hides surplus
// dots, or a row with few steps would lose them for good; the flag stops a second search for the
// same reason.
void UIFactoryImprovementItem::CollectLevelItems() {
    if (dotsCollected_) return;
    dotsCollected_ = true;
    UIRecruitmentUpgradeLevelItems.clear();
    if (eng::Transform* dots = levelItemsParent.get())
        for (UIRecruitmentUpgradeLevelItem* dot : dots->GetComponentsInChildren<UIRecruitmentUpgradeLevelItem>(true))
            if (dot->gameObject()->activeSelf()) UIRecruitmentUpgradeLevelItems.emplace_back(dot);
}

void UIFactoryImprovementItem::Awake() {
    CollectLevelItems();
    EventManager::Instance().AddEventListener(Constant::Event::OnAdLoadedEvent,
                                              EventManager::EventDelegate(this, &UIFactoryImprovementItem::OnAdLoaded));
    listening_ = true;
}

void UIFactoryImprovementItem::Start() {
    eng::Transform* ring = RotateCircleTransf.get();
    if (!ring) return;
    // Removes an earlier spin first, so that two tweens never turn the same ring. Each loop adds
    // another -360 degrees to the last, and -1 repeats without end.
    tween::KillAll(ring);
    tween::RotateBy(ring, {0, 0, -360}, static_cast<float>(RingTurnSeconds)).SetLoops(-1, tween::LoopType::Incremental).SetTarget(ring);
}

void UIFactoryImprovementItem::OnDestroy() {
    // A row that never woke has registered nothing. The delegate must name the same object and
    // method as in Awake to match.
    if (listening_)
        EventManager::Instance().RemoveEventListener(Constant::Event::OnAdLoadedEvent,
                                                     EventManager::EventDelegate(this, &UIFactoryImprovementItem::OnAdLoaded));
    listening_ = false;
}

void UIFactoryImprovementItem::OnAdLoaded(const EventArgs& args) {
    if (args.empty()) return;
    // The pointer form of any_cast gives null for another type instead of throwing, so an event
    // with an unexpected payload is ignored.
    const int* adType = std::any_cast<int>(&args[0]);
    if (adType && *adType == kRewardAdType) FreshAdBtn();
}

// Without an upgrade record the row counts as finished, which hides both buttons.
bool UIFactoryImprovementItem::AtMax() const {
    FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
    return !factory || factory->IsUpgradeMax(levelNum_, type_);
}

// Safe to repeat on the same row. The fields are stored first because FreshLevelMax and FreshAdBtn
// read them.
void UIFactoryImprovementItem::SetItem(FactoryUpgradeType type, int levelNum, std::optional<int> priceNum,
                                       UIFactoryImprovement* owner, bool isGray) {
    priceNum_ = priceNum;
    uIFlowLineImprovement = owner;
    type_ = type;
    levelNum_ = levelNum;
    if (eng::Text* label = moneytxt.get()) label->set_text(priceNum ? std::to_string(*priceNum) : std::string("-"));

    // A missing price is never affordable, while a price of 0 is affordable with no coins. At a
    // price of 50, a player with 50 coins can buy and one with 49 gets the gray cover and no
    // listener.
    const bool affordable = priceNum && Coins() >= *priceNum;
    SetActive(grayMoneyBtnObj, !affordable);
    FreshLevelMax();
    FreshAdBtn();

    if (eng::Button* buy = btnBuy.get()) {
        // Rows are refreshed again and again; without clearing, one click would buy once per
        // earlier refresh.
        buy->onClick.RemoveAllListeners();
        if (affordable) buy->onClick.AddListener([this] { BuyWithCoins(); });
    }

    // A row set up before it first woke collects its dots here.
    CollectLevelItems();
    FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
    const int maxLevel = factory ? factory->GetMaxLevel(levelNum, type) : 0;
    const int current = factory ? factory->GetCurrentUpgradeLevel(levelNum, type) : 0;
    // With six dots, a maximum of 5 and a current level of 2, dots 0 to 4 show, 0 and 1 are filled
    // and dot 5 is hidden. A maximum above the number of dots simply shows them all.
    for (size_t j = 0; j < UIRecruitmentUpgradeLevelItems.size(); ++j) {
        UIRecruitmentUpgradeLevelItem* dot = UIRecruitmentUpgradeLevelItems[j].get();
        if (!dot) continue;
        dot->SetSelfShow(static_cast<int>(j) < maxLevel);
        dot->SetLevelOwned(static_cast<int>(j) < current);
    }

    SetActive(btnsObj, !isGray);
    SetActive(grayShowObj, isGray);
    if (UIGray* gray = UIGrayPanel.get()) gray->SetIsGray(isGray);
}

void UIFactoryImprovementItem::FreshLevelMax() {
    const bool atMax = AtMax();
    SetActive(levelMaxObj, atMax);
    SetButtonShown(btnBuy, !atMax);
    SetButtonShown(btnAd, !atMax);
}

// Called by SetItem, after an ad sale and whenever a rewarded ad loads, so the button follows the
// ad cache while the dialog stays open.
void UIFactoryImprovementItem::FreshAdBtn() {
    ZNAdManager* ads = ZNAdManager::Instance();
    // A step without a price row is not for sale, neither for coins nor for an ad.
    const bool offered = ads && ads->hasCachedAds(ADType::Reward) && priceNum_.has_value();
    SetActive(grayAdBtnObj, !offered);
    eng::Button* ad = btnAd.get();
    if (!ad) return;
    ad->onClick.RemoveAllListeners();
    if (!offered) return;
    eng::Ref<UIFactoryImprovementItem> self(this);
    ad->onClick.AddListener([self] {
        UIFactoryImprovementItem* row = self.get();
        if (!row) return;
        // The kind is fixed at the click. The floor is not: MakeDeal uses the row's floor at the
        // time the ad pays.
        const FactoryUpgradeType kind = row->type_;
        row->ShowRewardAd([self, kind] {
            UIFactoryImprovementItem* r = self.get();
            if (!r || !r->MakeDeal(kind, true)) return;
            // Redraws all rows with their new prices. The two calls after it bring this row up to
            // date even when its owner is gone.
            if (UIFactoryImprovement* owner = r->uIFlowLineImprovement.get()) owner->FreshItems();
            r->FreshAdBtn();
            r->FreshLevelMax();
        });
    });
}

const char* UIFactoryImprovementItem::Placement(FactoryUpgradeType type) {
    switch (type) {
        case FactoryUpgradeType::WorkerSpeed: return AdsTuKey::tarnwick_factory_speed_W;
        case FactoryUpgradeType::FlowLineSpeed: return AdsTuKey::tarnwick_factory_speed_S;
        case FactoryUpgradeType::GoodsStorageCapacity: return AdsTuKey::tarnwick_factory_loads_C;
    }
    // FreshItems casts a row's position to a kind, so a value outside the three cases can get
    // here.
    return AdsTuKey::tarnwick_factory_other;
}

// The callback hangs on the reward alone; an ad closed early, or a missing ad manager, leaves it
// uncalled.
void UIFactoryImprovementItem::ShowRewardAd(std::function<void()> callback) {
    ZNAdManager* ads = ZNAdManager::Instance();
    if (!ads) return;
    ads->ShowRewardedAD(Placement(type_), nullptr, nullptr, nullptr,
                        [callback = std::move(callback)](const std::string&, const std::string&) {
                            if (callback) callback();
                        },
                        nullptr);
}

void UIFactoryImprovementItem::BuyWithCoins() {
    // Local copies keep the charge equal to the price checked here, even if the row is refilled
    // during the sale.
    const int level = levelNum_;
    const FactoryUpgradeType kind = type_;
    const std::optional<int> price = priceNum_;
    // The coins may have gone elsewhere since the button was armed.
    if (!price || Coins() < *price) {
        if (UIFactoryImprovement* owner = uIFlowLineImprovement.get()) owner->FreshItems();
        return;
    }
    eng::Ref<UIFactoryImprovement> owner = uIFlowLineImprovement;
    // Coins are taken only once the step is granted, so a refused step costs nothing.
    if (MakeDeal(kind, false)) {
        if (ItemProxy* items = ProxyManager::ItemProxy()) items->UseItem(kCoins, *price);
    } else {
        GameLog("UIFactoryImprovement").Warning("step of kind {0} on level {1} not sold", static_cast<int>(kind), level);
    }
    if (UIFactoryImprovement* o = owner.get()) o->FreshItems();
}

// All checks come before the first change, so a false result leaves the record as it was. The
// caller handles payment and redrawing; isAd only affects tracking.
bool UIFactoryImprovementItem::MakeDeal(FactoryUpgradeType type, bool isAd) {
    FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
    if (!factory) {
        GameLog("UIFactoryImprovement").Error("no factory-improvement record; nothing bought");
        return false;
    }
    // The player may have moved to another floor since the row was filled, for instance while an
    // ad ran. The step would then go to a floor already left.
    if (levelNum_ != PlayerLevel()) {
        GameLog("UIFactoryImprovement").Warning("the row is for level {0}, the player is on {1}; nothing bought", levelNum_, PlayerLevel());
        return false;
    }
    if (factory->IsUpgradeMax(levelNum_, type)) {
        GameLog("UIFactoryImprovement").Warning("kind {0} on level {1} is at its last step; nothing bought", static_cast<int>(type), levelNum_);
        return false;
    }
    // Applies to ads too, although they don't charge the price: a step missing from the table
    // can't be had either way.
    if (!UIFactoryImprovement::NextStepPrice(levelNum_, type, factory->GetCurrentUpgradeLevel(levelNum_, type))) {
        GameLog("UIFactoryImprovement").Error("no price row for the next step of kind {0} on level {1}; nothing bought", static_cast<int>(type), levelNum_);
        return false;
    }

    factory->SetDataLevelUp(levelNum_, type);
    HideGuide();
    if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->NextGuide(UIFactoryImprovement::GuideStep);
    if (gf::SoundComponent* sound = GameEntry::Sound()) SoundExtension::PlaySound(*sound, UIFactoryImprovement::DealSound);
    TLog::factory_up_show();
    // Read after the level went up, so a step from 2 to 3 is tracked as 3.
    TLog::factory_up_click(static_cast<int>(type), factory->GetCurrentUpgradeLevel(levelNum_, type), isAd ? 1 : 0);

    GameManager* gm = GameManager::Instance();
    // The step is already recorded, so the sale still counts as done and the caller must charge
    // for it.
    if (!gm) return true;
    // Workers and belts already in the scene are told to take up the new speed. Worker speed skips
    // hidden belts, line speed reaches hidden ones too, and storage capacity has no refresh here.
    if (type == FactoryUpgradeType::WorkerSpeed) {
        for (const auto& ref : gm->ConveyorBelts()) {
            ConveyorBelt* belt = ref.get();
            if (!belt || !belt->gameObject()->activeSelf()) continue;
            for (const auto& w : belt->Workers())
                if (Worker* worker = w.get()) worker->FreshSpeed(false);
        }
    } else if (type == FactoryUpgradeType::FlowLineSpeed) {
        for (const auto& ref : gm->ConveyorBelts())
            if (ConveyorBelt* belt = ref.get()) belt->FreshSpeed();
    }
    return true;
}

void UIFactoryImprovementItem::HideGuide() { SetActive(guideHand, false); }

// ---- dialog ----

void UIFactoryImprovement::Reflect(eng::Reflector<UIFactoryImprovement>& r) {
    r.Field("UIRecruitmentUpgradeItems", &UIFactoryImprovement::UIRecruitmentUpgradeItems);
}

// Scans the whole table without stopping at a match. For current level 2 it looks for step 3, and
// if two rows fit, priced 100 and 120, the result is 120.
std::optional<int> UIFactoryImprovement::NextStepPrice(int level, FactoryUpgradeType type, int current) {
    FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
    if (!factory) return std::nullopt;
    std::optional<int> price;
    for (const DRFactoryUpgradeConfig* row : factory->FactoryUpgradeConfigArray)
        if (row && row->CardLevelId() == level && row->UpgradeItemId() == static_cast<int>(type) && row->UpgradeLevel() == current + 1)
            price = row->Price();
    return price;
}

void UIFactoryImprovement::FreshItems() {
    FactoryImprovementProxy* factory = ProxyManager::FactoryImprovementProxy();
    const int level = PlayerLevel();
    for (size_t i = 0; i < UIRecruitmentUpgradeItems.size(); ++i) {
        UIFactoryImprovementItem* row = UIRecruitmentUpgradeItems[i].get();
        if (!row) continue;
        // The kind comes from the position in the list, so the order of the rows matters: entry 0
        // is kind 1. An empty entry is skipped but keeps its number.
        const auto kind = static_cast<FactoryUpgradeType>(static_cast<int>(i) + 1);
        const int current = factory ? factory->GetCurrentUpgradeLevel(level, kind) : 0;
        std::optional<int> price = NextStepPrice(level, kind, current);
        // An empty price is normal at the last step; before that it means a gap in the table,
        // which is logged and shown as "-".
        if (!price && factory && !factory->IsUpgradeMax(level, kind))
            GameLog("UIFactoryImprovement").Error("no price row for step {0} of kind {1} on level {2}; the step is not offered", current + 1, static_cast<int>(kind), level);
        row->SetItem(kind, level, price, this, false);
    }
}

void UIFactoryImprovement::OnOpen(const std::any& userData) {
    BaseDialog::OnOpen(userData);
    FreshItems();
    // Needs an exact std::function<void()>; with anything else the action of an earlier opening
    // stays and runs at the next close.
    if (const auto* action = std::any_cast<std::function<void()>>(&userData)) actionBossExit = *action;
    TLog::Add("path_level", "factory_up_show", {std::string("level"), std::to_string(PlayerLevel())});
}

void UIFactoryImprovement::OnClose(bool isShutdown, const std::any& userData) {
    BaseDialog::OnClose(isShutdown, userData);
    if (actionBossExit) {
        // Runs from a copy, since the action could reopen the dialog and replace the member while
        // it is still executing.
        std::function<void()> exit = actionBossExit;
        exit();
    }
}

}  // namespace RKGame
