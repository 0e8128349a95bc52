/*
 * Carries a mini-game form from opening to payment. OnOpen sets m_showing and logs the entrance; a
 * paid ad arrives at OnRewardAdPaid, which goes on to the virtual OnRewardAdCallBack only while
 * that flag holds. The module row and prizes are fetched by AdModule() on each call and are null
 * without an AdModuleManager, so callers here have a fallback for that.
 */
#include "ads/AbstractAdModuleForm.h"

#include "ads/ButtonAd.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "data/records/UserProxy.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "services/TLog.h"
#include "shell/GameLog.h"
#include "shell/SpriteAtlasManager.h"
#include "ui/MessageManager.h"

namespace RKGame {

namespace AdModuleUi {
int PlayerLevel() {
    UserProxy* user = ProxyManager::UserProxy();
    return user ? user->Level() : 0;
}
void SetShown(eng::Component* c, bool shown) {
    if (c && c->gameObject()) c->gameObject()->SetActive(shown);
}
std::shared_ptr<eng::Sprite> AtlasSprite(int atlasId, const std::string& name) {
    return SpriteAtlasManager::HasInstance() ? SpriteAtlasManager::Instance().GetSprite(atlasId, name) : nullptr;
}
void PayPrize(int itemId, int num) {
    if (itemId == DiamondItemId) {
        if (UserProxy* user = ProxyManager::UserProxy()) user->AddDiamond(num);
        return;
    }
    ItemProxy* items = ProxyManager::ItemProxy();
    // A refused item is only logged; the caller gets no answer.
    if (!items || !items->AddItem(itemId, num))
        GameLog().Error("a prize of item {0} x{1} was not paid: the item has no \"Item\" row", itemId, num);
}
void PrizePopup(int itemId, int num, std::function<void()> close, bool showMask) {
    const bool diamonds = itemId == DiamondItemId;
    MessageManager::Instance().GeneralRewardDialog(
        itemId, num, !diamonds, nullptr,
        [diamonds, num, close = std::move(close)] {
            // Diamonds are paid before `close` runs, so `close` sees the new balance. For another
            // item nothing is paid here, and the dialog gets true as its third argument instead.
            if (diamonds) PayPrize(DiamondItemId, num);
            if (close) close();
        },
        showMask);
}
}  // namespace AdModuleUi

namespace {
using AdModuleUi::PlayerLevel;
AdModuleRow AdModuleManagerRow(AdModuleEnum kind) {
    return AdModuleManager::HasInstance() ? AdModuleManager::Instance().GetAdModule(kind) : nullptr;
}
}  // namespace

void AbstractAdModuleForm::Reflect(eng::Reflector<AbstractAdModuleForm>& r) {
    r.Method("OnRewardAdCallBack", &AbstractAdModuleForm::OnRewardAdCallBack)
        .Method("OnRewardAdPaid", &AbstractAdModuleForm::OnRewardAdPaid)
        .Method("ShowVideo", &AbstractAdModuleForm::ShowVideo);
}

AdModuleRow AbstractAdModuleForm::AdModuleConfig() const { return AdModuleManagerRow(AdModule()); }

const RewardRows* AbstractAdModuleForm::RewardRnds() const {
    return AdModuleManager::HasInstance() ? AdModuleManager::Instance().GetModuleReward(AdModule()) : nullptr;
}

RewardRows AbstractAdModuleForm::CopyRewards() const {
    const RewardRows* rows = RewardRnds();
    // A copy lets a form reorder or remove rows without touching the registry's list.
    return rows ? *rows : RewardRows{};
}

std::string AbstractAdModuleForm::Placement() const {
    AdModuleRow row = AdModuleConfig();
    return row ? row->AdPlacement() : std::string();
}

// Walks the running sum of chances until it passes the draw. With chances 10, 30 and 60, draws 0-9
// give the first row, 10-39 the second and 40-99 the third. A draw of 100 passes no sum and falls
// to the first row, as happens when all chances are 0.
RewardRow AbstractAdModuleForm::RandomReward(const RewardRows& rows) {
    if (rows.empty()) return nullptr;
    int total = 0;
    for (const RewardRow& row : rows) total += row->Chance();
    const int r = eng::Random::Range(0, total + 1);
    int sum = 0;
    for (const RewardRow& row : rows) {
        sum += row->Chance();
        if (sum > r) {
            GameLog().Info("RandomVaule={0},TotalChance={1},抽中ID={2}", r, total, row->Id());
            return row;
        }
    }
    return rows.front();
}

void AbstractAdModuleForm::OnOpen(const std::any& userData) {
    UGuiForm::OnOpen(userData);
    m_showing = true;
    AdModuleRow row = AdModuleConfig();
    const int source = row && row->ShowLevel() > 0 ? 1 : 2;
    // Without a row the enum value stands in for the module type, so the opening is still
    // recorded.
    TLog::reward_entrance(PlayerLevel(), source, row ? row->ModuleType() : static_cast<int>(AdModule()), "click");
}

void AbstractAdModuleForm::OnClose(bool isShutdown, const std::any& userData) {
    // Cleared before the buttons forget their requests, so a payment arriving during the close is
    // already refused.
    m_showing = false;
    ForgetPendingAds();
    UGuiForm::OnClose(isShutdown, userData);
}

void AbstractAdModuleForm::ForgetPendingAds() {
    if (eng::GameObject* go = gameObject())
        for (ButtonAd* button : go->GetComponentsInChildren<ButtonAd>(true)) button->Forget();
}

void AbstractAdModuleForm::OnRewardAdPaid() {
    if (!m_showing) {
        GameLog().Warning("{0}: an ad paid after the form closed; nothing is paid", AdModuleName(AdModule()));
        return;
    }
    OnRewardAdCallBack();
}

// An override has to call this base version to keep the paid ad in the log.
void AbstractAdModuleForm::OnRewardAdCallBack() {
    AdModuleRow row = AdModuleConfig();
    TLog::reward_game(PlayerLevel(), row ? row->ModuleType() : static_cast<int>(AdModule()), "1");
}

}  // namespace RKGame
